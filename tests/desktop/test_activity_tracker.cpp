#include <QtTest>

#include "core/api.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "desktop/activity_tracker.h"
#include "support/fake_input_source.h"
#include "support/test_server.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoro/QCoroTimer>
#include <memory>
#include "support/message_log.h"
#include "support/tasks.h"

using namespace std::chrono_literals;

namespace {

JsonValue parsed(const QByteArray &text) { return JsonValue::parse(text.constBegin(), text.constEnd(), nullptr, false); }
QString qs(const JsonValue &v) { return QString::fromStdString(v.dump()); }

// A stored-queue entry that is easy to tell apart.
JsonValue entry(const QString &name) { return JsonValue{{"minute", name.toStdString()}, {"tracked", 1}}; }

JsonValue entries(const QString &prefix, int from, int to)
{
    JsonValue list = JsonValue::array();
    for (int i = from; i < to; ++i)
        list.push_back(entry(prefix + QString::number(i)));
    return list;
}

QByteArray envelope(const JsonValue &data) { return QByteArray::fromStdString(JsonValue{{"ok", true}, {"data", data}}.dump()); }
const QByteArray kRefusal = R"({"ok":false,"error":{"code":"unavailable","message":"Down."}})";

QCoro::Task<> noteTray(QList<std::pair<bool, QString>> *tray, bool active, QString tooltip)
{
    tray->append({active, std::move(tooltip)});
    co_return;
}

// Notes the call; while `hold` is set, waits for `closed` like an open prompt.
QCoro::Task<> idlePrompt(QList<qint64> *calls, const bool *hold, QTimer *closed, std::chrono::milliseconds quiet)
{
    calls->append(quiet.count());
    if (*hold) {
        closed->start(1h);
        co_await *closed;
    }
}

// A tracker against the test server, with a manual clock (2024-05-01 04:40:30 UTC), a fake
// input source, preferences in a temporary folder and timers that never fire by themselves.
struct Env {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(4, 40, 30), Qt::UTC)};
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TestServer server;
    Api api{&prefs};
    FakeInputSource *input = nullptr;
    std::unique_ptr<ActivityTracker> tracker;
    // What POST /activity answers while not held or failing.
    JsonValue reply = {{"checked_in", true}, {"tracking", true}};
    bool failUploads = false;
    QList<std::pair<bool, QString>> tray;
    int pointerX = 0;

    Env()
    {
        Clock::setInstance(&clock);
        api.saveBase(server.base());
        answerUploads();
        server.on("GET", "/activity/me", TestReply::ok());
        auto source = std::make_unique<FakeInputSource>();
        input = source.get();
        tracker = std::make_unique<ActivityTracker>(api, prefs, std::move(source));
        tracker->setPeriods({1h, 1h, 0ms});
        tracker->onTray = [this](bool active, QString tooltip) { return noteTray(&tray, active, std::move(tooltip)); };
    }
    ~Env()
    {
        tracker.reset();
        Clock::setInstance(nullptr);
    }

    // One sampled second, one second after the last: the three polls and the sample.
    void second(bool keyboard = false, bool mouse = false)
    {
        clock.advanceMs(1000);
        if (mouse)
            input->moveTo(++pointerX, 0);
        if (keyboard || mouse)
            input->input();
        tracker->runTicksForTesting(4);
    }
    void seconds(int n, bool keyboard = false, bool mouse = false)
    {
        for (int i = 0; i < n; ++i)
            second(keyboard, mouse);
    }
    // One sample a minute later, which closes the minute before it.
    void nextMinute()
    {
        clock.advanceMs(60000);
        tracker->runTicksForTesting(4);
    }

    QList<HttpRequest> posts() const
    {
        QList<HttpRequest> out;
        for (const HttpRequest &r : server.requests())
            if (r.method == "POST" && r.path == "/activity")
                out.append(r);
        return out;
    }
    qsizetype gets() const
    {
        qsizetype n = 0;
        for (const HttpRequest &r : server.requests())
            n += (r.method == "GET" && r.path == "/activity/me") ? 1 : 0;
        return n;
    }
    JsonValue sent(qsizetype i) const { return parsed(posts().at(i).body)["samples"]; }

    static QString key(qint64 user) { return QString::fromLatin1(ActivityTracker::kQueueKeyPrefix) + QString::number(user); }
    JsonValue stored(qint64 user) const
    {
        const auto text = prefs.getString(key(user));
        return text ? parsed(text->toUtf8()) : JsonValue();
    }
    void store(qint64 user, const JsonValue &list) { prefs.setString(key(user), qs(list)); }

    // POST /activity answers `reply`, or fails while failUploads is set.
    void answerUploads()
    {
        server.on("POST", "/activity", TestServer::Script([this](const HttpRequest &) {
            return failUploads ? TestReply::fail(503, QStringLiteral("unavailable"), QStringLiteral("Down."))
                               : TestReply::ok(reply);
        }));
    }
    // Answers for POST /activity that the test gives by hand.
    std::vector<std::shared_ptr<HttpResponder>> held;
    void holdUploads()
    {
        server.onRaw("POST", "/activity", [this](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
            held.push_back(std::move(r));
        });
    }
};

// The samples without their ids, after checking that each has one (16 hexadecimal digits).
JsonValue withoutIds(JsonValue list)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{16}$"));
    for (JsonValue &s : list) {
        const QString id = s.contains("id") && s["id"].is_string() ? QString::fromStdString(s["id"].get<std::string>()) : QString();
        if (!form.match(id).hasMatch())
            return JsonValue(QStringLiteral("a sample without a proper id: %1").arg(id).toStdString());
        s.erase("id");
    }
    return list;
}

QStringList minutesOf(const JsonValue &list)
{
    QStringList out;
    for (const JsonValue &s : list)
        out.append(QString::fromStdString(s.value("minute", std::string())));
    return out;
}

} // namespace

class ActivityTrackerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<Env>(); }
    void cleanup() { env.reset(); }

    void minutesFollowTheServerClock();
    void apply_data();
    void apply();
    void failedUploadKeepsEverything_data();
    void failedUploadKeepsEverything();
    void deliveredBatchLeavesNewMinutes();
    void batchesOf240();
    void capDropsOldestUnsent_data();
    void capDropsOldestUnsent();
    void queuesPerUserAndOneDeviceId();
    void corruptStoredQueue_data();
    void corruptStoredQueue();
    void stopDuringUploadThenAnotherUser_data();
    void stopDuringUploadThenAnotherUser();
    void destroyedWhileStopWaits();
    void interleavedStartAndStop();
    void storeFailingAtStartKeepsMinutesInMemory();
    void sessionEndStoresTheQueueAtOnce_data();
    void sessionEndStoresTheQueueAtOnce();
    void minutesGoOutOnlyUnderTheirSessionsToken_data();
    void minutesGoOutOnlyUnderTheirSessionsToken();
    void minutesAreStoredAsTheyClose();
    void deliveredMinutesLeaveTheStoreBeforeTheRead();
    void storedMinutesGetOneIdForGood();
    void idleHookOncePerQuietStretch();
    void timersAndStateReads();

private:
    std::unique_ptr<Env> env;
};

void ActivityTrackerTest::minutesFollowTheServerClock()
{
    // This computer is 10 minutes fast; India time is UTC+5:30 whatever the zone here.
    env->reply = {{"checked_in", true}, {"tracking", true}, {"server_now", "2024-05-01T04:30:30Z"}};
    QVERIFY(finish(env->tracker->start(7)).ok());
    QVERIFY(env->tracker->isSampling());
    env->reply.erase("server_now");

    // 10:00:31 to 10:00:59: a baseline second, 10 typed, 5 with the mouse, 13 quiet.
    env->second(true);
    env->seconds(10, true);
    env->seconds(5, false, true);
    env->seconds(13);
    // 10:01:00 to 10:01:19, all typed; then the web service stops tracking mid-minute.
    env->seconds(20, true);
    env->reply["tracking"] = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    QVERIFY(!env->tracker->isSampling());
    QCOMPARE(env->tracker->queuedCount(), 1); // the partial minute, after the batch went out

    // Tracking again within the same minute: its seconds make a second sample of 10:01.
    env->reply["tracking"] = true;
    QVERIFY(finish(env->tracker->sync()).ok());
    env->seconds(5, true);
    QVERIFY(finish(env->tracker->stop()).ok());

    QCOMPARE(qs(env->sent(0)), QStringLiteral("[]"));
    QCOMPARE(qs(withoutIds(env->sent(1))),
             QStringLiteral(R"([{"minute":"2024-05-01 10:00","tracked":29,"input":15,"keyboard":10,"mouse":5}])"));
    QCOMPARE(qs(withoutIds(env->sent(2))),
             QStringLiteral(R"([{"minute":"2024-05-01 10:01","tracked":20,"input":20,"keyboard":20,"mouse":0}])"));
    QCOMPARE(qs(withoutIds(env->sent(3))),
             QStringLiteral(R"([{"minute":"2024-05-01 10:01","tracked":5,"input":4,"keyboard":4,"mouse":0}])"));
    QCOMPARE(env->tray.last(), std::make_pair(false, QStringLiteral("Quorvane")));
    QCOMPARE(env->tracker->queuedCount(), 0);
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));

    // The cap: 70 samples inside one minute.
    QVERIFY(finish(env->tracker->start(7)).ok());
    for (int i = 0; i < 70; ++i) {
        env->input->input();
        env->tracker->runTicksForTesting(4);
    }
    QVERIFY(finish(env->tracker->stop()).ok());
    const JsonValue last = env->sent(env->posts().size() - 1);
    QCOMPARE(last.size(), std::size_t(1));
    QCOMPARE(last[0]["tracked"].get<int>(), 60);
    QCOMPARE(last[0]["input"].get<int>(), 60);
    QCOMPARE(last[0]["keyboard"].get<int>(), 60);
}

void ActivityTrackerTest::apply_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("checkedIn");
    QTest::addColumn<bool>("onBreak");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<int>("idleMinutes");
    QTest::addColumn<bool>("idleAlert");
    QTest::addColumn<QString>("tooltip");
    // The minute of a sample one second later: 11:10 is the earlier offset (+1 h) kept.
    QTest::addColumn<QString>("minute");

    const QString kept = QStringLiteral("2024-05-01 11:10");
    const QString tenMinutesBack = QStringLiteral("2024-05-01 10:00");
    const QString in = QStringLiteral("Quorvane: Checked in");
    const QString out = QStringLiteral("Quorvane: Not checked in");

    QTest::newRow("checked in, tracking") << true << QByteArray(R"({"checked_in":true,"tracking":true})")
                                          << true << false << true << 5 << true << in << kept;
    QTest::newRow("on a break") << true << QByteArray(R"({"checked_in":true,"on_break":true,"tracking":false})")
                                << true << true << false << 5 << true << QStringLiteral("Quorvane: On a break") << kept;
    QTest::newRow("flags other than the boolean true")
        << true << QByteArray(R"({"checked_in":"true","on_break":1,"tracking":"true","idle_alert":"false"})")
        << false << false << false << 5 << true << out << kept;
    QTest::newRow("idle_minutes 0") << true << QByteArray(R"({"idle_minutes":0})") << false << false << false << 1 << true << out << kept;
    QTest::newRow("idle_minutes 500") << true << QByteArray(R"({"idle_minutes":500})") << false << false << false << 120 << true << out << kept;
    QTest::newRow("idle_minutes 7.9") << true << QByteArray(R"({"idle_minutes":7.9})") << false << false << false << 7 << true << out << kept;
    QTest::newRow("idle_minutes negative") << true << QByteArray(R"({"idle_minutes":-4})") << false << false << false << 1 << true << out << kept;
    QTest::newRow("idle_minutes huge") << true << QByteArray(R"({"idle_minutes":1e300})") << false << false << false << 120 << true << out << kept;
    QTest::newRow("idle_minutes as text") << true << QByteArray(R"({"idle_minutes":"7"})") << false << false << false << 5 << true << out << kept;
    QTest::newRow("idle_alert false") << true << QByteArray(R"({"idle_alert":false})") << false << false << false << 5 << false << out << kept;
    QTest::newRow("idle_alert 0") << true << QByteArray(R"({"idle_alert":0})") << false << false << false << 5 << true << out << kept;
    QTest::newRow("server_now in UTC") << true << QByteArray(R"({"server_now":"2024-05-01T04:30:30Z"})")
                                       << false << false << false << 5 << true << out << tenMinutesBack;
    QTest::newRow("server_now with an offset") << true << QByteArray(R"({"server_now":"2024-05-01T10:00:30.250+05:30"})")
                                               << false << false << false << 5 << true << out << tenMinutesBack;
    // This computer's zone is New York (UTC-4 in May).
    QTest::newRow("server_now without a zone") << true << QByteArray(R"({"server_now":"2024-05-01T00:30:30"})")
                                               << false << false << false << 5 << true << out << tenMinutesBack;
    QTest::newRow("server_now with a blank") << true << QByteArray(R"({"server_now":"2024-05-01 00:30:30"})")
                                             << false << false << false << 5 << true << out << tenMinutesBack;
    QTest::newRow("server_now unreadable") << true << QByteArray(R"({"server_now":"soon"})")
                                           << false << false << false << 5 << true << out << kept;
    QTest::newRow("server_now a number") << true << QByteArray(R"({"server_now":1714538430})")
                                         << false << false << false << 5 << true << out << kept;
    QTest::newRow("data not an object") << true << QByteArray(R"([1,2])") << false << false << false << 5 << true << out << kept;
    QTest::newRow("tracking while not started") << false << QByteArray(R"({"checked_in":true,"tracking":true})")
                                                << true << false << false << 5 << true << in << kept;
}

void ActivityTrackerTest::apply()
{
    QFETCH(bool, started);
    QFETCH(QByteArray, data);
    QFETCH(bool, checkedIn);
    QFETCH(bool, onBreak);
    QFETCH(bool, tracking);
    QFETCH(int, idleMinutes);
    QFETCH(bool, idleAlert);
    QFETCH(QString, tooltip);
    QFETCH(QString, minute);

    // Before: sampling, not checked in, idle limit 9, alerts off, the server an hour ahead.
    env->reply = {{"tracking", true}, {"idle_minutes", 9}, {"idle_alert", false}, {"server_now", "2024-05-01T05:40:30Z"}};
    QVERIFY(finish(started ? env->tracker->start(7) : env->tracker->sync(true)).ok());
    QCOMPARE(env->tracker->isSampling(), started);

    env->reply = parsed(data);
    QVERIFY(finish(env->tracker->sync(true)).ok());
    QCOMPARE(env->tracker->checkedIn(), checkedIn);
    QCOMPARE(env->tracker->onBreak(), onBreak);
    QCOMPARE(env->tracker->tracking(), tracking);
    QCOMPARE(env->tracker->isSampling(), tracking);
    QCOMPARE(env->tracker->idleMinutes(), idleMinutes);
    QCOMPARE(env->tracker->idleAlert(), idleAlert);
    QCOMPARE(env->tray.last(), std::make_pair(checkedIn && !onBreak, tooltip));

    // Which clock offset holds now shows in the minute stamp of the next sample.
    env->reply = {{"tracking", true}};
    QVERIFY(finish(started ? env->tracker->sync() : env->tracker->start(7)).ok());
    env->second();
    env->reply = {{"tracking", false}};
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(minutesOf(env->tracker->queued()), QStringList{minute});
}

void ActivityTrackerTest::failedUploadKeepsEverything_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("error reply") << 0;
    QTest::newRow("dropped connection") << 1;
    QTest::newRow("not JSON") << 2;
    QTest::newRow("time-out") << 3;
}

void ActivityTrackerTest::failedUploadKeepsEverything()
{
    QFETCH(int, kind);
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->seconds(3, true);
    env->nextMinute();
    env->nextMinute();
    env->nextMinute();
    const JsonValue closed = env->tracker->queued();
    QCOMPARE(closed.size(), std::size_t(3));

    const TestReply failures[] = {
        TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Broken.")),
        TestReply::dropped(),
        TestReply::raw(200, "<html>proxy</html>"),
        TestReply::ok({{"tracking", false}}).after(2000ms),
    };
    env->api.setTimeouts({150ms, 150ms});
    env->server.on("POST", "/activity", failures[kind]);
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->sent(1), closed);
    QCOMPARE(env->tracker->queued(), closed);
    QCOMPARE(env->stored(7), closed);
    // The last good reply stays in force.
    QVERIFY(env->tracker->tracking());
    QVERIFY(env->tracker->isSampling());

    env->api.setTimeouts({});
    env->server.on("POST", "/activity", TestReply::ok({{"tracking", true}}));
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->sent(env->posts().size() - 1), closed);
    QCOMPARE(env->tracker->queuedCount(), 0);
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
}

void ActivityTrackerTest::deliveredBatchLeavesNewMinutes()
{
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->second(true);
    env->nextMinute();
    env->nextMinute();
    const JsonValue first = env->tracker->queued();
    QCOMPARE(first.size(), std::size_t(2));

    env->holdUploads();
    const auto upload = launch(env->tracker->sync());
    QTRY_COMPARE(env->held.size(), std::size_t(1));
    env->nextMinute();
    env->nextMinute();
    const JsonValue later = {env->tracker->queued()[2], env->tracker->queued()[3]};
    env->held[0]->respond(200, envelope({{"tracking", true}}));
    QTRY_VERIFY(upload->ok());

    QCOMPARE(env->sent(1), first);
    QCOMPARE(env->tracker->queued(), later);
    QCOMPARE(env->stored(7), later);
}

void ActivityTrackerTest::batchesOf240()
{
    env->store(7, entries(QStringLiteral("m"), 0, 500));
    env->reply = {{"tracking", false}};
    QVERIFY(finish(env->tracker->start(7)).ok());
    QVERIFY(finish(env->tracker->sync()).ok());
    QVERIFY(finish(env->tracker->sync()).ok());
    QVERIFY(finish(env->tracker->sync()).ok());

    const QList<HttpRequest> posts = env->posts();
    QCOMPARE(posts.size(), 4);
    QCOMPARE(withoutIds(env->sent(0)), entries(QStringLiteral("m"), 0, 240));
    QCOMPARE(withoutIds(env->sent(1)), entries(QStringLiteral("m"), 240, 480));
    QCOMPARE(withoutIds(env->sent(2)), entries(QStringLiteral("m"), 480, 500));
    QCOMPARE(qs(env->sent(3)), QStringLiteral("[]"));
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
    // Nothing new: an upload rewrites no preference file.
    QSignalSpy written(&env->prefs, &Preferences::changed);
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(written.count(), 0);

    const JsonValue body = parsed(posts[0].body);
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    QCOMPARE(keys, (QStringList{"device_id", "device_name", "platform", "app_version", "samples"}));
    QCOMPARE(QString::fromStdString(body["device_name"].get<std::string>()), QSysInfo::machineHostName());
    QCOMPARE(body["platform"], JsonValue("windows"));
    QCOMPARE(body["app_version"], JsonValue("1.8.0"));
}

void ActivityTrackerTest::capDropsOldestUnsent_data()
{
    QTest::addColumn<bool>("delivered");
    QTest::newRow("batch delivered") << true;
    QTest::newRow("batch refused") << false;
}

void ActivityTrackerTest::capDropsOldestUnsent()
{
    QFETCH(bool, delivered);
    // Offline with a full queue: each new minute pushes out the oldest.
    env->store(7, entries(QStringLiteral("old"), 0, ActivityTracker::kQueueCap));
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->tracker->queuedCount(), ActivityTracker::kQueueCap);
    // Sampling needs one good reply; that upload delivers the first 240.
    env->failUploads = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->tracker->queuedCount(), ActivityTracker::kQueueCap - 240);
    env->second();
    for (int i = 0; i < 241; ++i)
        env->nextMinute();
    QCOMPARE(env->tracker->queuedCount(), ActivityTracker::kQueueCap);
    QCOMPARE(minutesOf(env->tracker->queued()).first(), QStringLiteral("old241"));

    // With an upload on its way, the cap takes the oldest minutes after its batch.
    env->holdUploads();
    const auto upload = launch(env->tracker->sync());
    QTRY_COMPARE(env->held.size(), std::size_t(1));
    for (int i = 0; i < 5; ++i)
        env->nextMinute();
    const QStringList atAnswer = minutesOf(env->tracker->queued());
    QCOMPARE(atAnswer.size(), ActivityTracker::kQueueCap);
    QCOMPARE(minutesOf(env->sent(2)), atAnswer.mid(0, 240));
    QCOMPARE(atAnswer.at(239), QStringLiteral("old480"));
    QCOMPARE(atAnswer.at(240), QStringLiteral("old486"));
    env->held[0]->respond(delivered ? 200 : 503, delivered ? envelope({{"tracking", true}}) : kRefusal);
    QTRY_VERIFY(upload->ok());

    const QStringList left = delivered ? atAnswer.mid(240) : atAnswer;
    QCOMPARE(minutesOf(env->tracker->queued()), left);
    QCOMPARE(minutesOf(env->stored(7)), left);
}

void ActivityTrackerTest::queuesPerUserAndOneDeviceId()
{
    // User 7 leaves two closed minutes and a partial one unsent.
    QVERIFY(finish(env->tracker->start(7)).ok());
    const QString deviceId = env->tracker->deviceId();
    QVERIFY2(QRegularExpression(QStringLiteral("^pc-[0-9a-f]{16}$")).match(deviceId).hasMatch(), qPrintable(deviceId));
    QCOMPARE(env->prefs.getString(QString::fromLatin1(ActivityTracker::kDeviceIdKey)), deviceId);
    env->failUploads = true;
    env->second(true);
    env->nextMinute();
    env->nextMinute();
    QVERIFY(finish(env->tracker->stop()).ok());
    const JsonValue sevens = env->stored(7);
    QCOMPARE(sevens.size(), std::size_t(3));
    QCOMPARE(env->tracker->queuedCount(), 0);
    // A forced upload while stopped leaves the stored minutes alone.
    QVERIFY(finish(env->tracker->sync(true)).ok());
    QCOMPARE(env->stored(7), sevens);

    // User 8 on the same account starts empty and keeps his own minutes.
    env->failUploads = false;
    QVERIFY(finish(env->tracker->start(8)).ok());
    QCOMPARE(qs(env->sent(env->posts().size() - 1)), QStringLiteral("[]"));
    env->failUploads = true;
    env->second(true);
    env->nextMinute();
    QVERIFY(finish(env->tracker->stop()).ok());
    QCOMPARE(env->stored(8).size(), std::size_t(2));
    QCOMPARE(env->stored(7), sevens);

    // User 7 again: his minutes go out now.
    env->failUploads = false;
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->sent(env->posts().size() - 1), sevens);
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
    QCOMPARE(env->stored(8).size(), std::size_t(2));

    for (const HttpRequest &post : env->posts())
        QCOMPARE(QString::fromStdString(parsed(post.body)["device_id"].get<std::string>()), deviceId);
    // A new tracker (the next run) reuses the stored id.
    ActivityTracker next(env->api, env->prefs, std::make_unique<FakeInputSource>());
    QVERIFY(finish(next.start(8)).ok());
    QCOMPARE(next.deviceId(), deviceId);
    QVERIFY(finish(next.stop()).ok());
}

void ActivityTrackerTest::corruptStoredQueue_data()
{
    QTest::addColumn<QByteArray>("stored"); // the preference's raw JSON value
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("not JSON") << QByteArray(R"("[{\"minute\":")") << QStringList();
    QTest::newRow("not a list") << QByteArray(R"("{\"minute\":\"a\"}")") << QStringList();
    QTest::newRow("elements that are not objects")
        << QByteArray(R"("[1,{\"minute\":\"a\"},\"b\",null,[],{\"minute\":\"c\"}]")") << QStringList{"a", "c"};
    QTest::newRow("a list instead of its text") << QByteArray(R"([{"minute":"a"}])") << QStringList();
}

void ActivityTrackerTest::corruptStoredQueue()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, kept);
    env->prefs.setValue(Env::key(7), parsed(stored));
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(minutesOf(env->sent(0)), kept);
    QCOMPARE(minutesOf(env->tracker->queued()), kept);
    // The next save overwrites the stored value with the clean list.
    QVERIFY(env->stored(7).is_array());
    QCOMPARE(minutesOf(env->stored(7)), kept);
}

void ActivityTrackerTest::stopDuringUploadThenAnotherUser_data()
{
    QTest::addColumn<bool>("inFlightDelivered");
    QTest::addColumn<bool>("lastDelivered");
    QTest::newRow("both delivered") << true << true;
    QTest::newRow("in flight refused") << false << true;
    QTest::newRow("last refused") << true << false;
    QTest::newRow("both refused") << false << false;
}

void ActivityTrackerTest::stopDuringUploadThenAnotherUser()
{
    QFETCH(bool, inFlightDelivered);
    QFETCH(bool, lastDelivered);
    env->store(8, JsonValue::array({entry(QStringLiteral("b1"))}));
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->second(true);
    env->nextMinute();
    env->nextMinute();
    env->nextMinute();
    const QStringList closed = minutesOf(env->tracker->queued());
    QCOMPARE(closed.size(), 3);

    // An upload is on its way when the user signs out and another signs in at once.
    env->holdUploads();
    const auto upload = launch(env->tracker->sync());
    QTRY_COMPARE(env->held.size(), std::size_t(1));
    const auto stopped = launch(env->tracker->stop());
    const auto started = launch(env->tracker->start(8));
    QCOMPARE(env->held.size(), std::size_t(1));
    QVERIFY(!env->tracker->isSampling());

    env->held[0]->respond(inFlightDelivered ? 200 : 503, inFlightDelivered ? envelope({{"tracking", true}}) : kRefusal);
    QTRY_COMPARE(env->held.size(), std::size_t(2));
    const QStringList last = minutesOf(env->sent(2));
    // The last upload carries what the first did not deliver, then the partial minute.
    QCOMPARE(last.size(), inFlightDelivered ? 1 : 4);
    QCOMPARE(last.mid(0, last.size() - 1), inFlightDelivered ? QStringList() : closed);
    env->held[1]->respond(lastDelivered ? 200 : 503, lastDelivered ? envelope({{"tracking", true}}) : kRefusal);

    QTRY_COMPARE(env->held.size(), std::size_t(3));
    QCOMPARE(minutesOf(env->sent(3)), QStringList{"b1"});
    env->held[2]->respond(200, envelope({{"tracking", true}}));
    QTRY_VERIFY(upload->ok() && stopped->ok() && started->ok());

    QCOMPARE(minutesOf(env->stored(7)), lastDelivered ? QStringList() : last);
    QCOMPARE(qs(env->stored(8)), QStringLiteral("[]"));
    QCOMPARE(env->tracker->queueKey(), Env::key(8));
    QVERIFY(env->tracker->isStarted());
    QVERIFY(env->tracker->isSampling());
}

void ActivityTrackerTest::destroyedWhileStopWaits()
{
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->holdUploads();
    const auto upload = launch(env->tracker->sync());
    QTRY_COMPARE(env->held.size(), std::size_t(1));
    const auto stopped = launch(env->tracker->stop());
    const auto started = launch(env->tracker->start(8));
    // Quitting: the waiting calls end with the tracker, and the late reply touches nothing.
    env->tracker.reset();
    QVERIFY(stopped->ok() && started->ok());
    env->held[0]->respond(200, envelope({{"tracking", true}}));
    QTRY_VERIFY(upload->ok());
}

void ActivityTrackerTest::interleavedStartAndStop()
{
    env->store(7, JsonValue::array({entry(QStringLiteral("a"))}));
    env->store(8, JsonValue::array({entry(QStringLiteral("b"))}));
    env->store(9, JsonValue::array({entry(QStringLiteral("c"))}));
    env->server.on("POST", "/activity", TestReply::ok({{"tracking", true}}).after(20ms));
    QList<std::shared_ptr<Ended>> calls = {
        launch(env->tracker->start(7)), launch(env->tracker->stop()), launch(env->tracker->stop()),
        launch(env->tracker->start(8)), launch(env->tracker->start(10)), launch(env->tracker->stop()),
        launch(env->tracker->start(9)),
    };
    QTRY_VERIFY(std::all_of(calls.begin(), calls.end(), [](const auto &c) { return c->ok(); }));

    // start 7, its last upload, start 8, its last upload, start 9; the repeated calls did nothing.
    QCOMPARE(env->posts().size(), 5);
    const QList<QStringList> batches = {{"a"}, {}, {"b"}, {}, {"c"}};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(minutesOf(env->sent(i)), batches[i]);
    QCOMPARE(env->tracker->queueKey(), Env::key(9));
    QVERIFY(env->tracker->isStarted());
    QVERIFY(env->tracker->tracking());
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
    QCOMPARE(qs(env->stored(8)), QStringLiteral("[]"));
    int running = 0;
    for (QTimer *timer : env->tracker->findChildren<QTimer *>())
        running += timer->isActive() ? 1 : 0;
    QCOMPARE(running, 2); // sampling and uploads, once each

    QVERIFY(finish(env->tracker->stop()).ok());
    QVERIFY(!env->tracker->isStarted());
    QVERIFY(!env->tracker->isSampling());
    QVERIFY(env->tracker->findChildren<QTimer *>().size() == 2);
    for (QTimer *timer : env->tracker->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
}

void ActivityTrackerTest::storeFailingAtStartKeepsMinutesInMemory()
{
    env->prefs.setWritesFailForTesting(true);
    {
        MessageLog log;
        QVERIFY(finish(env->tracker->start(7)).ok());
        QCOMPARE(log.lines(), QStringList{"Activity tracker: the preference store cannot be written; minutes are kept in memory only"});
    }
    QVERIFY(env->tracker->isStarted());
    QVERIFY(env->tracker->isSampling());
    const QString deviceId = env->tracker->deviceId();
    QVERIFY(deviceId.startsWith(QStringLiteral("pc-")));

    env->failUploads = true;
    env->second(true);
    env->nextMinute();
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->tracker->queuedCount(), 1);
    env->failUploads = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->sent(2).size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(parsed(env->posts().at(2).body)["device_id"].get<std::string>()), deviceId);

    // Started again in the same run, the id stays the same.
    QVERIFY(finish(env->tracker->stop()).ok());
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->tracker->deviceId(), deviceId);
}

void ActivityTrackerTest::sessionEndStoresTheQueueAtOnce_data()
{
    QTest::addColumn<int>("inFlight"); // 0: no upload, 1: one delivered afterwards, 2: one refused afterwards
    QTest::newRow("no upload on its way") << 0;
    QTest::newRow("upload delivered afterwards") << 1;
    QTest::newRow("upload refused afterwards") << 2;
}

void ActivityTrackerTest::sessionEndStoresTheQueueAtOnce()
{
    QFETCH(int, inFlight);
    QVERIFY(finish(env->tracker->start(7)).ok());
    // 10:10 closed with one second; 10:11 open with six, five of them typed.
    env->second(true);
    env->nextMinute();
    env->seconds(5, true);
    std::shared_ptr<Ended> upload;
    if (inFlight) {
        env->holdUploads();
        upload = launch(env->tracker->sync());
        QTRY_COMPARE(env->held.size(), std::size_t(1));
    }
    // The closed minute was stored as it closed; the open one is only in memory until now.
    QCOMPARE(minutesOf(env->stored(7)), QStringList{"2024-05-01 10:10"});

    env->tracker->saveNow();
    const JsonValue saved = env->stored(7);
    QCOMPARE(minutesOf(saved), (QStringList{"2024-05-01 10:10", "2024-05-01 10:11"}));
    QCOMPARE(qs(withoutIds(JsonValue::array({saved[1]}))[0]),
             QStringLiteral(R"({"minute":"2024-05-01 10:11","tracked":6,"input":5,"keyboard":5,"mouse":0})"));
    QCOMPARE(env->tracker->queued(), saved);

    // The session's end may be cancelled: sampling goes on, the rest of 10:11 as a new sample.
    QVERIFY(env->tracker->isSampling());
    env->second(true);
    QStringList expected{"2024-05-01 10:10", "2024-05-01 10:11", "2024-05-01 10:11"};
    if (inFlight) {
        env->held[0]->respond(inFlight == 1 ? 200 : 503, inFlight == 1 ? envelope({{"tracking", true}}) : kRefusal);
        QTRY_VERIFY(upload->ok());
        QCOMPARE(minutesOf(env->sent(1)), QStringList{"2024-05-01 10:10"});
        if (inFlight == 1)
            expected.removeFirst();
    }
    env->failUploads = true;
    env->answerUploads();
    QVERIFY(finish(env->tracker->stop()).ok());
    QCOMPARE(minutesOf(env->stored(7)), expected);

    // Once stopped there is nothing in memory, and the stored minutes are left alone.
    env->tracker->saveNow();
    QCOMPARE(minutesOf(env->stored(7)), expected);
}

void ActivityTrackerTest::minutesGoOutOnlyUnderTheirSessionsToken_data()
{
    QTest::addColumn<int>("inFlight"); // 0: none, 1: delivered after the expiry, 2: refused after it
    QTest::addColumn<bool>("stopLate"); // stop called only once the next user's token is set
    QTest::newRow("nothing on its way") << 0 << false;
    QTest::newRow("upload on its way, delivered") << 1 << false;
    QTest::newRow("upload on its way, refused") << 2 << false;
    QTest::newRow("nothing on its way, stopped after the next sign-in") << 0 << true;
    QTest::newRow("upload on its way, stopped after the next sign-in") << 2 << true;
}

void ActivityTrackerTest::minutesGoOutOnlyUnderTheirSessionsToken()
{
    QFETCH(int, inFlight);
    QFETCH(bool, stopLate);
    const QString a = QStringLiteral("ta");
    const QString b = QStringLiteral("tb");
    env->store(8, JsonValue::array({entry(QStringLiteral("b1"))}));
    env->api.setToken(a);
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->second(true);
    env->nextMinute();
    env->nextMinute();
    const QStringList closed = minutesOf(env->tracker->queued());
    QCOMPARE(closed.size(), 2);
    if (inFlight) {
        env->holdUploads();
        launch(env->tracker->sync());
        QTRY_COMPARE(env->held.size(), std::size_t(1));
    }

    // The session expires; the upload timer fires before the tracker is stopped.
    env->api.setToken(std::nullopt);
    QVERIFY(finish(env->tracker->sync()).ok());
    std::shared_ptr<Ended> stopped;
    if (!stopLate)
        stopped = launch(env->tracker->stop());
    env->api.setToken(b);
    if (stopLate) {
        QVERIFY(finish(env->tracker->sync()).ok());
        stopped = launch(env->tracker->stop());
    }
    const auto started = launch(env->tracker->start(8));
    if (inFlight) {
        env->answerUploads();
        env->held[0]->respond(inFlight == 1 ? 200 : 503, inFlight == 1 ? envelope({{"tracking", true}}) : kRefusal);
    }
    QTRY_VERIFY(stopped->ok() && started->ok());
    QCOMPARE(env->tracker->queueKey(), Env::key(8));

    // The first user's minutes wait under his key: what the upload on its way did not
    // deliver, and the minute that was open.
    QStringList waiting = inFlight == 1 ? QStringList() : closed;
    waiting.append(QStringLiteral("2024-05-01 10:12"));
    QCOMPARE(minutesOf(env->stored(7)), waiting);

    // The second user signs out, and the first signs in again.
    QVERIFY(finish(env->tracker->stop()).ok());
    env->api.setToken(QStringLiteral("ta2"));
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->posts().last().header("Authorization"), QByteArray("Bearer ta2"));
    QCOMPARE(minutesOf(env->sent(env->posts().size() - 1)), waiting);
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));

    // Every upload went out under the token of the session its minutes were counted in.
    const QStringList firstUsers = closed + QStringList{QStringLiteral("2024-05-01 10:12")};
    const QList<HttpRequest> posts = env->posts();
    for (qsizetype i = 0; i < posts.size(); ++i) {
        const QByteArray token = posts.at(i).header("Authorization");
        for (const QString &m : minutesOf(env->sent(i))) {
            const QByteArray owner = m == QLatin1String("b1") ? "Bearer tb" : firstUsers.contains(m) ? "Bearer ta" : "";
            QVERIFY2(token == owner || (owner == "Bearer ta" && token == "Bearer ta2"),
                     qPrintable(m + QStringLiteral(" went out with ") + QString::fromLatin1(token)));
        }
        QVERIFY(!token.isEmpty());
    }
    // The second user's own minutes went out under his token.
    QVERIFY(std::any_of(posts.begin(), posts.end(), [&](const HttpRequest &r) {
        return r.header("Authorization") == "Bearer tb" && r.body.contains("\"b1\"");
    }));
}

void ActivityTrackerTest::minutesAreStoredAsTheyClose()
{
    // Nothing but a closing minute writes: a program killed afterwards still has it, with the
    // id it went out under, whatever an upload does later.
    QVERIFY(finish(env->tracker->start(7)).ok());
    env->seconds(3, true);
    QCOMPARE(minutesOf(env->stored(7)), QStringList());
    env->nextMinute();
    QCOMPARE(env->stored(7), env->tracker->queued());
    QCOMPARE(env->stored(7).size(), std::size_t(1));
    env->seconds(2);
    // The web service stops tracking: the partial minute is stored when it closes.
    env->reply = {{"checked_in", true}, {"tracking", false}};
    env->failUploads = true;
    QVERIFY(finish(env->tracker->sync()).ok());
    env->failUploads = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    QVERIFY(!env->tracker->isSampling());
    QCOMPARE(env->stored(7), env->tracker->queued());
    QCOMPARE(env->stored(7).size(), std::size_t(1));
    QCOMPARE(withoutIds(env->sent(env->posts().size() - 1)).size(), std::size_t(1));
    // A fresh tracker on the same store (a restart) finds the same minutes and ids.
    const JsonValue left = env->stored(7);
    env->tracker = std::make_unique<ActivityTracker>(env->api, env->prefs, std::make_unique<FakeInputSource>());
    env->tracker->setPeriods({1h, 1h, 0ms});
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->tracker->queued(), left);
    QCOMPARE(env->sent(env->posts().size() - 1), left);
}

void ActivityTrackerTest::deliveredMinutesLeaveTheStoreBeforeTheRead()
{
    // The first upload's reply is followed by a read of /activity/me: the delivered minutes are
    // already gone from the store while it runs, so a program killed then sends none again.
    env->store(7, entries(QStringLiteral("m"), 0, 3));
    std::vector<std::shared_ptr<HttpResponder>> reads;
    env->server.onRaw("GET", "/activity/me", [&reads](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
        reads.push_back(std::move(r));
    });
    const auto starting = launch(env->tracker->start(7));
    // The read the upload waits for, and the one the switch to tracking starts.
    QTRY_COMPARE(reads.size(), std::size_t(2));
    QVERIFY(!starting->finished);
    QCOMPARE(withoutIds(env->sent(0)), entries(QStringLiteral("m"), 0, 3));
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
    for (const auto &read : reads)
        read->respond(200, envelope(JsonValue::object()));
    QTRY_VERIFY(starting->ok());
}

void ActivityTrackerTest::storedMinutesGetOneIdForGood()
{
    // Minutes stored before samples had ids get theirs at the start, stored before anything is
    // sent, and they keep them through failed uploads and restarts; ids that exist are kept.
    JsonValue old = entries(QStringLiteral("m"), 0, 3);
    old[2]["id"] = "00000000000000aa";
    env->store(7, old);
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(7)).ok());
    const JsonValue first = env->stored(7);
    QCOMPARE(withoutIds(first), entries(QStringLiteral("m"), 0, 3));
    QCOMPARE(first[2]["id"].get<std::string>(), std::string("00000000000000aa"));
    QVERIFY(first[0]["id"] != first[1]["id"]);
    QCOMPARE(env->sent(0), first);

    QVERIFY(finish(env->tracker->stop()).ok());
    env->tracker = std::make_unique<ActivityTracker>(env->api, env->prefs, std::make_unique<FakeInputSource>());
    env->tracker->setPeriods({1h, 1h, 0ms});
    env->failUploads = false;
    QVERIFY(finish(env->tracker->start(7)).ok());
    QCOMPARE(env->sent(env->posts().size() - 1), first);
    QCOMPARE(qs(env->stored(7)), QStringLiteral("[]"));
}

void ActivityTrackerTest::idleHookOncePerQuietStretch()
{
    QList<qint64> calls;
    bool holdPrompt = false;
    QTimer promptClosed;
    promptClosed.setSingleShot(true);
    env->tracker->onIdle = [&calls, &holdPrompt, &promptClosed](std::chrono::milliseconds quiet) {
        return idlePrompt(&calls, &holdPrompt, &promptClosed, quiet);
    };
    env->reply = {{"checked_in", true}, {"tracking", true}, {"idle_minutes", 1}};
    QVERIFY(finish(env->tracker->start(7)).ok());
    QSignalSpy changed(env->tracker.get(), &ActivityTracker::changed);

    // Input at the second sample, then exactly one quiet minute: the hook at its last second.
    env->second();
    env->second(true);
    env->seconds(59);
    QVERIFY(calls.isEmpty());
    QVERIFY(!env->tracker->isIdle());
    env->second();
    QCOMPARE(calls, QList<qint64>{60000});
    QVERIFY(env->tracker->isIdle());
    QCOMPARE(changed.count(), 1);
    env->seconds(180);
    QCOMPARE(calls.size(), 1);

    // Input ends the stretch; the next full one fires again.
    env->second(false, true);
    QVERIFY(!env->tracker->isIdle());
    QCOMPARE(changed.count(), 2);
    env->seconds(60);
    QCOMPARE(calls.size(), 2);

    // A prompt still open: a new quiet stretch does not open another one ...
    holdPrompt = true;
    env->second(true);
    env->seconds(60);
    QCOMPARE(calls.size(), 3);
    env->second(true);
    env->seconds(90);
    QCOMPARE(calls.size(), 3);
    // ... until it has closed, if the stretch is still quiet then.
    holdPrompt = false;
    promptClosed.start(0);
    QTRY_VERIFY(!promptClosed.isActive());
    env->second();
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls.last(), 91000);

    // Sampling that starts again starts a new stretch.
    env->reply["tracking"] = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    env->reply["tracking"] = true;
    QVERIFY(finish(env->tracker->sync()).ok());
    env->seconds(59);
    QCOMPARE(calls.size(), 4);
    env->second();
    QCOMPARE(calls.size(), 5);

    // Alerts switched off by the web service.
    env->reply["idle_alert"] = false;
    QVERIFY(finish(env->tracker->sync()).ok());
    env->second(true);
    env->seconds(120);
    QCOMPARE(calls.size(), 5);
    QVERIFY(env->tracker->isIdle());
}

void ActivityTrackerTest::timersAndStateReads()
{
    QVERIFY(finish(env->tracker->start(7)).ok());
    // GET /activity/me: on the tracking switch and after the first upload ...
    QTRY_COMPARE(env->gets(), 2);
    for (int i = 0; i < 4; ++i)
        QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->gets(), 2);
    // ... then after every fifth one, and after the forced last upload.
    QVERIFY(finish(env->tracker->sync()).ok());
    QCOMPARE(env->gets(), 3);

    // The timers themselves: polls every few milliseconds, uploads every 30.
    env->tracker->setPeriods({1ms, 30ms});
    const qsizetype before = env->posts().size();
    QTRY_VERIFY(env->posts().size() >= before + 3);
    QTRY_VERIFY(env->input->idleReads >= 3);
    // Three plain polls, then a sample (with its own poll) on every fourth tick.
    QVERIFY(env->input->pointerReads >= 4 * env->input->idleReads);
    QVERIFY(env->input->pointerReads <= 4 * env->input->idleReads + 3);
    QVERIFY(finish(env->tracker->stop()).ok());
    const HttpRequest last = env->server.requests().last();
    QCOMPARE(last.method + ' ' + last.path, QByteArray("GET /activity/me"));
    QVERIFY(!env->tracker->isSampling());
}

QTEST_GUILESS_MAIN(ActivityTrackerTest)
#include "test_activity_tracker.moc"
