#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>

class AppContext;
class Loader;
class PeriodicReload;
class QTimer;

// Who is in today, refreshed every 30 s; administrators check people in and out here. The
// reload keeps running while the board is alive offstage (the admin shell keeps its pages).
class LiveScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReloadInterval{30000};

    explicit LiveScreen(AppContext &ctx, QWidget *parent = nullptr);

    // Tests shorten it; the timer starts on the first showing.
    void setReloadInterval(std::chrono::milliseconds interval);
    QTimer *timer() const;
    Loader *loader() const { return m_loader; }
    QString filter() const { return m_filter; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBoard(const JsonValue &data);
    // `newData`: a reply, not only another filter of the one shown.
    void fillBoard(QWidget *board, const JsonValue &data, bool newData);
    void selectFilter(const QString &key);
    void openPerson(qint64 userId);
    QCoro::Task<> checkIn(JsonValue person);
    QCoro::Task<> checkOut(JsonValue person);

    AppContext &m_ctx;
    QString m_filter = QStringLiteral("all");
    QPointer<Loader> m_loader;
    PeriodicReload *m_reloads;
};
