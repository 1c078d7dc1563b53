#pragma once
#include <QDateTime>

// The one source of "now" for the app; tests install their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const;
    // Milliseconds from an arbitrary start; never goes back.
    virtual qint64 monotonicMs() const;

    static const Clock &instance();
    // nullptr restores the system clock. The caller keeps ownership.
    static void setInstance(const Clock *clock);
};

// A clock that only moves when told to.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime utc = QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
        : m_now(utc.toUTC()) {}
    QDateTime nowUtc() const override { return m_now; }
    qint64 monotonicMs() const override { return m_mono; }
    void set(const QDateTime &utc) { m_now = utc.toUTC(); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); m_mono += ms; }

private:
    QDateTime m_now;
    qint64 m_mono = 0;
};
