/*
 * Keeps one process-wide counter, raised before its signal so listeners read the new value.
 */
#include "core/events.h"

AttendanceChanged &attendanceChanged()
{
    static AttendanceChanged instance;
    return instance;
}

void announceAttendanceChanged()
{
    AttendanceChanged &counter = attendanceChanged();
    ++counter.m_value;
    emit counter.changed();
}
