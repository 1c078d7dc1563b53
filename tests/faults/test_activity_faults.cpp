// The activity queue under faults: seeded random sequences of starts, stops, sign-outs,
// another user's sign-in, restarts of the tracker and uploads that the server refuses, delays
// or cuts (before or after it took the body). The suite keeps its own book of the seconds it
// had sampled, per user and minute, and at the end compares it with what the server took.
#include <QtTest>

#include "core/api.h"
#include "core/clock.h"
#include "core/preferences.h"
#include "desktop/activity_tracker.h"
#include "support/fake_input_source.h"
#include "support/tasks.h"
#include "support/test_server.h"

#include <QRandomGenerator>
#include <QDeadlineTimer>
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

// The India-time minute the tracker stamps on a sample taken at `utcMs` (no server offset:
// the replies carry no server clock).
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

Ended run(QCoro::Task<> task)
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
    explicit Run(quint32 seed) : seed(seed), rng(seed)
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
        tracker->setPeriods({1h, 1h});
        open.reset();
        openSeconds = 0;
    }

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
        TestReply reply = TestReply::ok({{"checked_in", true}, {"tracking", true}});
        if (fate == Fate::delayed)
            reply.after(std::chrono::milliseconds(1 + rng.bounded(12)));
        return reply;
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
        const bool done = runUntil(
            [this] { return std::all_of(pending.begin(), pending.end(), [](const auto &p) { return p->finished; }); },
            timeoutMs);
        if (!done)
            problems.append(QStringLiteral("a start, stop or upload did not end"));
        pending.clear();
    }

    qint64 trackerUser() const
    {
        return tracker->queueKey().mid(int(qstrlen(ActivityTracker::kQueueKeyPrefix))).toLongLong();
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
        const qsizetype before = tracker->queuedCount();
        // At the cap a close drops the oldest minute that is not on its way (an upload in
        // flight keeps its batch): the first place where the queue before and after differ.
        std::optional<JsonValue> full;
        const bool closes = open && minuteAt(clock.nowUtc().toMSecsSinceEpoch()) != open->second;
        if (closes && before >= ActivityTracker::kQueueCap)
            full = tracker->queued();
        tracker->runTicksForTesting(4);
        if (!sampling)
            return;
        const Slot slot{trackerUser(), minuteAt(clock.nowUtc().toMSecsSinceEpoch())};
        if (open != slot) {
            if (open && full && tracker->queuedCount() == before) {
                const JsonValue after = tracker->queued();
                std::size_t i = 0;
                while (i + 1 < full->size() && (*full)[i] == after[i])
                    ++i;
                const JsonValue &dropped = (*full)[i];
                capped[{trackerUser(), QString::fromStdString(dropped.value("minute", std::string()))}] +=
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
        const Ended end = run(tracker->stop());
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
            // Quitting through the shell: the tracker is stopped first.
            note(QStringLiteral("restart after a stop"));
            (void)run(tracker->stop());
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
            launchTask(tracker->start(*signedIn)); // the restored session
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
                launchTask(tracker->start(*signedIn));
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
                launchTask(tracker->stop());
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
                launchTask(tracker->start(user));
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
        launchTask(tracker->start(user));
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
        (void)run(tracker->stop());
        observe();
        for (const qint64 user : kUsers) {
            api.setToken(tokenOf(user));
            if (!run(tracker->start(user)).ok())
                problems.append(QStringLiteral("the last start of %1 did not end").arg(user));
            for (int i = 0; i < 20 && tracker->queuedCount() > 0; ++i)
                (void)run(tracker->sync(true));
            (void)run(tracker->stop());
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

} // namespace

class ActivityFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Seeds 1 to 200 in four blocks, each block a run of its own; QV_FAULT_SEED repeats one
    // sequence (in the block that holds it).
    void randomSequences_data();
    void randomSequences();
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

QTEST_GUILESS_MAIN(ActivityFaultsTest)
#include "test_activity_faults.moc"
