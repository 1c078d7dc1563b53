#pragma once
#include <QObject>

// Process-wide counter raised whenever attendance may have changed (this computer's tracker,
// the idle prompt, a push message). Its value means nothing; each change makes the today
// screen reload.
class AttendanceChanged : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }

signals:
    void changed();

private:
    friend void announceAttendanceChanged();
    int m_value = 0;
};

// The one instance, made on first use and kept for the process.
AttendanceChanged &attendanceChanged();

// Adds 1 to attendanceChanged and notifies its listeners.
void announceAttendanceChanged();
