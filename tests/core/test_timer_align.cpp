// Timers started aligned fall due on whole multiples of their interval, so two whose
// intervals divide one another fire in one wake-up.
#include "core/timer_align.h"
#include "support/wine.h"

#include <QtTest>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How often this thread has slept so far: timeouts handled in one wake-up read the same, however
// long a loaded machine keeps the thread from running between them. -1 where it is not known.
long sleepsSoFar()
{
#ifdef Q_OS_LINUX
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        return usage.ru_nvcsw;
#endif
    return -1;
}

qint64 fromMultiple(qint64 at, qint64 interval)
{
    const qint64 offset = at % interval;
    return std::min(offset, interval - offset);
}

} // namespace

class TestTimerAlign : public QObject {
    Q_OBJECT
private slots:
    void firesTogetherOnMultiples()
    {
        constexpr qint64 fastMs = 100, slowMs = 400;
        QTimer fast, slow;
        fast.setInterval(int(fastMs));
        slow.setInterval(int(slowMs));
        QList<qint64> fastAt, slowAt;
        QList<long> fastSleeps, slowSleeps;
        connect(&fast, &QTimer::timeout, this, [&] {
            fastAt << steadyMs();
            fastSleeps << sleepsSoFar();
        });
        connect(&slow, &QTimer::timeout, this, [&] {
            slowAt << steadyMs();
            slowSleeps << sleepsSoFar();
        });
        // Started halfway between multiples, where a timer on its own phase stays.
        QTRY_VERIFY_WITH_TIMEOUT(fromMultiple(steadyMs(), slowMs) > slowMs / 3, 5000);
        startAligned(&slow);
        QVERIFY(slow.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(fromMultiple(steadyMs(), fastMs) > fastMs / 3, 5000);
        startAligned(&fast);
        // Only the slow timeouts from the fast one's first on can share a wake-up with it: a
        // loaded machine may start the fast timer several slow ones late.
        const qint64 fastStarted = steadyMs();
        const auto sharable = [&] {
            return std::count_if(slowAt.begin(), slowAt.end(), [&](qint64 at) { return at > fastStarted + fastMs; });
        };

        QTRY_VERIFY_WITH_TIMEOUT(slowAt.size() >= 4 && sharable() >= 3, 10000);
        // The first timeout may come before the phase moved; later ones are on the multiples
        // (a late wake-up under load moves one, not the median) and share their wake-up.
        QList<qint64> off;
        for (qsizetype i = 1; i < slowAt.size(); ++i)
            off << fromMultiple(slowAt[i], slowMs);
        std::sort(off.begin(), off.end());
        QVERIFY2(off[off.size() / 2] <= slowMs / 10, qPrintable(QString::number(off[off.size() / 2])));
        if (runningUnderWine())
            QSKIP("wine fires timers due together in separate wake-ups, some ms apart; on the multiples all the same");
        int together = 0;
        for (qsizetype i = 1; i < slowAt.size(); ++i) {
            if (slowAt[i] <= fastStarted + fastMs)
                continue;
            const bool shared = slowSleeps[i] >= 0
                                    ? fastSleeps.contains(slowSleeps[i])
                                    : std::any_of(fastAt.begin(), fastAt.end(),
                                                  [&](qint64 f) { return std::abs(f - slowAt[i]) <= 2; });
            together += shared ? 1 : 0;
        }
        QVERIFY2(together * 2 >= int(sharable()), qPrintable(QString::number(together)));
    }

    void stoppedMeanwhileStaysStopped()
    {
        QTimer timer;
        timer.setInterval(300);
        QTRY_VERIFY_WITH_TIMEOUT(fromMultiple(steadyMs(), 300) > 100, 5000);
        const qint64 started = steadyMs();
        startAligned(&timer);
        timer.stop();
        // Past the multiple where the phase would have moved.
        QTRY_VERIFY_WITH_TIMEOUT(steadyMs() > started + 400, 5000);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestTimerAlign)
#include "test_timer_align.moc"
