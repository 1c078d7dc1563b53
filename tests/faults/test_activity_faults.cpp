// The activity queue under faults: seeded random sequences of starts, stops, sign-outs,
// another user's sign-in, restarts of the tracker and uploads that the server refuses, delays
// or cuts (before or after it took the body). The server's replies move its clock against
// this computer's and switch tracking off and on. The suite keeps its own book of the seconds
// it had sampled, per user it signed in and minute on the server's clock, and at the end
// compares it with what the server took.
#include <QtTest>

#include "core/api.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "desktop/activity_tracker.h"
#include "desktop/desktop_shell.h"
#include "desktop/desktop_wiring.h"
#include "support/fake_input_source.h"
#include "support/session_fixture.h"
#include "support/tasks.h"
#include "support/test_server.h"

#include <QRandomGenerator>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kUsers[] = {11, 12, 13};
constexpr qint64 kIstOffsetMs = 19800LL * 1000;

QString tokenOf(qint64 user) { return QStringLiteral("tok-") + QString::number(user); }

std::optional<qint64> userOfAuthorization(const QByteArray &header)
{
    for (const qint64 user : kUsers)
        if (header == "Bearer " + tokenOf(user).toUtf8())
            return user;
    return std::nullopt;
}

// The India-time minute of the moment `utcMs` on the server's clock.
QString minuteAt(qint64 utcMs)
{
    const qint64 minute = (utcMs + kIstOffsetMs) / 60000;
    return QDateTime::fromMSecsSinceEpoch(minute * 60000, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

using Slot = std::pair<qint64, QString>; // user, minute
using Book = std::map<Slot, qint64>;     // sampled seconds

// Turns the event loop until `done`, woken by every event: QTest::qWaitFor sleeps 10 ms
// between its looks, which would make each request here cost some 40 ms.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

Ended runToEnd(QCoro::Task<> task)
{
    const auto out = launch(std::move(task));
    (void)runUntil([&] { return out->finished; });
    return *out;
}

enum class Fate { ok, refused, delayed, droppedBefore, droppedAfter };

// One sequence: a tracker over preferences in its own folder, against a test server that
// plays the web service's part (it credits samples to the token they came with and drops a
// repeat of a sample it already has, by device and sample id, as the stand-in does).
struct Run {
    explicit Run(quint32 seed) : seed(seed), rng(seed), serverRng(~seed)
    {
        Clock::setInstance(&clock);
        api.saveBase(server.base());
        server.on("POST", "/activity", TestServer::Script([this](const HttpRequest &r) { return answer(r); }));
        server.on("GET", "/activity/me", TestReply::ok());
        makeTracker();
    }
    ~Run()
    {
        tracker.reset();
        settle();
        Clock::setInstance(nullptr);
    }

    quint32 seed;
    QRandomGenerator rng;
    // The server's clock and tracking draws, apart from the sequence's own.
    QRandomGenerator serverRng;
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(4, 29, 10), Qt::UTC)};
    Preferences apiPrefs{dir.filePath(QStringLiteral("api.json"))};
    Api api{&apiPrefs};
    TestServer server;
    // The tracker's store, read from its file again at every restart.
    std::unique_ptr<Preferences> prefs;
    FakeInputSource *input = nullptr;
    std::unique_ptr<ActivityTracker> tracker;
    std::optional<qint64> signedIn;
    bool goodUploads = false;
    int pointerX = 0;

    // This tracker's starts (with the user) and stops (none), in call order: they run in turn,
    // so the user whose minutes are being sampled follows from them and from which stops ended.
    struct Call {
        std::optional<qint64> start;
        std::shared_ptr<Ended> done;
    };
    std::vector<Call> calls;
    // The server's clock minus this computer's, and what the tracker was last told of it.
    const qint64 baseOffsetMs = qint64(serverRng.bounded(120000)) - 60000;
    qint64 serverOffsetMs = baseOffsetMs;
    qint64 toldOffsetMs = 0;
    // The last reply the tracker took said not to track.
    bool toldToStop = false;
    // Set while the suite waits for its calls to end: every upload answered then is taken by
    // the tracker before the wait returns, so only such replies carry the server's clock or
    // switch tracking off (the suite knows what the tracker was told before it samples again).
    bool waiting = false;

    Book produced;   // seconds sampled while tracking
    Book received;   // seconds the server credited, after dropping repeats
    Book capped;     // seconds in minutes the queue cap dropped
    Book cut;        // seconds of a minute still open when the tracker was destroyed
    std::optional<Slot> open;
    qint64 openSeconds = 0;
    std::set<std::pair<std::string, std::string>> seen; // device id, sample id
    int repeats = 0;
    QString deviceId;
    QStringList problems;
    QStringList steps;
    std::vector<std::shared_ptr<Ended>> pending;

    void note(const QString &step) { steps.append(step); }

    void makeTracker()
    {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("tracker.json")));
        auto source = std::make_unique<FakeInputSource>();
        input = source.get();
        tracker = std::make_unique<ActivityTracker>(api, *prefs, std::move(source));
        tracker->setPeriods({1h, 1h, 0ms});
        calls.clear();
        toldOffsetMs = 0;
        toldToStop = false;
        open.reset();
        openSeconds = 0;
    }

    bool wait(const std::function<bool()> &done, int timeoutMs = 10000)
    {
        const bool was = waiting;
        waiting = true;
        const bool ok = runUntil(done, timeoutMs);
        waiting = was;
        return ok;
    }

    Ended run(QCoro::Task<> task)
    {
        const auto out = launch(std::move(task));
        (void)wait([&] { return out->finished; });
        return *out;
    }
    Ended run(const std::shared_ptr<Ended> &out)
    {
        (void)wait([&] { return out->finished; });
        return *out;
    }

    std::shared_ptr<Ended> startFor(qint64 user)
    {
        auto out = launch(tracker->start(user));
        calls.push_back({user, out});
        pending.push_back(out);
        return out;
    }
    std::shared_ptr<Ended> stopTracker()
    {
        auto out = launch(tracker->stop());
        calls.push_back({std::nullopt, out});
        pending.push_back(out);
        return out;
    }

    // Whose session the tracker samples now: the last start before the first stop that has
    // not ended (the turns run in call order); none after an ended stop.
    std::optional<qint64> owner() const
    {
        std::optional<qint64> user;
        for (const Call &call : calls) {
            if (call.start)
                user = call.start;
            else if (!call.done->finished)
                return user;
            else
                user.reset();
        }
        return user;
    }

    // The minute on the server's clock as the tracker was last told it.
    QString toldMinute() const { return minuteAt(clock.nowUtc().toMSecsSinceEpoch() + toldOffsetMs); }

    Fate drawFate()
    {
        if (goodUploads)
            return Fate::ok;
        const int roll = int(rng.bounded(100));
        return roll < 45 ? Fate::ok : roll < 60 ? Fate::refused : roll < 75 ? Fate::delayed
             : roll < 85 ? Fate::droppedBefore : Fate::droppedAfter;
    }

    TestReply answer(const HttpRequest &request)
    {
        const std::optional<qint64> user = userOfAuthorization(request.header("Authorization"));
        // Without a session nothing can be credited: the samples stay queued.
        if (!user)
            return TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Please sign in again."));
        const Fate fate = drawFate();
        if (fate == Fate::refused) {
            static const int statuses[] = {400, 409, 422, 429, 500, 502, 503};
            const int status = statuses[rng.bounded(int(std::size(statuses)))];
            return TestReply::fail(status, QStringLiteral("refused"), QStringLiteral("Not now."));
        }
        if (fate == Fate::droppedBefore)
            return TestReply::dropped();
        take(*user, request.body);
        if (fate == Fate::droppedAfter)
            return TestReply::dropped();
        TestReply reply = TestReply::ok(state());
        if (fate == Fate::delayed)
            reply.after(std::chrono::milliseconds(1 + rng.bounded(12)));
        return reply;
    }

    // The day as the server tells it. While the suite waits, its clock comes along, and one
    // reply in six says not to track, which ends sampling and closes the open minute. The
    // clock is some seconds off this computer's, now and then set whole minutes forward or
    // back (so no minute of the tracker's ever holds more than 60 s of this computer's).
    JsonValue state()
    {
        if (!waiting) {
            toldToStop = false;
            return {{"checked_in", true}, {"tracking", true}};
        }
        if (serverRng.bounded(8) == 0)
            serverOffsetMs = baseOffsetMs + (qint64(serverRng.bounded(11)) - 5) * 60000;
        const QDateTime now = clock.nowUtc().addMSecs(serverOffsetMs);
        const QString text = serverRng.bounded(2) == 0 ? now.toString(Qt::ISODateWithMs)
                                                 : now.toOffsetFromUtc(19800).toString(Qt::ISODateWithMs);
        toldOffsetMs = serverOffsetMs;
        toldToStop = serverRng.bounded(6) == 0;
        return {{"checked_in", true}, {"tracking", !toldToStop}, {"server_now", text.toStdString()}};
    }

    void take(qint64 user, const QByteArray &bytes)
    {
        const JsonValue body = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        const std::string device = body.value("device_id", std::string());
        if (deviceId.isEmpty())
            deviceId = QString::fromStdString(device);
        else if (deviceId != QString::fromStdString(device))
            problems.append(QStringLiteral("the device id changed to ") + QString::fromStdString(device));
        for (const JsonValue &sample : body.value("samples", JsonValue::array())) {
            const JsonValue *id = sample.contains("id") ? &sample["id"] : nullptr;
            if (id && id->is_string() && !seen.insert({device, id->get<std::string>()}).second) {
                ++repeats;
                continue;
            }
            received[{user, QString::fromStdString(sample.value("minute", std::string()))}] += sample.value("tracked", 0);
        }
    }

    void settle(int timeoutMs = 10000)
    {
        const bool done = wait(
            [this] { return std::all_of(pending.begin(), pending.end(), [](const auto &p) { return p->finished; }); },
            timeoutMs);
        if (!done)
            problems.append(QStringLiteral("a start, stop or upload did not end"));
        pending.clear();
    }

    // The open minute ends when sampling stops; a sample in another minute starts a new one.
    void observe()
    {
        if (!tracker || !tracker->isSampling()) {
            open.reset();
            openSeconds = 0;
        }
    }

    // One second later: the three polls and the sample, with keyboard or mouse input or none.
    void second(qint64 advanceMs = 1000)
    {
        observe();
        clock.advanceMs(advanceMs);
        const int kind = int(rng.bounded(3));
        if (kind == 2)
            input->moveTo(++pointerX, 0);
        if (kind != 0)
            input->input();
        const bool sampling = tracker->isSampling();
        const std::optional<qint64> user = owner();
        if (sampling && toldToStop)
            problems.append(QStringLiteral("still sampling after the service said not to track"));
        if (sampling && !user)
            problems.append(QStringLiteral("sampling with no session started"));
        // Cross-checked only: the minutes are booked to the user the suite signed in.
        if (sampling && user && tracker->queueKey() != QString::fromLatin1(ActivityTracker::kQueueKeyPrefix) + QString::number(*user))
            problems.append(QStringLiteral("user %1's minutes queued under %2").arg(*user).arg(tracker->queueKey()));
        const qsizetype before = tracker->queuedCount();
        // At the cap a close drops the oldest minute that is not on its way (an upload in
        // flight keeps its batch): the first place where the queue before and after differ.
        std::optional<JsonValue> full;
        const bool closes = open && toldMinute() != open->second;
        if (closes && before >= ActivityTracker::kQueueCap)
            full = tracker->queued();
        tracker->runTicksForTesting(4);
        if (!sampling || !user)
            return;
        const Slot slot{*user, toldMinute()};
        if (open != slot) {
            if (open && full && tracker->queuedCount() == before) {
                const JsonValue after = tracker->queued();
                std::size_t i = 0;
                while (i + 1 < full->size() && (*full)[i] == after[i])
                    ++i;
                const JsonValue &dropped = (*full)[i];
                capped[{*user, QString::fromStdString(dropped.value("minute", std::string()))}] +=
                    dropped.value("tracked", 0);
            }
            open = slot;
            openSeconds = 0;
        }
        ++openSeconds;
        ++produced[slot];
    }

    void launchTask(QCoro::Task<> task) { pending.push_back(launch(std::move(task))); }

    void signOut()
    {
        // The sign-out hook: the last upload while the token is still good, then the token goes.
        const Ended end = run(stopTracker());
        if (!end.ok())
            problems.append(QStringLiteral("stop did not end"));
        api.setToken(std::nullopt);
        signedIn.reset();
        observe();
    }

    void restart()
    {
        const int how = int(rng.bounded(3));
        if (how == 0) {
            // Quitting through the shell: the tracker is stopped first, and the application's
            // end stores what is still open (a stop returns at once while an earlier one waits).
            note(QStringLiteral("restart after a stop"));
            (void)run(stopTracker());
            tracker->saveNow();
        } else if (how == 1) {
            note(QStringLiteral("restart after the system's session ended"));
            tracker->saveNow();
        } else {
            note(QStringLiteral("restart without warning"));
            if (open && tracker->isSampling())
                cut[*open] += openSeconds;
        }
        tracker.reset();
        settle();
        makeTracker();
        if (signedIn)
            startFor(*signedIn); // the restored session
    }

    void backOnline()
    {
        note(QStringLiteral("back online"));
        settle();
        const bool good = goodUploads;
        goodUploads = true;
        for (int i = 0; i < 3 && tracker->queuedCount() >= ActivityTracker::kQueueCap - 1; ++i)
            (void)run(tracker->sync(true));
        goodUploads = good;
        observe();
    }

    void step()
    {
        const int roll = int(rng.bounded(100));
        // The suite sees what the cap drops only when a sample closes it (below), so at the cap
        // a stop, a restart or a sign-in waits until the network came back and drained a batch.
        if (roll >= 64 && tracker->queuedCount() >= ActivityTracker::kQueueCap - 1) {
            backOnline();
            return;
        }
        if (roll < 30) {
            const int n = 1 + int(rng.bounded(80));
            note(QStringLiteral("%1 seconds").arg(n));
            for (int i = 0; i < n; ++i)
                second();
        } else if (roll < 37) {
            const qint64 ms = 1000 + qint64(rng.bounded(30 * 60000));
            note(QStringLiteral("%1 ms pass unsampled").arg(ms));
            clock.advanceMs(ms);
        } else if (roll < 52) {
            note(QStringLiteral("sync"));
            launchTask(tracker->sync(rng.bounded(4) == 0));
        } else if (roll < 58) {
            note(QStringLiteral("settle"));
            settle();
        } else if (roll < 64) {
            if (signedIn) {
                note(QStringLiteral("start %1").arg(*signedIn));
                startFor(*signedIn);
            }
        } else if (roll < 70) {
            if (signedIn) {
                note(QStringLiteral("sign-out of %1").arg(*signedIn));
                signOut();
            }
        } else if (roll < 75) {
            if (signedIn) {
                // The session expired: the token is gone before the gate stops the tracker.
                note(QStringLiteral("expiry of %1").arg(*signedIn));
                api.setToken(std::nullopt);
                signedIn.reset();
                stopTracker();
            }
        } else if (roll < 88) {
            const qint64 user = kUsers[rng.bounded(int(std::size(kUsers)))];
            if (signedIn && *signedIn != user) {
                note(QStringLiteral("sign-out of %1").arg(*signedIn));
                signOut();
            }
            if (!signedIn) {
                note(QStringLiteral("sign-in of %1").arg(user));
                api.setToken(tokenOf(user));
                signedIn = user;
                startFor(user);
            }
        } else if (roll < 95) {
            restart();
        } else if (roll < 97 || !offlineAllowed) {
            note(QStringLiteral("process events"));
            QElapsedTimer waited;
            waited.start();
            const int ms = int(rng.bounded(8));
            (void)runUntil([&] { return waited.elapsed() >= ms; });
        } else {
            offlineDays();
        }
        observe();
    }

    // Two days offline: an earlier run left the queue full (minutes the suite books as its
    // own), and with every upload but the first refused, new minutes make the cap drop the oldest.
    void offlineDays()
    {
        if (!signedIn)
            return;
        note(QStringLiteral("offline for two days"));
        settle();
        tracker->saveNow();
        tracker.reset();
        settle();
        const qint64 user = *signedIn;
        const QString key = QString::fromLatin1(ActivityTracker::kQueueKeyPrefix) + QString::number(user);
        {
            Preferences store(dir.filePath(QStringLiteral("tracker.json")));
            const std::optional<QString> text = store.getString(key);
            JsonValue list = text ? JsonValue::parse(text->toStdString(), nullptr, false) : JsonValue::array();
            if (!list.is_array())
                list = JsonValue::array();
            // Minutes of the year before, three days apart for each such stretch.
            const int stretch = offlineStretches++;
            const qint64 base = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()
                              + qint64(stretch) * 3 * 86400000;
            for (int i = 0; list.size() < std::size_t(ActivityTracker::kQueueCap); ++i) {
                const QString minute = minuteAt(base + qint64(i) * 60000);
                const int tracked = 1 + int(rng.bounded(60));
                list.push_back({{"minute", minute.toStdString()}, {"tracked", tracked}, {"input", 0}, {"keyboard", 0},
                                {"mouse", 0}, {"id", QStringLiteral("s%1-%2-%3").arg(seed).arg(stretch).arg(i).toStdString()}});
                produced[{user, minute}] += tracked;
            }
            store.setString(key, QString::fromStdString(list.dump()));
        }
        makeTracker();
        // The reply that switches sampling on got through before the network went.
        server.on("POST", "/activity", TestServer::Script([this, user](const HttpRequest &r) {
            if (sawFirstOffline++ > 0)
                return TestReply::fail(503, QStringLiteral("down"), QStringLiteral("Down."));
            take(user, r.body);
            return TestReply::ok({{"checked_in", true}, {"tracking", true}});
        }));
        sawFirstOffline = 0;
        startFor(user);
        settle();
        // The reply took a batch: that many minutes to the cap, then some beyond it.
        for (int i = 0; i < ActivityTracker::kBatchSize + 30 && tracker->isSampling(); ++i)
            second(60000);
        server.on("POST", "/activity", TestServer::Script([this](const HttpRequest &r) { return answer(r); }));
    }
    int sawFirstOffline = 0;
    // Filling the queue to its cap costs about a second: one sequence in sixteen.
    bool offlineAllowed = seed % 16 == 0;
    int offlineStretches = 0;

    // Everything stopped, then each user signs in with good uploads until nothing is left.
    void drain()
    {
        note(QStringLiteral("drain"));
        settle();
        goodUploads = true;
        if (tracker->queuedCount() >= ActivityTracker::kQueueCap - 1)
            backOnline();
        if (signedIn)
            signOut();
        (void)run(stopTracker());
        observe();
        for (const qint64 user : kUsers) {
            api.setToken(tokenOf(user));
            if (!run(startFor(user)).ok())
                problems.append(QStringLiteral("the last start of %1 did not end").arg(user));
            for (int i = 0; i < 20 && tracker->queuedCount() > 0; ++i)
                (void)run(tracker->sync(true));
            (void)run(stopTracker());
            const std::optional<QString> left =
                prefs->getString(QString::fromLatin1(ActivityTracker::kQueueKeyPrefix) + QString::number(user));
            if (left && *left != QLatin1String("[]"))
                problems.append(QStringLiteral("user %1 still has queued minutes: %2").arg(user).arg(left->left(200)));
            api.setToken(std::nullopt);
        }
    }

    void compare()
    {
        std::set<Slot> keys;
        for (const Book *book : {&produced, &received, &capped, &cut})
            for (const auto &[slot, n] : *book)
                keys.insert(slot);
        for (const Slot &slot : keys) {
            const qint64 made = produced.count(slot) ? produced.at(slot) : 0;
            const qint64 got = received.count(slot) ? received.at(slot) : 0;
            const qint64 dropped = capped.count(slot) ? capped.at(slot) : 0;
            const qint64 lost = cut.count(slot) ? cut.at(slot) : 0;
            // At most what was sampled and not capped; at least that less the minute cut open.
            if (got > made - dropped || got < made - dropped - lost)
                problems.append(QStringLiteral("user %1 minute %2: sampled %3, capped %4, cut open %5, received %6")
                                    .arg(slot.first).arg(slot.second).arg(made).arg(dropped).arg(lost).arg(got));
        }
    }
};

// A work save the sign-out flushes first, as the work form leaves one behind.
JsonValue workBody() { return {{"text", "Wrote the quarterly figures"}}; }
QCoro::Task<> saveWork(Api *api)
{
    const JsonValue body = workBody();
    co_await api->put(QStringLiteral("/work/draft"), body);
}

// The server's side of one sign-out: each request's fate, and a log of when each request
// arrived (">") and when its answer went out or the connection was cut ("<").
struct SignOutServer {
    SessionEnv &env;
    Fate work = Fate::ok, upload = Fate::ok, logout = Fate::ok;
    QStringList log;
    std::map<qint64, qint64> credited; // seconds, per user (by token)
    std::set<std::string> seen;        // sample ids
    std::map<QByteArray, qint64> users; // token -> user

    explicit SignOutServer(SessionEnv &e) : env(e)
    {
        route("PUT", "/work/draft", "work", &SignOutServer::work);
        route("POST", "/activity", "upload", &SignOutServer::upload);
        route("POST", "/auth/logout", "logout", &SignOutServer::logout);
        env.server.on("GET", "/activity/me", TestReply::ok());
        env.server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 0}}));
    }

    void route(const QByteArray &method, const QByteArray &path, const QString &name, Fate SignOutServer::*fate)
    {
        env.server.onRaw(method, path, [this, name, fate](const HttpRequest &r, std::shared_ptr<HttpResponder> out) {
            log.append(name + QStringLiteral(">") + QString::fromLatin1(r.header("Authorization")));
            const Fate f = this->*fate;
            if (f == Fate::droppedBefore) {
                log.append(name + QStringLiteral("<"));
                out->abort();
                return;
            }
            if (name == QLatin1String("upload") && f != Fate::refused)
                credit(r);
            const auto answer = [this, name, f, out] {
                log.append(name + QStringLiteral("<"));
                if (f == Fate::droppedAfter)
                    out->abort();
                else if (f == Fate::refused)
                    out->respond(503, R"({"ok":false,"error":{"code":"down","message":"Down."}})");
                else
                    out->respond(200, R"({"ok":true,"data":{"checked_in":true,"tracking":true}})");
            };
            if (f == Fate::delayed)
                QTimer::singleShot(30, &env.server, answer);
            else
                answer();
        });
    }

    void credit(const HttpRequest &r)
    {
        const auto user = users.find(r.header("Authorization"));
        if (user == users.end())
            return;
        const JsonValue body = parsed(r.body);
        for (const JsonValue &sample : body.value("samples", JsonValue::array()))
            if (seen.insert(sample.value("id", std::string())).second)
                credited[user->second] += sample.value("tracked", 0);
    }

    // The first and last places in the log where an entry starts with `prefix`.
    std::pair<qsizetype, qsizetype> span(const QString &prefix) const
    {
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log.at(i).startsWith(prefix)) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return {first, last};
    }
};

const char *fateName(Fate f)
{
    switch (f) {
    case Fate::ok: return "ok";
    case Fate::refused: return "refused";
    case Fate::delayed: return "delayed";
    case Fate::droppedBefore: return "cut before";
    case Fate::droppedAfter: return "cut after";
    }
    return "?";
}

} // namespace

class ActivityFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Seeds 1 to 200 in four blocks, each block a run of its own; QV_FAULT_SEED repeats one
    // sequence (in the block that holds it).
    void randomSequences_data();
    void randomSequences();
    // The user's sign-out in one process, as the desktop wires it, with each of its requests
    // answered, refused, delayed or cut.
    void signOutOrder();
};

void ActivityFaultsTest::randomSequences_data()
{
    QTest::addColumn<quint32>("from");
    QTest::addColumn<quint32>("to");
    for (quint32 from = 1; from <= 200; from += 50)
        QTest::newRow(qPrintable(QStringLiteral("seeds %1-%2").arg(from).arg(from + 49))) << from << from + 49;
}

void ActivityFaultsTest::randomSequences()
{
    QFETCH(const quint32, from);
    QFETCH(const quint32, to);
    const QByteArray only = qgetenv("QV_FAULT_SEED");
    if (!only.isEmpty() && (only.toUInt() < from || only.toUInt() > to))
        QSKIP("QV_FAULT_SEED is in another block");
    const quint32 first = only.isEmpty() ? from : only.toUInt();
    const quint32 last = only.isEmpty() ? to : first;
    qint64 sampled = 0, capped = 0, cut = 0, repeats = 0;
    // Every failing seed is named; the first one's steps and problems are shown.
    QStringList failed, firstProblems;
    for (quint32 seed = first; seed <= last; ++seed) {
        Run run(seed);
        const int steps = 30 + int(run.rng.bounded(50));
        for (int i = 0; i < steps; ++i)
            run.step();
        run.drain();
        run.compare();
        if (!run.problems.isEmpty()) {
            if (failed.isEmpty()) {
                qWarning().noquote() << "seed" << seed << "steps:" << run.steps.join(QStringLiteral("; "));
                if (qEnvironmentVariableIsSet("QV_FAULT_DEBUG"))
                    qWarning().noquote() << run.problems.join(QLatin1Char('\n'));
                firstProblems = run.problems.mid(0, 8);
            }
            failed.append(QString::number(seed));
        }
        for (const auto &[slot, n] : run.produced)
            sampled += n;
        for (const auto &[slot, n] : run.capped)
            capped += n;
        for (const auto &[slot, n] : run.cut)
            cut += n;
        repeats += run.repeats;
    }
    if (!failed.isEmpty())
        QFAIL(qPrintable(QStringLiteral("failing seeds (QV_FAULT_SEED=N repeats one): %1\nseed %2: %3")
                             .arg(failed.join(QLatin1Char(' ')), failed.first(), firstProblems.join(QLatin1Char('\n')))));
    qInfo("sampled %lld s; capped %lld s; cut open by restarts %lld s; repeated samples dropped by the server %lld",
          sampled, capped, cut, repeats);
}

void ActivityFaultsTest::signOutOrder()
{
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(4, 29, 10), Qt::UTC)};
    Clock::setInstance(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setInstance(nullptr); });
    SessionEnv env;
    SignOutServer server(env);
    ActivityTracker tracker(*env.ctx->api, env.prefs(), std::make_unique<FakeInputSource>());
    tracker.setPeriods({1h, 1h, 0ms});
    DesktopShell shell;
    DesktopWiring wiring(*env.ctx, tracker, shell, nullptr);
    tracker.onTray = nullptr; // no tray here
    constexpr qint64 users[] = {31, 32};
    std::map<qint64, qint64> sampled;
    // What the user's stored queue holds that the server does not have yet.
    const auto storedSeconds = [&](qint64 user) {
        const JsonValue list = JsonValue::parse(
            env.prefs().getString(QString::fromLatin1(ActivityTracker::kQueueKeyPrefix) + QString::number(user))
                .value_or(QStringLiteral("[]"))
                .toStdString(),
            nullptr, false);
        qint64 n = 0;
        for (const JsonValue &sample : list)
            if (!server.seen.count(sample.value("id", std::string())))
                n += sample.value("tracked", 0);
        return n;
    };

    const Fate fates[] = {Fate::ok, Fate::refused, Fate::delayed, Fate::droppedBefore, Fate::droppedAfter};
    const Fate logoutFates[] = {Fate::ok, Fate::refused, Fate::droppedBefore};
    for (int i = 0; i < 25; ++i) {
        const qint64 user = users[i % 2];
        const QString token = QStringLiteral("so-%1-%2").arg(user).arg(i);
        server.users["Bearer " + token.toUtf8()] = user;
        server.work = server.upload = server.logout = Fate::ok;
        const JsonValue record = {{"id", user}, {"name", "Asha Rao"}, {"role", "employee"}};
        env.server.on("POST", "/auth/login", TestReply::ok({{"token", token.toStdString()}, {"user", record}}));
        env.server.on("GET", "/me", TestReply::ok({{"user", record}}));
        QSignalSpy changed(env.ctx->session.get(), &Session::changed);
        QVERIFY(runToEnd(env.session().login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("windows"))).ok());
        // The refresh that the sign-in starts has answered too.
        QVERIFY(runUntil([&] { return changed.count() >= 2; }));
        QVERIFY(runToEnd(tracker.start(user)).ok());
        QVERIFY(tracker.isSampling());
        // Seventy seconds: a minute closed and one still open.
        for (int second = 0; second < 70; ++second) {
            clock.advanceMs(1000);
            tracker.runTicksForTesting(4);
        }
        sampled[user] += 70;
        QObject form;
        env.ctx->pendingWork.add(&form, [api = env.ctx->api.get()] { return saveWork(api); });

        server.work = fates[i % 5];
        server.upload = fates[(i / 5) % 5];
        server.logout = logoutFates[i % 3];
        const QString row = QStringLiteral("%1: work %2, upload %3, sign-out %4")
                                .arg(i).arg(fateName(server.work), fateName(server.upload), fateName(server.logout));
        server.log.clear();
        QVERIFY2(runToEnd(env.session().logout()).ok(), qPrintable(row));

        const QString bearer = QStringLiteral("Bearer ") + token;
        const auto [workFirst, workLast] = server.span(QStringLiteral("work"));
        const auto [uploadFirst, uploadLast] = server.span(QStringLiteral("upload"));
        const auto [logoutFirst, logoutLast] = server.span(QStringLiteral("logout"));
        const QString order = row + QStringLiteral(": ") + server.log.join(QStringLiteral(", "));
        // The work is saved (or given up) before the tracker stops; its last upload ends
        // before the sign-out request, and both go with the session's token.
        QVERIFY2(workFirst >= 0 && uploadFirst > workLast, qPrintable(order));
        QVERIFY2(logoutFirst > uploadLast, qPrintable(order));
        QVERIFY2(server.log.at(uploadFirst) == QStringLiteral("upload>") + bearer, qPrintable(order));
        QVERIFY2(server.log.at(logoutFirst) == QStringLiteral("logout>") + bearer, qPrintable(order));
        QCOMPARE(env.session().state(), SessionState::signedOut);
        QVERIFY(!env.ctx->api->token());
        QVERIFY(!tracker.isStarted() && !tracker.isSampling());
        // Every second is with the server or stored for its own user, however the upload ended.
        for (const qint64 who : users)
            QVERIFY2(server.credited[who] + storedSeconds(who) == sampled[who],
                     qPrintable(row + QStringLiteral(": user %1 sampled %2, credited %3, stored %4")
                                          .arg(who).arg(sampled[who]).arg(server.credited[who]).arg(storedSeconds(who))));
    }
}

QTEST_MAIN(ActivityFaultsTest)
#include "test_activity_faults.moc"
