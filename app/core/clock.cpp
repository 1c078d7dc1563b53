#include "core/clock.h"

#include <QElapsedTimer>

namespace {
const Clock *g_override = nullptr;

const QElapsedTimer &processTimer()
{
    static const QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer;
}
} // namespace

QDateTime Clock::nowUtc() const { return QDateTime::currentDateTimeUtc(); }

qint64 Clock::monotonicMs() const { return processTimer().elapsed(); }

const Clock &Clock::instance()
{
    static const Clock system;
    return g_override ? *g_override : system;
}

void Clock::setInstance(const Clock *clock) { g_override = clock; }
