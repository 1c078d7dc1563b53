#pragma once
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Every debug line written while it lives, from any thread. With `passOn` the lines still
// reach the handler that was there before, so they stay in the suite's output.
class MessageLog {
public:
    enum Mode { keep, passOn };

    explicit MessageLog(Mode mode = keep)
    {
        clear();
        s_passOn = mode == passOn;
        s_previous = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog() { qInstallMessageHandler(s_previous); }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    // Read it once the threads that write have ended.
    const QStringList &lines() const { return s_lines; }
    void clear()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.append(text);
        }
        if (s_passOn && s_previous)
            s_previous(type, context, text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
    static inline bool s_passOn = false;
};
