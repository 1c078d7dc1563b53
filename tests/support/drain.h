#pragma once
#include <QCoreApplication>
#include <QEvent>

// Awaits completed by a destructor resume from the event loop, and closed pages are deleted
// later: run both out before the next test so nothing leaks into it.
inline void drainDeferredWork(int rounds = 5)
{
    for (int k = 0; k < rounds; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
