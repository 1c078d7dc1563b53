#include "core/timer_align.h"

#include <QTimer>
#include <chrono>

void startAligned(QTimer *timer)
{
    timer->start();
    const qint64 interval = timer->interval();
    if (interval <= 0)
        return;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const qint64 offset = now % interval;
    if (offset == 0)
        return;
    // A precise single shot: a coarse one could come late by more than the repeating
    // timer's own rounding, which is what keeps it on the multiple afterwards.
    QTimer::singleShot(std::chrono::milliseconds(interval - offset), Qt::PreciseTimer, timer, [timer] {
        if (timer->isActive())
            timer->start();
    });
}
