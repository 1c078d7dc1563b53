#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Every debug line written while it lives.
class MessageLog {
public:
    MessageLog() { s_lines.clear(); m_previous = qInstallMessageHandler(&MessageLog::handler); }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines.append(text); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
