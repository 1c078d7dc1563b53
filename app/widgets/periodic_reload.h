#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

class Loader;
class QTimer;

// Reloads a loader every interval, counted from the end of the last reload: with a fixed beat,
// a server slower than the interval never has its answer shown, because each newer load drops
// the one before. A tick on which `due` says no, or while any load of the loader is on its
// way, is skipped; the next comes an interval later.
class PeriodicReload : public QObject {
    Q_OBJECT
public:
    PeriodicReload(Loader *loader, std::chrono::milliseconds interval, QString what, QObject *parent);

    void setDue(std::function<bool()> due) { m_due = std::move(due); }
    void setInterval(std::chrono::milliseconds interval);
    // The first reload an interval from now; later calls change nothing.
    void start();
    QTimer *timer() const { return m_timer; }

private:
    void tick();
    QCoro::Task<> reloadThenWait();

    QPointer<Loader> m_loader;
    QTimer *m_timer;
    std::function<bool()> m_due;
    QString m_what;
    bool m_started = false;
};
