// The real program (QV_CLIENT_BIN) killed with SIGKILL at a seeded moment while it tracks and
// uploads, then started again, signed in as the same or the other employee, against the
// stand-in program (QV_STANDIN_BIN) behind a relay of the suite's that holds each upload's
// answer for a while after the stand-in stored it; every other run is killed inside such a
// hold, between the store and the program hearing of it. The program runs with its scripted input
// (QV_ACTIVITY_SCRIPT), which appends every minute it closes to a record file of the run, once
// as it closes and once when it is stored. At the end every stored minute must be in the
// stand-in, once and under the employee who counted it; only a minute that closed as the
// program was killed, before it was stored, may be missing.
#include <QtTest>

#include "core/api.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "data_file.h"
#include "desktop/activity_tracker.h"
#include "http_server.h"
#include "support/e2e_fixture.h"
#include "support/tasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <signal.h>

namespace {

constexpr int kRuns = 20;
// How long an upload's answer is held after the stand-in stored its samples; uploads go
// every 300 ms, so a kill at a seeded moment falls inside a hold now and then too.
constexpr int kHoldMs = 60;

// Passes every request on to the stand-in and its answer back, holding the answer to a
// successful upload for kHoldMs first.
class HoldingRelay : public QObject {
public:
    // `target`: the stand-in's base, such as http://127.0.0.1:40123/app/api.
    bool start(const QString &target)
    {
        m_target = QUrl(target);
        m_net.setProxy(QNetworkProxy::NoProxy);
        m_http.setHandler([this](const HttpRequest &r, std::shared_ptr<HttpResponder> out) { pass(r, std::move(out)); });
        return m_http.listen();
    }
    // The stand-in's base with the relay's address.
    QString base() const
    {
        QUrl url = m_target;
        url.setPort(m_http.port());
        return url.toString();
    }
    // Answers stored by the stand-in and not yet passed on.
    int held() const { return m_held; }

private:
    void pass(const HttpRequest &r, std::shared_ptr<HttpResponder> out)
    {
        QUrl origin = m_target;
        origin.setPath(QString());
        QByteArray url = origin.toEncoded() + r.path;
        if (r.hasQuery)
            url += '?' + r.rawQuery;
        QNetworkRequest request(QUrl::fromEncoded(url));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : r.headers)
            if (!isHopHeader(name))
                request.setRawHeader(name, value);
        QNetworkReply *reply = m_net.sendCustomRequest(request, r.method, r.body);
        const bool upload = r.method == "POST" && r.path.endsWith("/activity");
        connect(reply, &QNetworkReply::finished, this, [this, reply, out, upload] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 0) {
                out->abort();
                return;
            }
            const QByteArray body = reply->readAll();
            const QByteArray type = reply->rawHeader("Content-Type");
            HttpHeaders extra;
            for (const auto &[name, value] : reply->rawHeaderPairs())
                if (!isHopHeader(name) && name.compare("Content-Type", Qt::CaseInsensitive) != 0)
                    extra.append({name, value});
            if (!upload || status != 200) {
                out->respond(status, body, type, extra);
                return;
            }
            ++m_held;
            QTimer::singleShot(kHoldMs, this, [this, out, status, body, type, extra] {
                --m_held;
                out->respond(status, body, type, extra);
            });
        });
    }
    static bool isHopHeader(const QByteArray &name)
    {
        for (const char *hop : {"Host", "Content-Length", "Connection", "Keep-Alive", "Transfer-Encoding",
                                "Accept-Encoding", "Content-Encoding"})
            if (name.compare(hop, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    HttpServer m_http;
    QNetworkAccessManager m_net;
    QUrl m_target;
    int m_held = 0;
};

struct Employee {
    const char *login;
    qint64 id = 0;
    QString token;
};

JsonValue parsedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return JsonValue();
    return DataFile::parse(file.readAll());
}

// A minute as the program recorded it.
struct Recorded {
    qint64 user = 0;
    JsonValue sample;
    bool stored = false;
    QString run;
};

// Reads one run's record into `out`; `user` is whom the run was signed in as, so whom its
// minutes belong to. A minute recorded as closing but never as stored may only be the run's
// last line: the kill fell between its closing and its write.
void readRecord(const QString &path, const QString &run, qint64 user, std::map<std::string, Recorded> &out,
                QStringList *problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::string unstored;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const JsonValue entry = JsonValue::parse(line.constBegin(), line.constEnd(), nullptr, false);
        if (!entry.is_object() || !entry.contains("sample") || !entry["sample"].contains("id")) {
            problems->append(QStringLiteral("%1: a broken record line: %2").arg(run, QString::fromUtf8(line)));
            continue;
        }
        const std::string id = entry["sample"]["id"].get<std::string>();
        const bool stored = entry.value("stored", false);
        if (!unstored.empty() && !(stored && id == unstored))
            problems->append(QStringLiteral("%1: minute %2 closed but was never stored")
                                 .arg(run, QString::fromStdString(unstored)));
        unstored.clear();
        Recorded &rec = out[id];
        if (!stored) {
            if (!rec.run.isEmpty())
                problems->append(QStringLiteral("%1: sample id %2 closed twice").arg(run, QString::fromStdString(id)));
            rec = {user, entry["sample"], false, run};
            if (entry.value("user_id", qint64(0)) != user)
                problems->append(QStringLiteral("%1: minute %2 was queued for user %3 in user %4's session")
                                     .arg(run, QString::fromStdString(id))
                                     .arg(entry.value("user_id", qint64(0)))
                                     .arg(user));
            unstored = id;
        } else {
            rec.stored = true;
        }
    }
}

} // namespace

class ActivityKillTest : public QObject {
    Q_OBJECT
private slots:
    void killedWhileUploading();

private:
    QTemporaryDir m_dir;
    e2e::Standin m_standin;
    HoldingRelay m_relay;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<Api> m_api;
    // Each run and whom it was signed in as.
    std::vector<std::pair<QString, qint64>> m_runs;

    QString recordPath(const QString &run) const { return m_dir.filePath(QStringLiteral("record-%1.jsonl").arg(run)); }
    QString standinData() const { return m_dir.filePath(QStringLiteral("standin.json")); }

    bool post(const QString &token, const QString &path)
    {
        m_api->setToken(token);
        return finish(m_api->postMap(path, JsonValue::object()), e2e::kStepMs).ok();
    }

    std::map<std::string, Recorded> record(QStringList *problems) const
    {
        std::map<std::string, Recorded> out;
        for (const auto &[run, user] : m_runs)
            readRecord(recordPath(run), run, user, out, problems);
        return out;
    }

    // The stand-in's stored samples that carry an id, by id; repeats (from any device) go to
    // `twice`.
    std::map<std::string, JsonValue> stored(QStringList *twice) const
    {
        std::map<std::string, JsonValue> out;
        const JsonValue doc = parsedFile(standinData());
        if (!doc.is_object() || !doc.contains("activity"))
            return out;
        for (const JsonValue &s : doc["activity"]) {
            if (!s.contains("id") || !s["id"].is_string())
                continue;
            const std::string id = s["id"].get<std::string>();
            if (out.count(id) && twice)
                twice->append(QString::fromStdString(id));
            out[id] = s;
        }
        return out;
    }

    // Starts the program with `who`'s session in the keyring, recording as `run`.
    bool startClient(QProcess &client, const Employee &who, const QString &run)
    {
        const auto store = SecureStore::createDefault();
        if (!finish(store->write(QStringLiteral("auth_token"), who.token), e2e::kStepMs).value.value_or(false))
            return false;
        m_runs.emplace_back(run, who.id);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_ACTIVITY_SCRIPT"), recordPath(run));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(qEnvironmentVariable("QV_CLIENT_BIN"), {QStringLiteral("--hidden")});
        return client.waitForStarted(e2e::kStartMs);
    }

    // False when the program is still there after the wait: the next start would then find
    // its instance lock held and end at once as a second start.
    static bool kill(QProcess &client)
    {
        ::kill(pid_t(client.processId()), SIGKILL);
        return client.waitForFinished(e2e::kStartMs) || client.state() == QProcess::NotRunning;
    }

    // The run's minutes that reached the store so far.
    qsizetype storedIn(const QString &run) const
    {
        QStringList ignored;
        std::map<std::string, Recorded> out;
        readRecord(recordPath(run), run, 0, out, &ignored);
        return std::count_if(out.begin(), out.end(), [](const auto &e) { return e.second.stored; });
    }
};

void ActivityKillTest::killedWhileUploading()
{
    QVERIFY2(!qEnvironmentVariable("QV_CLIENT_BIN").isEmpty(), "QV_CLIENT_BIN is not set");
    QVERIFY(m_dir.isValid());
    // A Wednesday morning, India time, inside the check-in window.
    e2e::StandinOptions options;
    options.now = QStringLiteral("2026-12-16T09:00:00+05:30");
    QVERIFY(m_standin.start(standinData(), options));
    QVERIFY(m_relay.start(m_standin.base()));

    // The program's profile: its folders, and the stand-in's address in its preferences.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    {
        Preferences programPrefs(m_dir.filePath(QStringLiteral("data/Quorvane/Quorvane/preferences.json")));
        QVERIFY(programPrefs.setString(QStringLiteral("api_base"), m_relay.base()));
    }
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("suite.json")));
    m_api = std::make_unique<Api>(m_prefs.get());
    m_api->saveBase(m_standin.base());

    // Two employees, so that a minute credited to the wrong one shows.
    std::vector<Employee> people{{"vikram.nair@brindlewick.example", 0, {}}, {"meera.pillai@brindlewick.example", 0, {}}};
    for (Employee &who : people) {
        m_api->setToken(std::nullopt);
        JsonValue body = {{"email", who.login}, {"password", "demo1234"}, {"device", "suite"}};
        const auto signedIn = finish(m_api->postMap(QStringLiteral("/auth/login"), std::move(body)), e2e::kStepMs);
        QVERIFY2(signedIn.value, qPrintable(signedIn.error));
        who.token = QString::fromStdString(signedIn.value->value("token", std::string()));
        who.id = (*signedIn.value)["user"].value("id", qint64(0));
        QVERIFY(who.id > 0);
        QVERIFY(post(who.token, QStringLiteral("/attendance/check-in")));
    }

    const QByteArray seedText = qgetenv("QV_FAULT_SEED");
    const quint32 seed = seedText.isEmpty() ? 20261216u : seedText.toUInt();
    QRandomGenerator rng(seed);
    qInfo("seed %u (QV_FAULT_SEED repeats it)", seed);
    const auto where = [seed](const QString &run) { return QStringLiteral("seed %1 run %2: ").arg(seed).arg(run); };

    std::map<qint64, bool> onBreak;
    int killedInHold = 0;
    for (int n = 0; n < kRuns; ++n) {
        const QString run = QString::number(n);
        const Employee &who = people[rng.bounded(int(people.size()))];
        QProcess program;
        QVERIFY2(startClient(program, who, run), qPrintable(where(run) + QStringLiteral("the program did not start")));
        // Breaks switch tracking off and on, so that minutes close between the minute
        // changes; the kill falls at a seeded moment once this run stored one, in every other
        // run at the first held answer from then on.
        const int afterFirst = int(rng.bounded(2500));
        const bool inHold = n % 2 == 1;
        QElapsedTimer since;
        since.start();
        qint64 storedAt = -1;
        qint64 nextToggle = 300 + rng.bounded(500);
        while (program.state() == QProcess::Running) {
            if (storedAt < 0 && storedIn(run) > 0)
                storedAt = since.elapsed();
            if (storedAt >= 0 && since.elapsed() >= storedAt + afterFirst && (!inHold || m_relay.held() > 0))
                break;
            if (since.elapsed() > 20000) {
                kill(program);
                QFAIL(qPrintable(where(run) + QStringLiteral("nothing was stored in 20 s")));
            }
            if (since.elapsed() >= nextToggle) {
                const bool paused = onBreak[who.id];
                if (post(who.token, paused ? QStringLiteral("/attendance/break/end") : QStringLiteral("/attendance/break/start")))
                    onBreak[who.id] = !paused;
                nextToggle = since.elapsed() + 300 + rng.bounded(600);
            }
            QTest::qWait(20);
        }
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable(where(run) + QStringLiteral("the program ended by itself after %1 ms (%2 %3)")
                                             .arg(since.elapsed())
                                             .arg(program.exitStatus() == QProcess::CrashExit ? "crashed" : "exit code")
                                             .arg(program.exitCode())));
        // No event is handled before the kill, so a hold seen now is still unanswered then.
        if (m_relay.held() > 0)
            ++killedInHold;
        QVERIFY2(kill(program), qPrintable(where(run) + QStringLiteral("the program did not end after SIGKILL")));
    }

    // Each employee once more, tracking without breaks, until the stand-in has all they stored.
    QStringList problems;
    for (const Employee &who : people) {
        if (onBreak[who.id])
            QVERIFY(post(who.token, QStringLiteral("/attendance/break/end")));
        onBreak[who.id] = false;
        const QString run = QStringLiteral("final-%1").arg(who.id);
        QProcess program;
        QVERIFY(startClient(program, who, run));
        const auto delivered = [&] {
            QStringList ignored;
            const auto minutes = record(&ignored);
            const auto have = stored(nullptr);
            return std::all_of(minutes.begin(), minutes.end(), [&](const auto &entry) {
                return entry.second.user != who.id || !entry.second.stored || have.count(entry.first);
            });
        };
        // Polled slowly: each look parses the stand-in's whole data file.
        QElapsedTimer waited;
        waited.start();
        bool all = delivered();
        while (!all && waited.elapsed() < 30000) {
            QTest::qWait(250);
            all = delivered();
        }
        QVERIFY2(kill(program), qPrintable(QStringLiteral("employee %1: the program did not end after SIGKILL").arg(who.id)));
        if (!all)
            problems.append(QStringLiteral("employee %1: not everything stored reached the stand-in").arg(who.id));
    }

    m_standin.stop();
    QStringList twice;
    const auto minutes = record(&problems);
    const auto have = stored(&twice);
    for (const QString &id : twice)
        problems.append(QStringLiteral("received twice: ") + id);
    // A minute that closed as its program was killed, before it was stored; at most one a run.
    int lostAtKill = 0;
    std::map<qint64, int> perUser;
    for (const auto &[id, entry] : minutes) {
        ++perUser[entry.user];
        const auto it = have.find(id);
        if (it == have.end()) {
            if (entry.stored)
                problems.append(QStringLiteral("lost: user %1 %2").arg(entry.user).arg(QString::fromStdString(entry.sample.dump())));
            else
                ++lostAtKill;
            continue;
        }
        const JsonValue &got = it->second;
        if (got.value("user_id", qint64(0)) != entry.user)
            problems.append(QStringLiteral("credited to user %1 instead of %2: %3")
                                .arg(got.value("user_id", qint64(0))).arg(entry.user).arg(QString::fromStdString(id)));
        for (const char *key : {"minute", "tracked", "input", "keyboard", "mouse"})
            if (got.value(key, JsonValue()) != entry.sample.value(key, JsonValue()))
                problems.append(QStringLiteral("%1 differs for %2").arg(QLatin1String(key), QString::fromStdString(id)));
    }
    for (const auto &[id, got] : have)
        if (!minutes.count(id))
            problems.append(QStringLiteral("received but never recorded: ") + QString::fromStdString(got.dump()));
    // Far below the cap, nothing may be dropped by it: no minute is allowed lost for it.
    for (const auto &[user, count] : perUser)
        QVERIFY2(count < ActivityTracker::kQueueCap, qPrintable(QStringLiteral("user %1 queued %2").arg(user).arg(count)));
    qInfo("%d runs killed, %d of them after the stand-in stored an upload and before the program heard of it; "
          "%zu minutes recorded, %zu stored, %d closing at a kill",
          kRuns, killedInHold, minutes.size(), have.size(), lostAtKill);
    QVERIFY2(killedInHold >= kRuns / 2,
             qPrintable(QStringLiteral("only %1 kills fell between an upload's store and its answer").arg(killedInHold)));
    QVERIFY2(perUser.size() == people.size(), "not both employees recorded minutes");
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("seed %1:\n").arg(seed) + problems.mid(0, 10).join(QLatin1Char('\n'))));
}

QTEST_MAIN(ActivityKillTest)
#include "test_activity_kill.moc"
