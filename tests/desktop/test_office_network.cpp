#include <QtTest>

#include "core/api.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "desktop/office_network.h"
#include "support/test_server.h"

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include "support/message_log.h"
#include "support/tasks.h"
#include "support/settle.h"

using namespace std::chrono_literals;

namespace {

const std::vector<std::string> kHome = {"0c:80:63:1a:2b:3c", "a4:2b:b0:00:11:22"};
const std::vector<std::string> kOffice = {"f0:9f:c2:10:20:30"};

// The gateway read the probe runs on its worker thread: scripted answers, a count of reads
// and, while held, a gate that keeps each read blocked until released.
class FakeRouters {
public:
    OfficeNetwork::Reader reader()
    {
        return [this] {
            ++m_calls;
            if (m_held)
                m_gate.acquire();
            std::lock_guard lock(m_mutex);
            if (!m_failure.empty())
                throw std::runtime_error(m_failure);
            return m_answer;
        };
    }
    void answer(std::vector<std::string> macs)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(macs);
        m_failure.clear();
    }
    void fail(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(text);
    }
    void hold(bool held) { m_held = held; }
    void release(int reads = 1) { m_gate.release(reads); }
    int calls() const { return m_calls; }

    // Lets every blocked read go and waits until no worker is left.
    void finish()
    {
        m_held = false;
        m_gate.release(100);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    std::atomic<int> m_calls{0};
    std::atomic<bool> m_held{false};
    QSemaphore m_gate;
    std::mutex m_mutex;
    std::vector<std::string> m_answer;
    std::string m_failure;
};

} // namespace

class OfficeNetworkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startReadsAtOnceAndFeedsTheHeader();
    void throttle_data();
    void throttle();
    void callersJoinTheRunningRead();
    void slowReadIsGivenUpAndItsResultDropped();
    void laterRead_data();
    void laterRead();
    void timerRefreshesUnforcedEveryPeriod();

private:
    std::unique_ptr<OfficeNetwork> makeProbe(OfficeNetwork::Timing timing = {})
    {
        return std::make_unique<OfficeNetwork>(routers->reader(), timing);
    }

    std::unique_ptr<FakeRouters> routers;
    std::unique_ptr<ManualClock> clock;
};

void OfficeNetworkTest::init()
{
    routers = std::make_unique<FakeRouters>();
    clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC));
    Clock::setInstance(clock.get());
}

void OfficeNetworkTest::cleanup()
{
    routers->finish();
    // Completions of joined reads are handed over from the event loop.
    QCoreApplication::processEvents();
    Clock::setInstance(nullptr);
    clock.reset();
    routers.reset();
}

void OfficeNetworkTest::startReadsAtOnceAndFeedsTheHeader()
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    Api api(&prefs);
    TestServer server;
    QVERIFY(server.isListening());
    api.saveBase(server.base());
    server.on("GET", "/today", TestReply::ok());

    auto probe = makeProbe();
    api.networkHeader = [&probe] { return probe->value(); };

    QCoro::waitFor(api.get(QStringLiteral("/today")));
    QCOMPARE(server.last().header("X-App-Network"), QByteArray()); // nothing read yet

    routers->answer(kHome);
    QCoro::waitFor(probe->start());
    QCOMPARE(routers->calls(), 1);
    QCOMPARE(probe->value(), QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));

    QCoro::waitFor(api.get(QStringLiteral("/today")));
    QCOMPARE(server.last().header("X-App-Network"), QByteArray("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));

    // The hook reads the value when each request is built, not when it was installed.
    routers->answer(kOffice);
    QCoro::waitFor(probe->refresh(true));
    QCoro::waitFor(api.get(QStringLiteral("/today")));
    QCOMPARE(server.last().header("X-App-Network"), QByteArray("f0:9f:c2:10:20:30"));
}

void OfficeNetworkTest::throttle_data()
{
    QTest::addColumn<bool>("firstSucceeds");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("reads");

    QTest::newRow("29 s after a success") << true << 29000 << false << false;
    QTest::newRow("just under 30 s") << true << 29999 << false << false;
    QTest::newRow("30 s after a success") << true << 30000 << false << true;
    QTest::newRow("forced at once") << true << 0 << true << true;
    QTest::newRow("after a failure, no throttle") << false << 1000 << false << true;
}

void OfficeNetworkTest::throttle()
{
    QFETCH(bool, firstSucceeds);
    QFETCH(int, afterMs);
    QFETCH(bool, force);
    QFETCH(bool, reads);

    MessageLog log;
    auto probe = makeProbe();
    if (firstSucceeds)
        routers->answer(kHome);
    else
        routers->fail("no route table");
    QCoro::waitFor(probe->refresh(true));
    QCOMPARE(routers->calls(), 1);

    routers->answer(kOffice);
    clock->advanceMs(afterMs);
    QCoro::waitFor(probe->refresh(force));
    QCOMPARE(routers->calls(), reads ? 2 : 1);
    QCOMPARE(probe->value(), reads ? QStringLiteral("f0:9f:c2:10:20:30")
                                   : QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));
}

void OfficeNetworkTest::callersJoinTheRunningRead()
{
    auto probe = makeProbe();
    routers->answer(kHome);
    routers->hold(true);

    const auto first = launch(probe->refresh(true));
    const auto forced = launch(probe->refresh(true));
    const auto unforced = launch(probe->refresh(false));
    QTRY_COMPARE(routers->calls(), 1);
    Settle::nothingMore();
    QCOMPARE(routers->calls(), 1);
    QVERIFY(!first->finished && !forced->finished && !unforced->finished);
    QCOMPARE(probe->value(), QString());

    routers->release();
    QTRY_VERIFY(first->ok() && forced->ok() && unforced->ok());
    QCOMPARE(routers->calls(), 1);
    QCOMPARE(probe->value(), QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));

    // Once it is over, the next forced refresh reads again.
    routers->hold(false);
    routers->answer(kOffice);
    QCoro::waitFor(probe->refresh(true));
    QCOMPARE(routers->calls(), 2);
    QCOMPARE(probe->value(), QStringLiteral("f0:9f:c2:10:20:30"));
}

void OfficeNetworkTest::slowReadIsGivenUpAndItsResultDropped()
{
    auto probe = makeProbe({.limit = 50ms});
    routers->answer(kHome);
    QCoro::waitFor(probe->refresh(true));

    MessageLog log;
    routers->answer(kOffice);
    routers->hold(true);
    const auto slow = launch(probe->refresh(true));
    QTRY_VERIFY(slow->ok());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Office network: Exception: Reading the gateways took longer than 50 ms")});
    QCOMPARE(probe->value(), QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));

    // A new read may start while the abandoned worker is still blocked; it applies.
    routers->hold(false);
    routers->answer({"11:22:33:44:55:66"});
    QCoro::waitFor(probe->refresh(true));
    QCOMPARE(routers->calls(), 3);
    QCOMPARE(probe->value(), QStringLiteral("11:22:33:44:55:66"));

    // The abandoned worker's answer, when it finally comes, changes nothing.
    routers->answer(kOffice);
    routers->release();
    QThreadPool::globalInstance()->waitForDone();
    Settle::nothingMore();
    QCOMPARE(probe->value(), QStringLiteral("11:22:33:44:55:66"));
    QCOMPARE(log.lines().size(), 1);
}

void OfficeNetworkTest::laterRead_data()
{
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("failure keeps the last value")
        << true << QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22")
        << QStringList{QStringLiteral("Office network: Exception: /proc/net/route unreadable")};
    QTest::newRow("no gateway is a success") << false << QString() << QStringList();
}

void OfficeNetworkTest::laterRead()
{
    QFETCH(bool, throws);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);

    auto probe = makeProbe();
    routers->answer(kHome);
    QCoro::waitFor(probe->refresh(true));

    MessageLog log;
    if (throws)
        routers->fail("/proc/net/route unreadable");
    else
        routers->answer({});
    clock->advanceMs(31000);
    QCoro::waitFor(probe->refresh());
    QCOMPARE(routers->calls(), 2);
    QCOMPARE(probe->value(), value);
    QCOMPARE(log.lines(), lines);

    // A failure does not count as the last success: the next unforced refresh reads at once.
    clock->advanceMs(1000);
    QCoro::waitFor(probe->refresh());
    QCOMPARE(routers->calls(), throws ? 3 : 2);
}

void OfficeNetworkTest::timerRefreshesUnforcedEveryPeriod()
{
    auto probe = makeProbe({.period = 20ms});
    routers->answer(kHome);
    QCoro::waitFor(probe->start());
    QCOMPARE(routers->calls(), 1);
    QCOMPARE(probe->value(), QStringLiteral("0c:80:63:1a:2b:3c,a4:2b:b0:00:11:22"));

    // Ticks within 30 s of the success (on the probe's clock) read nothing.
    Settle::nothingMoreAfter(2 * 20ms);
    QCOMPARE(routers->calls(), 1);

    // Past the gap, the next tick reads; the ones after it are held back again.
    routers->answer(kOffice);
    clock->advanceMs(30000);
    QTRY_COMPARE(routers->calls(), 2);
    // The read is counted as it starts; its value lands when the worker is done.
    QTRY_COMPARE(probe->value(), QStringLiteral("f0:9f:c2:10:20:30"));
    Settle::nothingMoreAfter(2 * 20ms);
    QCOMPARE(routers->calls(), 2);

    clock->advanceMs(30000);
    QTRY_COMPARE(routers->calls(), 3);
}

QTEST_GUILESS_MAIN(OfficeNetworkTest)
#include "test_office_network.moc"
