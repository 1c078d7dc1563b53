// The stand-in web service, driven in-process over real HTTP.
#include <QtTest>

#include "chaos.h"
#include "data_file.h"
#include "demo_activity.h"
#include "demo_data.h"
#include "ist_time.h"
#include "standin_service.h"
#include "support/shared_demo.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sstream>
#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// checkIn() sends this address in the X-App-Network header. Without it, or with a router that is
// not the office's, the service answers "not_at_office" while its location check is on.
constexpr const char *kOffice = "0c:80:63:1a:2b:3c"; // a demo office router
// upload() names every part page1.jpg, page2.jpg and so on, whatever the bytes are. photos()
// expects a link ending in .png for this one, so the type has to be read from the content.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                            "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082");
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");

// Takes a date and a time as HH:mm and fixes the offset at +05:30, so the moment does not depend
// on the time zone of the machine. Seconds are set to 00; lateByTheMinute() builds its own moment
// because it needs them.
QDateTime ist(const QString &date, const QString &time)
{
    return QDateTime::fromString(date + QLatin1Char('T') + time + QStringLiteral(":00+05:30"), Qt::ISODate);
}

// What is left of a reply once the network object is gone. The status is 0 when no HTTP answer
// came, and `body` is a discarded value when the bytes are no JSON, so ok() and code() can be
// asked in either case.
struct Reply {
    int status = 0;
    JsonValue body;
    QByteArray raw;
    QByteArray contentType;

    // Asks is_object() first because value() throws on anything else, and replies that are no JSON
    // reach this in the chaos test.
    bool ok() const { return body.is_object() && body.value("ok", false) == true; }
    // Throws when the reply has no "data", so check ok() or the status first. It returns a
    // reference into this Reply: a loop over `call(...).data()["items"]` would walk freed memory,
    // since the temporary Reply ends before the loop body runs. That is why replies are put into a
    // named variable, or their data copied, before they are looped over.
    const JsonValue &data() const { return body.at("data"); }
    // Gives an empty text for a reply without an error, so a comparison with an expected code
    // fails with a readable message instead of throwing.
    QString code() const { return body.is_object() && body.contains("error") ? sj::text(body["error"], "code") : QString(); }
    QString message() const { return body.is_object() && body.contains("error") ? sj::text(body["error"], "message") : QString(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Does not throw on bad text: the value comes back discarded, and comparisons with it fail.
JsonValue parsed(const char *text) { return JsonValue::parse(text, nullptr, false); }

} // namespace

class StandinTest : public QObject {
    Q_OBJECT

    QDateTime m_now;
    // One service per test, replaced by start(). The configured clock reads m_now through `this`,
    // so a test moves the service's time by assigning m_now; no call is needed for it.
    std::unique_ptr<StandinService> m_service;
    QNetworkAccessManager m_net;

    // Builds a service on the given data file, loads it or makes the demo, and listens on a free
    // port. Called again within a test it acts as a restart: the port may change, which is why
    // paths are joined to apiUrl() at each request. A QVERIFY2 that fails in here ends start()
    // alone, and the calling test runs on.
    void start(const QString &dataFile = {}, int readers = 0)
    {
        // The old service has to be gone before the new one is made: with the same data file, what
        // it still has to write must be on disk before the next one reads it.
        m_service.reset();
        StandinConfig config;
        config.readers = readers;
        config.dataFile = dataFile;
        // The lambda is called for each look at the time, so requests sent after a change of m_now
        // see the new moment without a restart.
        config.clock = [this] { return m_now; };
        config.demo = &sharedDemo;
        m_service = std::make_unique<StandinService>(config);
        QString error;
        QVERIFY2(m_service->loadOrCreate(&error), qPrintable(error));
        // Port 0 lets the system choose a free one, so test runs side by side do not collide.
        QVERIFY2(m_service->listen(0, &error), qPrintable(error));
    }

    // Waits for a reply and empties it into a Reply. The wait runs the event loop, which the
    // service in this same process needs to read the request and answer it; a blocking wait would
    // never end. After ten seconds it goes on with whatever is there, mostly status 0 and no body.
    Reply finish(QNetworkReply *reply)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that finished earlier emits no further signal, so waiting for one would cost the
        // full ten seconds. readersBesideWrites() hands in such replies.
        if (!reply->isFinished())
            done.wait(10000);
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.raw = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        out.body = JsonValue::parse(out.raw.constBegin(), out.raw.constEnd(), nullptr, false);
        // The object goes away at a later turn of the event loop. Whatever a test wants from the
        // network reply itself, such as its error or a raw header, has to be read before finish().
        reply->deleteLater();
        return out;
    }

    // A path that starts with "http" is used as it is. That serves the links the service hands out
    // for photos and exports, and the address printed by the separate program; everything else is
    // taken relative to apiUrl().
    QNetworkRequest request(const QString &path, const QString &token, const Headers &headers)
    {
        QNetworkRequest req(QUrl(path.startsWith(QLatin1String("http")) ? path : m_service->apiUrl() + path));
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        for (const auto &[name, value] : headers)
            req.setRawHeader(name, value);
        return req;
    }

    // Sends one request and waits for its answer. A null body means no payload and no content type
    // at all, while sj::object() sends "{}", so the two are different requests. A test that has to
    // send several before waiting builds them itself, as readersBesideWrites() does.
    Reply call(const QByteArray &method, const QString &path, const QString &token = {},
               const JsonValue &body = nullptr, const Headers &headers = {})
    {
        QNetworkRequest req = request(path, token, headers);
        QByteArray payload;
        if (!body.is_null()) {
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            payload = QByteArray::fromStdString(body.dump());
        }
        // sendCustomRequest() takes the method as bytes, so GET, PUT, POST and DELETE share this
        // one way.
        return finish(m_net.sendCustomRequest(req, method, payload));
    }

    // Posts the files as one multipart form, as parts named files[]. The content type and the .jpg
    // name are the same for every part and say nothing true about the bytes, which lets photos()
    // check that the service looks at the content.
    Reply upload(const QString &path, const QString &token, const QList<QByteArray> &files)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (qsizetype i = 0; i < files.size(); ++i) {
            QHttpPart part;
            part.setRawHeader("content-type", "application/octet-stream");
            part.setRawHeader("content-disposition",
                              QStringLiteral("form-data; name=\"files[]\"; filename=\"page%1.jpg\"").arg(i + 1).toLatin1());
            part.setBody(files.at(i));
            multi->append(part);
        }
        QNetworkReply *reply = m_net.post(request(path, token, {}), multi);
        // The form must live until the reply has been sent. As the reply's child it is deleted
        // together with it, when finish() calls deleteLater().
        multi->setParent(reply);
        return finish(reply);
    }

    // Answers the token, or an empty text when the sign-in was refused; tests use isEmpty() to
    // check for a refusal. The login may be an e-mail address or an employee code, and each call
    // opens a sign-in of its own, so a person can hold several tokens.
    QString signIn(const QString &login, const QString &password = QStringLiteral("demo1234"))
    {
        const Reply r = call("POST", "/auth/login", {}, {{"email", sj::str(login)}, {"password", sj::str(password)}, {"device", "windows"}});
        return r.ok() ? sj::text(r.data(), "token") : QString();
    }

    // Checks in at the current m_now from an office router. Tests that are not about the network
    // use it so that the location check does not get in their way.
    Reply checkIn(const QString &token)
    {
        return call("POST", "/attendance/check-in", token, sj::object(), {{"X-App-Network", kOffice}});
    }

private slots:
    void init()
    {
        // 09:00 lies within the check-in window and before the 10:00 limit, so a plain checkIn()
        // gives a day that is on time. Tests that need another day set m_now themselves, and call
        // start() again when the demo has to be made for that moment.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("09:00")); // a Tuesday
        start();
    }

    void cleanup() { m_service.reset(); }

    // A userId of 0 stands for a refusal. The logins vary in case and surrounding blanks, the
    // passwords in case alone: the first must not matter, the second must.
    void signIn_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userId");
        QTest::newRow("e-mail") << "vikram.nair@brindlewick.example" << "demo1234" << 2;
        QTest::newRow("e-mail in capitals, blanks around") << "  VIKRAM.Nair@Brindlewick.EXAMPLE " << "demo1234" << 2;
        QTest::newRow("employee code, lower case") << "bw004" << "demo1234" << 4;
        QTest::newRow("temporary password") << "BW005" << "temp1234" << 5;
        QTest::newRow("wrong password") << "BW002" << "demo12345" << 0;
        QTest::newRow("password in other case") << "BW002" << "DEMO1234" << 0;
        QTest::newRow("unknown login") << "nobody@brindlewick.example" << "demo1234" << 0;
    }

    void signIn()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, userId);
        const Reply r = call("POST", "/auth/login", {}, {{"email", sj::str(login)}, {"password", sj::str(password)}, {"device", "windows"}});
        if (userId == 0) {
            // A wrong password and an unknown login give the same status and code, so the reply
            // does not tell whether the account exists.
            QCOMPARE(r.status, 401);
            QCOMPARE(r.code(), QStringLiteral("invalid_credentials"));
            return;
        }
        QVERIFY2(r.ok(), r.raw.constData());
        const QString token = sj::text(r.data(), "token");
        // The token has to be lower-case hex of at least 64 digits. It is sent back in the
        // Authorization header as it is.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64,}$")).match(token).hasMatch());
        QCOMPARE(sj::integer(r.data()["user"], "id"), userId);
        QVERIFY(!r.data()["user"].contains("password"));
        const Reply me = call("GET", "/me", token);
        QVERIFY(me.ok());
        QCOMPARE(sj::integer(me.data()["user"], "id"), userId);
        QCOMPARE(sj::text(me.data(), "company_name"), QStringLiteral("Brindlewick Studio"));
        // User 5 is the one signed in with a temporary password, so the flag to change it is set
        // for that row and clear for the others.
        QCOMPARE(sj::flag(me.data()["user"], "must_change_password"), userId == 5);
    }

    // Opens two sign-ins of the same person, ends one and checks that the other goes on. A
    // sign-out that dropped every token of the user would pass the first half of this test and
    // fail at the last look with `phone`.
    void tokenRefusedAfterSignOut()
    {
        const QString phone = signIn(QStringLiteral("BW002"));
        const QString desk = signIn(QStringLiteral("BW002"));
        QVERIFY(!desk.isEmpty() && desk != phone);
        const Reply out = call("POST", "/auth/logout", desk, {{"fcm_token", nullptr}});
        QVERIFY(out.ok());
        QVERIFY(out.data().is_object());

        const Reply refused = call("GET", "/me", desk);
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.code(), QStringLiteral("unauthorized"));
        QVERIFY(call("GET", "/me", phone).ok()); // only that sign-in ended

        QCOMPARE(call("GET", "/today").status, 401);
        // No token and a token nobody was given are refused alike; the unknown path below is asked
        // for with a good token, so its 404 is about the path and not the sign-in.
        QCOMPARE(call("GET", "/today", QStringLiteral("00ff")).code(), QStringLiteral("unauthorized"));
        const Reply unknown = call("GET", "/no/such/thing", phone);
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.code(), QStringLiteral("not_found"));
    }

    // The window includes its first minute and excludes its last: 08:00 is open and 20:00 is
    // closed. An empty code marks the rows in which the check-in goes through.
    void checkInWindow_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("before it opens") << "07:59" << "window_closed" << "Check-in opens at 8:00 AM IST.";
        QTest::newRow("as it opens") << "08:00" << "" << "";
        QTest::newRow("late in the day") << "19:59" << "" << "";
        QTest::newRow("as it closes") << "20:00" << "window_closed" << "Check-in closed at 8:00 PM IST. It is open from 8:00 AM to 8:00 PM.";
    }

    void checkInWindow()
    {
        QFETCH(QString, time);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_now = ist(QStringLiteral("2026-12-15"), time);
        const QString token = signIn(QStringLiteral("BW002"));
        const bool open = code.isEmpty();
        // What /today says about the window is compared with what the check-in then does, so the
        // client can trust the flag to enable its button.
        QCOMPARE(sj::flag(call("GET", "/today", token).data()["window"], "open"), open);
        const Reply r = checkIn(token);
        if (open) {
            QVERIFY2(r.ok(), r.raw.constData());
            QCOMPARE(sj::text(r.data(), "status"), QStringLiteral("checked_in"));
            QCOMPARE(sj::text(r.data(), "check_in"), QStringLiteral("2026-12-15T%1:00+05:30").arg(time));
            // Both texts are HH:mm with leading zeros, so comparing them as text is comparing the
            // times: "08:00" is not past "10:00", "19:59" is.
            QCOMPARE(sj::flag(r.data(), "is_late"), time > QLatin1String("10:00"));
        } else {
            QCOMPARE(r.code(), code);
            QCOMPARE(r.message(), message);
            // A refused check-in must not leave a day behind, not even an empty one.
            QVERIFY(call("GET", "/today", token).data()["attendance"].is_null());
        }
    }

    // Lateness is read off the clock the person sees: the minute of the limit is on time.
    void lateByTheMinute_data()
    {
        // Only whole minutes count. At 10:00:59 the clock still shows 10:00, so the person is on
        // time; at 10:15:30 the lateness is 15, with the seconds dropped and not rounded.
        QTest::addColumn<QString>("in");
        QTest::addColumn<int>("minutes");
        QTest::newRow("on the minute") << "10:00:00" << 0;
        QTest::newRow("within the minute") << "10:00:59" << 0;
        QTest::newRow("the next minute") << "10:01:00" << 1;
        QTest::newRow("seconds past minutes") << "10:15:30" << 15;
    }

    void lateByTheMinute()
    {
        QFETCH(QString, in);
        QFETCH(int, minutes);
        // ist() would set the seconds to 00, and they are the point of this test, so the moment is
        // put together here.
        m_now = QDateTime::fromString(QStringLiteral("2026-12-15T%1+05:30").arg(in), Qt::ISODate);
        const QString token = signIn(QStringLiteral("BW002"));
        const Reply r = checkIn(token);
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(sj::flag(r.data(), "is_late"), minutes > 0);
        QCOMPARE(sj::integer(r.data(), "late_minutes"), minutes);
    }

    // The header may list several routers, in either case, and one that belongs to the office is
    // enough. With the check switched off the header does not matter.
    void officeNetwork_data()
    {
        QTest::addColumn<bool>("locationCheck");
        QTest::addColumn<QByteArray>("network"); // empty: no header
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no header") << true << QByteArray() << false;
        QTest::newRow("another network") << true << QByteArray("aa:bb:cc:dd:ee:ff") << false;
        QTest::newRow("router among others, in capitals") << true << QByteArray("aa:bb:cc:dd:ee:ff,0C:80:63:1A:2B:3C") << true;
        QTest::newRow("second router") << true << QByteArray("f4:ec:38:77:10:02") << true;
        QTest::newRow("check off, no header") << false << QByteArray() << true;
    }

    void officeNetwork()
    {
        QFETCH(bool, locationCheck);
        QFETCH(QByteArray, network);
        QFETCH(bool, accepted);
        // Written straight into the state, without an administrator's request, so the row depends
        // on the check-in rule alone.
        m_service->state().company()["location_check"] = locationCheck;
        const QString token = signIn(QStringLiteral("BW002"));
        // An empty column means that the header is left out altogether, which is another case than
        // a header with an empty value.
        const Headers headers = network.isEmpty() ? Headers() : Headers{{"X-App-Network", network}};
        const JsonValue location = call("GET", "/today", token, nullptr, headers).data()["location"];
        QCOMPARE(sj::flag(location, "check"), locationCheck);
        // /today foretells the outcome of the check-in for the same header. The key is only looked
        // at while the check is on.
        if (locationCheck)
            QCOMPARE(sj::flag(location, "pc_at_office"), accepted);
        const Reply r = call("POST", "/attendance/check-in", token, sj::object(), headers);
        QCOMPARE(r.ok(), accepted);
        if (!accepted) {
            QCOMPARE(r.code(), QStringLiteral("not_at_office"));
            QVERIFY(!r.message().isEmpty());
        }
    }

    // Follows one day through check-in, a break and the return, with m_now moved by hand between
    // the steps. At each stage it asks whether desktop activity is to be tracked: not before the
    // check-in, not during the break, and again after it.
    void breaksAndTracking()
    {
        const QString token = signIn(QStringLiteral("BW002"));
        // Posts an empty list of samples: nothing is stored, but the answer still carries the
        // "tracking" flag, so the question can be repeated without changing the day.
        const auto tracking = [&] {
            const Reply r = call("POST", "/activity", token, {{"device_id", "pc-0123456789abcdef"}, {"samples", sj::array()}});
            return r.ok() && sj::flag(r.data(), "tracking");
        };
        QVERIFY(!tracking());
        QVERIFY(checkIn(token).ok());
        QVERIFY(tracking());

        m_now = m_now.addSecs(2 * 3600); // 11:00
        Reply r = call("POST", "/attendance/break/start", token, {{"reason", "  tea "}});
        QVERIFY2(r.ok(), r.raw.constData());
        QVERIFY(sj::flag(r.data(), "on_break"));
        QCOMPARE(sj::text(r.data(), "on_break_since"), QStringLiteral("2026-12-15T11:00:00+05:30"));
        // The break's reason keeps its blanks, unlike the reason of a check-out or an absence,
        // which is trimmed.
        QCOMPARE(sj::text(r.data()["breaks"][0], "reason"), QStringLiteral("  tea "));
        QCOMPARE(call("POST", "/attendance/break/start", token, sj::object()).code(), QStringLiteral("already_on_break"));
        QVERIFY(!tracking());

        m_now = m_now.addSecs(30 * 60); // 11:30
        // The time stands still during the break: 09:00 to 11:00 are 120 minutes, although it is
        // 11:30 by now.
        QCOMPARE(sj::integer(call("GET", "/today", token).data()["attendance"], "worked_minutes"), 120);
        r = call("POST", "/attendance/break/end", token, sj::object());
        // The first try has no network header and is refused, which must leave the break running;
        // the second one ends it.
        QCOMPARE(r.code(), QStringLiteral("not_at_office")); // resuming is checked like check-in
        r = call("POST", "/attendance/break/end", token, sj::object(), {{"X-App-Network", kOffice}});
        QVERIFY2(r.ok(), r.raw.constData());
        QVERIFY(!sj::flag(r.data(), "on_break"));
        QCOMPARE(sj::integer(r.data(), "break_minutes"), 30);
        QVERIFY(tracking());

        m_now = m_now.addSecs(30 * 60); // 12:00
        const JsonValue day = call("GET", "/today", token).data()["attendance"];
        // The 120 minutes before the break and the 30 since 11:30 make 150; the break stays at 30
        // now that it has ended.
        QCOMPARE(sj::integer(day, "worked_minutes"), 150);
        QCOMPARE(sj::integer(day, "break_minutes"), 30);
        QCOMPARE(call("POST", "/attendance/break/end", token, sj::object(), {{"X-App-Network", kOffice}}).code(),
                 QStringLiteral("not_on_break"));
    }

    // Each row checks in at 09:00 and leaves at `outAt`. `result` holds either the day's new
    // status or an error code, and checkOut() tells them apart by the ending "_required". Sunday
    // 20 December shows that a day off asks for no reason however short it is.
    void checkOut_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("outAt"); // checked in at 09:00
        QTest::addColumn<QString>("body");  // JSON
        QTest::addColumn<QString>("result"); // a status, or an error code
        QTest::newRow("full day") << "BW002" << "2026-12-15" << "17:00" << R"({"static_posts":2,"summary":"Posts"})" << "present";
        QTest::newRow("half day, with a reason") << "BW002" << "2026-12-15" << "14:00" << R"({"reason":" Doctor "})" << "half_day";
        QTest::newRow("short day, with a reason") << "BW002" << "2026-12-15" << "11:00" << R"({"reason":"Unwell"})" << "short_day";
        QTest::newRow("early, no reason") << "BW002" << "2026-12-15" << "14:00" << "{}" << "reason_required";
        QTest::newRow("early, blank reason") << "BW002" << "2026-12-15" << "14:00" << R"({"reason":"   "})" << "reason_required";
        // BW004 has to report on the day and BW002 does not. Blanks alone do not count as a
        // report.
        QTest::newRow("report writer, blank report") << "BW004" << "2026-12-15" << "17:00" << R"({"summary":"  ","notes":""})" << "report_required";
        QTest::newRow("report writer, report") << "BW004" << "2026-12-15" << "17:00" << R"({"summary":"Visited dealers","notes":""})" << "present";
        QTest::newRow("Sunday, two hours") << "BW002" << "2026-12-20" << "11:00" << "{}" << "off_day";
    }

    void checkOut()
    {
        QFETCH(QString, login);
        QFETCH(QString, date);
        QFETCH(QString, outAt);
        QFETCH(QString, body);
        QFETCH(QString, result);
        m_now = ist(date, QStringLiteral("09:00"));
        const QString token = signIn(login);
        QVERIFY(checkIn(token).ok());
        m_now = ist(date, outAt);
        // Parsed with exceptions on, since the bodies are literals of this table and a typing
        // error in one should stop the test at once.
        const Reply r = call("POST", "/attendance/check-out", token, JsonValue::parse(body.toStdString()));
        if (result.endsWith(QLatin1String("_required"))) {
            QCOMPARE(r.status, 422);
            QCOMPARE(r.code(), result);
            QVERIFY(!r.message().isEmpty());
            // A refused check-out leaves the day running.
            QCOMPARE(sj::text(call("GET", "/today", token).data()["attendance"], "status"), QStringLiteral("checked_in"));
            return;
        }
        QVERIFY2(r.ok(), r.raw.constData());
        const JsonValue &day = r.data();
        QCOMPARE(sj::text(day, "status"), result);
        QCOMPARE(sj::text(day, "check_out"), QStringLiteral("%1T%2:00+05:30").arg(date, outAt));
        QCOMPARE(sj::text(day, "checkout_source"), QStringLiteral("employee"));
        // The expected minutes are worked out from the row: 17:00 gives 480, 14:00 gives 300 and
        // 11:00 gives 120. There is no break in these days.
        const int worked = static_cast<int>(QTime(9, 0).secsTo(QTime::fromString(outAt, QStringLiteral("HH:mm"))) / 60);
        QCOMPARE(sj::integer(day, "worked_minutes"), worked);
        // On a day off all the time is overtime, so two hours on the Sunday count as 120. On a
        // workday it is what goes past 480 minutes, which is 0 for the full day that ends at
        // 17:00.
        QCOMPARE(sj::integer(day, "overtime_minutes"), result == QLatin1String("off_day") ? worked : std::max(0, worked - 480));
        if (body.contains(QLatin1String("Doctor")))
            QCOMPARE(sj::text(day, "reason"), QStringLiteral("Doctor"));
        // The day has ended, so a second check-out finds nothing running.
        QCOMPARE(call("POST", "/attendance/check-out", token, sj::object()).code(), QStringLiteral("not_checked_in"));
    }

    // Nobody checks out here. The first request after the window has closed finds the day ended at
    // 20:00, the closing time, and not at 21:30, when it was asked for: 09:00 to 20:00 are 660
    // minutes. The source "auto" marks it for an administrator to look at.
    void dayLeftRunningClosesItself()
    {
        const QString token = signIn(QStringLiteral("BW003"));
        QVERIFY(checkIn(token).ok());
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("21:30"));
        const JsonValue day = call("GET", "/today", token).data()["attendance"];
        QCOMPARE(sj::text(day, "checkout_source"), QStringLiteral("auto"));
        QCOMPARE(sj::text(day, "check_out"), QStringLiteral("2026-12-15T20:00:00+05:30"));
        QCOMPARE(sj::text(day, "status"), QStringLiteral("present"));
        QCOMPARE(sj::integer(day, "worked_minutes"), 11 * 60);
    }

    // Walks one person through a day that starts as an absence, goes on as work from home, turns
    // into an office day and ends with work after hours. The kind of an extra session is the
    // service's choice: "wfh" before any check-in, "after_hours" once the day is done.
    void notComingInAndExtraTime()
    {
        const QString token = signIn(QStringLiteral("BW002"));
        // Blanks are trimmed before the reason is checked, so three of them are no reason.
        Reply r = call("POST", "/attendance/absence", token, {{"reason", "   "}});
        QCOMPARE(r.code(), QStringLiteral("reason_required"));
        r = call("POST", "/attendance/absence", token, {{"reason", "  Fever  "}});
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(sj::text(r.data(), "date"), QStringLiteral("2026-12-15")); // the whole today map
        QCOMPARE(sj::text(r.data()["attendance"], "status"), QStringLiteral("absent"));
        QCOMPARE(sj::text(r.data()["attendance"], "reason"), QStringLiteral("Fever"));

        // Work from home before any check-in; check-in waits until it stops.
        r = call("POST", "/extra/start", token, sj::object());
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(sj::text(r.data()["open"], "kind"), QStringLiteral("wfh"));
        // With a session open another one cannot start, and the office check-in is refused too;
        // the session has to be stopped first.
        QVERIFY(!sj::flag(r.data(), "can_start"));
        QCOMPARE(checkIn(token).code(), QStringLiteral("extra_running"));
        m_now = m_now.addSecs(45 * 60);
        // The typed promotions add up: one reel and two of another type are 3 promotions, and with
        // the two plain reels the content is 5.
        r = call("POST", "/extra/stop", token, {{"reels", 2}, {"promo_reels", 1}, {"promo_other", 2}, {"summary", "Cut"}, {"notes", ""}});
        QVERIFY2(r.ok(), r.raw.constData());
        QVERIFY(r.data()["open"].is_null());
        QCOMPARE(r.data()["sessions"].size(), size_t(1));
        const JsonValue &done = r.data()["sessions"][0];
        QCOMPARE(sj::integer(done, "minutes"), 45);
        QCOMPARE(sj::integer(done["counts"], "promotions"), 3);
        QCOMPARE(sj::integer(done, "total_content"), 5);
        QCOMPARE(sj::integer(r.data(), "minutes"), 45);

        // The absent employee comes in after all, then works after hours.
        QVERIFY(checkIn(token).ok());
        // The other way round the rule holds as well: while checked in no extra session can start.
        QCOMPARE(call("POST", "/extra/start", token, sj::object()).code(), QStringLiteral("checked_in"));
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("18:00"));
        QVERIFY(call("POST", "/attendance/check-out", token, sj::object()).ok());
        r = call("POST", "/extra/start", token, sj::object());
        QCOMPARE(sj::text(r.data()["open"], "kind"), QStringLiteral("after_hours"));
    }

    // Uploads, limits, serving and removal of the day's photos. The limit is lowered to 3 first,
    // so that it can be reached with few files, and the clock stays at the check-in until the last
    // step.
    void photos()
    {
        m_service->state().company()["max_files"] = 3;
        const QString token = signIn(QStringLiteral("BW004"));
        // Photos belong to a running day, so an upload before the check-in has nowhere to go.
        QCOMPARE(upload("/work/today/files", token, {kPng}).code(), QStringLiteral("not_checked_in"));
        QVERIFY(checkIn(token).ok());

        Reply r = upload("/work/today/files", token, {kPng, kJpeg});
        QVERIFY2(r.ok(), r.raw.constData());
        const JsonValue files = r.data()["files"];
        QCOMPARE(files.size(), size_t(2));
        const QString pngUrl = sj::text(files[0], "url");
        // The link names the port of this service, so the test can fetch it as a browser would,
        // without a token.
        QVERIFY2(pngUrl.startsWith(QStringLiteral("http://127.0.0.1:%1/uploads/").arg(m_service->port())), qPrintable(pngUrl));
        QVERIFY(pngUrl.endsWith(QLatin1String(".png"))); // named by what it is, not by the file name sent
        const Reply image = finish(m_net.get(QNetworkRequest(QUrl(pngUrl))));
        QCOMPARE(image.status, 200);
        QCOMPARE(image.raw, kPng);
        QCOMPARE(image.contentType, QByteArray("image/png"));

        QCOMPARE(upload("/work/today/files", token, {"not a picture"}).code(), QStringLiteral("not_an_image"));
        // Two photos are there and two more would make four. The whole upload is refused: the
        // count two lines below is still 2, not 3.
        r = upload("/work/today/files", token, {kPng, kPng});
        QCOMPARE(r.code(), QStringLiteral("too_many_files"));
        QCOMPARE(r.message(), QStringLiteral("You can attach up to 3 photos a day."));
        QCOMPARE(call("GET", "/today", token).data()["attendance"]["files"].size(), size_t(2));

        const QString id = QString::number(sj::integer(files[0], "id"));
        r = call("DELETE", "/work/files/" + id, token);
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(r.data()["files"].size(), size_t(1));
        // Removing a photo takes the served file away too, not just its entry in the day.
        QCOMPARE(finish(m_net.get(QNetworkRequest(QUrl(pngUrl)))).status, 404);
        QCOMPARE(call("DELETE", "/work/files/" + id, token).code(), QStringLiteral("not_found"));

        // A photo of the report is enough to check out.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("17:00"));
        // The texts are blank, which would be "report_required" for BW004; the photo left from the
        // first upload makes up for them.
        r = call("POST", "/attendance/check-out", token, {{"summary", ""}, {"notes", ""}});
        QVERIFY2(r.ok(), r.raw.constData());
    }

    // Runs the client's writes one after another and asks of each that "data" is an object, also
    // where there is nothing to tell. The client reads fields from it without asking first, so a
    // null or a list would reach it as a wrong type.
    void everyWriteAnswersAnObject()
    {
        const QString vikram = signIn(QStringLiteral("BW002"));
        const QString meera = signIn(QStringLiteral("BW003"));
        const QString sana = signIn(QStringLiteral("BW005"), QStringLiteral("temp1234"));
        const QString notification = QString::number(
            sj::integer(call("GET", "/notifications", vikram).data()["items"][0], "id"));
        // One write to send. The token is part of the step because three people take turns, each
        // with requests that fit the state of their day.
        struct Step {
            const char *method;
            QString path;
            QString token;
            JsonValue body;
        };
        // The order matters, since each step needs what the ones before it did: the break comes
        // after the check-in, the extra session after the check-out, and the withdrawal of the
        // deletion after the request for it. The sign-out stands last for its person, because the
        // token is dead after it.
        const QList<Step> steps = {
            {"PUT", "/me", vikram, {{"push_enabled", false}}},
            {"POST", "/me/fcm-token", vikram, {{"token", "push-token"}, {"platform", "android"}}},
            {"POST", "/attendance/check-in", vikram, sj::object()},
            {"PUT", "/work/today", vikram, {{"static_posts", 1}, {"summary", " a "}, {"notes", ""}}},
            {"POST", "/attendance/break/start", vikram, {{"reason", ""}}},
            {"POST", "/attendance/break/end", vikram, sj::object()},
            {"POST", "/activity", vikram, {{"device_id", "pc-1"}, {"samples", {{{"minute", "2026-12-15 09:00"}, {"tracked", 60}, {"input", 3}, {"keyboard", 1}, {"mouse", 2}}}}}},
            {"POST", "/attendance/check-out", vikram, {{"reason", "Leaving early"}}},
            {"POST", "/extra/start", vikram, sj::object()},
            {"PUT", "/extra/work", vikram, {{"reels", 1}, {"summary", ""}, {"notes", ""}}},
            {"POST", "/extra/stop", vikram, {{"reels", 1}, {"summary", ""}, {"notes", ""}}},
            {"POST", "/attendance/absence", meera, {{"reason", "Fever"}}},
            {"POST", "/leaves", meera, {{"from_date", "2026-12-28"}, {"to_date", "2026-12-29"}, {"leave_type", "sick"}, {"reason", "Surgery"}}},
            {"POST", "/corrections", meera, {{"work_date", "2026-12-14"}, {"check_in", nullptr}, {"check_out", "17:20"}, {"reason", "Forgot"}}},
            {"POST", "/me/deletion", meera, {{"password", "demo1234"}, {"reason", " Moving away "}}},
            {"DELETE", "/me/deletion", meera, nullptr},
            {"POST", "/notifications/" + notification + "/read", vikram, sj::object()},
            {"POST", "/notifications/read-all", vikram, sj::object()},
            {"POST", "/auth/change-password", sana, {{"current_password", "temp1234"}, {"new_password", "my-own-pass"}}},
            {"POST", "/auth/logout", sana, {{"fcm_token", nullptr}}},
        };
        for (const Step &step : steps) {
            // Every step carries the office router. The check-in and the end of the break need it;
            // the others do not look at it here.
            const Reply r = call(step.method, step.path, step.token, step.body, {{"X-App-Network", kOffice}});
            const QByteArray what = QByteArray(step.method) + ' ' + step.path.toUtf8() + ": " + r.raw;
            QVERIFY2(r.ok(), what.constData());
            QVERIFY2(r.data().is_object(), what.constData());
        }
        // The leave just asked for can be cancelled once.
        const QString leave = QString::number(sj::integer(call("GET", "/leaves", meera).data()[0], "id"));
        // The newest leave stands first in the list, so row 0 is the one filed in the steps. A
        // cancelled leave disappears from the list, and cancelling it again answers "not_pending"
        // and not "not_found".
        const Reply cancel = call("DELETE", "/leaves/" + leave, meera);
        QVERIFY(cancel.ok() && cancel.data().is_object());
        QCOMPARE(call("DELETE", "/leaves/" + leave, meera).code(), QStringLiteral("not_pending"));
        const Reply left = call("GET", "/leaves", meera);
        for (const JsonValue &row : left.data())
            QVERIFY(QString::number(sj::integer(row, "id")) != leave);
        // The new password replaced the temporary one.
        QVERIFY(signIn(QStringLiteral("BW005"), QStringLiteral("temp1234")).isEmpty());
        // Both sides are checked: the temporary password has stopped working and the new one
        // works.
        QVERIFY(!signIn(QStringLiteral("BW005"), QStringLiteral("my-own-pass")).isEmpty());
    }

    // Asks for the deletion of one's own account, withdraws it, and switches the push setting both
    // ways. The request needs the password again, and a wrong one must leave no request behind.
    void deletionRequestAndPushSetting()
    {
        const QString token = signIn(QStringLiteral("BW003"));
        JsonValue status = call("GET", "/me/deletion", token).data();
        QVERIFY(status["request"].is_null());
        QCOMPARE(sj::integer(status, "days"), 30);
        QVERIFY(status["removed"].is_array() && !status["removed"].empty());
        QVERIFY(status["kept"].is_array() && !status["kept"].empty());

        Reply r = call("POST", "/me/deletion", token, {{"password", "wrong"}, {"reason", ""}});
        QCOMPARE(r.code(), QStringLiteral("wrong_password"));
        QCOMPARE(r.message(), QStringLiteral("Your password is not right."));
        QVERIFY(call("GET", "/me/deletion", token).data()["request"].is_null());

        QVERIFY(call("POST", "/me/deletion", token, {{"password", "demo1234"}, {"reason", " Moving away "}}).ok());
        const JsonValue request = call("GET", "/me/deletion", token).data()["request"];
        QCOMPARE(sj::text(request, "requested_at").left(10), QStringLiteral("2026-12-15"));
        // Thirty days after 15 December 2026 is 14 January 2027. Here the date is written out for
        // people; the administrators' list in adminDeletionRequests() gives the same day as
        // 2027-01-14.
        QCOMPARE(sj::text(request, "due_by"), QStringLiteral("14 January 2027"));
        QVERIFY(call("DELETE", "/me/deletion", token).ok());
        QVERIFY(call("GET", "/me/deletion", token).data()["request"].is_null());

        // The answer is the user record the client keeps.
        for (const bool on : {true, false}) {
            r = call("PUT", "/me", token, {{"push_enabled", on}});
            QVERIFY2(r.ok(), r.raw.constData());
            QCOMPARE(r.data()["push_enabled"], JsonValue(on));
            QCOMPARE(sj::text(r.data(), "employee_code"), QStringLiteral("BW003"));
            QVERIFY(!r.data().contains("password"));
        }
        // The text "yes" is not taken for true: the switch accepts a JSON boolean only.
        QCOMPARE(call("PUT", "/me", token, {{"push_enabled", "yes"}}).code(), QStringLiteral("invalid_input"));
    }

    // The target form's endpoints: only administrators; a new target tells everyone it reaches,
    // an edit only when asked; a removed one is gone.
    void adminTargets()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString vikram = signIn(QStringLiteral("BW002"));
        const QString rahul = signIn(QStringLiteral("BW004"));
        // Collects the ids of the targets a person was told about, newest first. The lists taken
        // before the first change hold the demo's own alerts, so later checks compare against them
        // and not against an empty list.
        const auto targetNotes = [&](const QString &token) {
            QList<long long> ids;
            const Reply listed = call("GET", "/notifications?limit=50", token);
            for (const JsonValue &n : listed.data()["items"])
                if (sj::text(n, "type") == QLatin1String("target"))
                    ids.append(sj::integer(n["data"], "target_id"));
            return ids;
        };
        const QList<long long> vikramBefore = targetNotes(vikram);
        const QList<long long> rahulBefore = targetNotes(rahul);

        // The lists the form offers.
        const JsonValue org = call("GET", "/admin/org", admin).data();
        const JsonValue team = call("GET", "/admin/employees", admin).data();
        QCOMPARE(team["departments"], JsonValue({"Marketing", "Operations", "Design", "Video", "Sales", "Accounts"}));
        QCOMPARE(team["people"].size(), std::size_t(Demo::kDefaultPeople));
        QVERIFY(!team["people"][1].contains("password"));
        QCOMPARE(team["people"][1]["designation"], JsonValue("Content Designer"));
        // Every person carries every key of an employee record, today's status included.
        for (const JsonValue &person : team["people"])
            for (const char *key : {"id", "name", "email", "phone", "employee_code", "department", "designation", "role",
                                    "work_mode", "idle_minutes", "joined_on", "is_active", "today_status"})
                QVERIFY2(person.contains(key), key);
        // Each list's head counts are the people who have it.
        const auto having = [&team](const char *key, const JsonValue &name) {
            // Counts the people whose record has this name under `key`. The comparison gives true
            // or false, added as 1 or 0, and the result is wrapped as JSON so it can be compared
            // with the list's own count.
            long long n = 0;
            for (const JsonValue &p : team["people"])
                n += p.value(key, JsonValue()) == name;
            return JsonValue(n);
        };
        QCOMPARE(org["departments"][0]["name"], JsonValue("Marketing"));
        QCOMPARE(org["designations"][1]["name"], JsonValue("Content Designer"));
        for (const auto &[list, key] : {std::pair{"departments", "department"}, std::pair{"designations", "designation"}}) {
            QVERIFY(org[list].size() >= 3);
            for (const JsonValue &entry : org[list])
                QCOMPARE(entry["people"], having(key, entry["name"]));
        }
        QVERIFY(sj::integer(org["departments"][0], "people") > 2);

        // Only administrators.
        const JsonValue work = {{"kind", "work"}, {"title", " Post 5 reels "}, {"details", ""}, {"period", "week"},
                                {"date", "2026-12-17"}, {"start_date", "2026-12-15"}, {"end_date", "2026-12-15"},
                                {"audience", "people"}, {"values", {"2"}}};
        // All five routes are refused for an employee before anything else is looked at: target 1
        // in the paths does exist, and the body sent with the writes would be accepted from an
        // administrator.
        for (const auto &[method, path] : {std::pair{"GET", "/admin/org"}, std::pair{"GET", "/admin/employees"},
                                           std::pair{"POST", "/admin/targets"}, std::pair{"PUT", "/admin/targets/1"},
                                           std::pair{"DELETE", "/admin/targets/1"}})
            QCOMPARE(call(method, path, vikram, QByteArray(method) == "GET" ? JsonValue() : work).status, 403);

        // A new target for one person: stored with the week it falls in, that person told.
        const Reply made = call("POST", "/admin/targets", admin, work);
        QVERIFY2(made.ok(), qPrintable(made.message()));
        const JsonValue t = made.data()["target"];
        const long long id = sj::integer(t, "id");
        QCOMPARE(t["title"], JsonValue("Post 5 reels"));
        // The period is a week, so the start and end dates that were sent are set aside and the
        // week of 17 December counts: Monday the 14th to Sunday the 20th.
        QCOMPARE(t["start_date"], JsonValue("2026-12-14"));
        QCOMPARE(t["end_date"], JsonValue("2026-12-20"));
        // The person was sent as the text "2" and is stored as a number, which later comparisons
        // with user ids depend on.
        QCOMPARE(t["audience_values"], JsonValue({2}));
        // The new alert stands in front of the old ones for the person addressed; the other
        // person's list has not changed.
        QCOMPARE(targetNotes(vikram), QList<long long>{id} + vikramBefore);
        QCOMPARE(targetNotes(rahul), rahulBefore);

        // Edited to a reach target for Operations: not told without notify, told with it.
        JsonValue reach = {{"kind", "reach"}, {"platform", "Instagram"}, {"current_reach", 0}, {"target_reach", 5000},
                           {"period", "custom"}, {"date", "2026-12-15"}, {"start_date", "2026-12-15"},
                           {"end_date", "2026-12-31"}, {"audience", "departments"}, {"values", {"Operations"}},
                           {"notify", false}};
        const QString path = QStringLiteral("/admin/targets/%1").arg(id);
        QVERIFY(call("PUT", path, admin, reach).ok());
        QCOMPARE(targetNotes(rahul), rahulBefore);
        // Sent again with the same fields and only the flag turned on. An edit tells the audience
        // it has now: the person in Operations gets an alert, and the one addressed before the
        // edit gets no second one.
        reach["notify"] = true;
        const Reply edited = call("PUT", path, admin, reach);
        QVERIFY(edited.ok());
        QCOMPARE(edited.data()["target"]["id"], JsonValue(id));
        QCOMPARE(edited.data()["target"]["target_reach"], JsonValue(5000));
        QCOMPARE(targetNotes(rahul), QList<long long>{id} + rahulBefore);
        QCOMPARE(targetNotes(vikram), QList<long long>{id} + vikramBefore);

        // The checks the form makes are also the service's.
        JsonValue bad = reach;
        // Each of the three bad bodies starts from a fresh copy of the good one and breaks one
        // rule, so a 422 can come from that rule alone: a reach of 0, an audience of nobody, an
        // end before the start.
        bad["target_reach"] = 0;
        QCOMPARE(call("PUT", path, admin, bad).status, 422);
        bad = reach;
        bad["values"] = JsonValue::array();
        QCOMPARE(call("PUT", path, admin, bad).status, 422);
        bad = reach;
        bad["end_date"] = "2026-12-14";
        QCOMPARE(call("POST", "/admin/targets", admin, bad).status, 422);
        QCOMPARE(call("PUT", "/admin/targets/0", admin, reach).status, 404);

        // Removed: gone from the list, a second removal finds nothing.
        QVERIFY(call("DELETE", path, admin).ok());
        // The reply is kept in a variable while its list is walked, because data() points into it.
        const Reply left = call("GET", "/targets", admin);
        QVERIFY(!left.data()["targets"].empty());
        for (const JsonValue &listed : left.data()["targets"])
            QVERIFY(sj::integer(listed, "id") != id);
        QCOMPARE(call("DELETE", path, admin).code(), QStringLiteral("not_found"));
    }

    // Reads the same list in three cuts, 100, 1 and 30 at a time, and checks the pages against the
    // long one by id. `before` takes the id of the last entry seen and answers what is older, so
    // an alert that arrives in between does not shift the pages.
    void notificationsPageAndCount()
    {
        const QString token = signIn(QStringLiteral("BW002"));
        const JsonValue all = call("GET", "/notifications?limit=100", token).data();
        const int unread = static_cast<int>(sj::integer(all, "unread"));
        QCOMPARE(sj::integer(call("GET", "/notifications/unread-count", token).data(), "unread"), unread);
        QVERIFY(all["items"].size() >= 3);
        // Pages follow one another through `before`.
        const JsonValue first = call("GET", "/notifications?limit=1", token).data()["items"];
        QCOMPARE(first.size(), size_t(1));
        const QString before = QString::number(sj::integer(first[0], "id"));
        const JsonValue second = call("GET", "/notifications?limit=1&before=" + before, token).data()["items"];
        QCOMPARE(second[0]["id"], all["items"][1]["id"]);
        // Enough for more than one page of the list, the next page older than the first.
        const JsonValue page1 = call("GET", "/notifications?limit=30", token).data()["items"];
        QCOMPARE(page1.size(), size_t(30));
        const QString last = QString::number(sj::integer(page1[29], "id"));
        const JsonValue page2 = call("GET", "/notifications?limit=30&before=" + last, token).data()["items"];
        QVERIFY(!page2.empty());
        // The second page of 30 has to begin with the entry at index 30 of the long list: none
        // repeated and none left out.
        QCOMPARE(page2[0]["id"], all["items"][30]["id"]);
        // The target alert names a target that exists.
        QSet<qint64> targets;
        const JsonValue shown = call("GET", "/targets", token).data();
        for (const JsonValue &t : shown["targets"])
            targets.insert(sj::integer(t, "id"));
        bool targetLinked = false;
        for (const JsonValue &item : all["items"])
            if (sj::text(item, "type") == QLatin1String("target"))
                targetLinked = targetLinked || targets.contains(sj::integer(item["data"], "target_id"));
        QVERIFY(targetLinked);
        // Reading an unread one lowers the count it answers.
        for (const JsonValue &item : all["items"]) {
            if (sj::flag(item, "read"))
                continue;
            const Reply r = call("POST", "/notifications/" + QString::number(sj::integer(item, "id")) + "/read", token, sj::object());
            QCOMPARE(sj::integer(r.data(), "unread"), unread - 1);
            break;
        }
        // Someone else's notification is not found.
        const QString admin = signIn(QStringLiteral("BW001"));
        // An id that belongs to someone else is answered as if it did not exist, administrator or
        // not.
        QCOMPARE(call("POST", "/notifications/" + before + "/read", admin, sj::object()).code(), QStringLiteral("not_found"));
    }

    // Writes a day, a report text and a photo, restarts the service on the same file and reads
    // them back with the old token. Between the two it looks into the file itself for what must
    // not be there in plain text.
    void stateSurvivesRestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("state.json"));
        start(file);
        const QString token = signIn(QStringLiteral("BW004"));
        QVERIFY(checkIn(token).ok());
        QVERIFY(call("PUT", "/work/today", token, {{"summary", "Visited dealers"}, {"notes", ""}}).ok());
        QVERIFY(upload("/work/today/files", token, {kJpeg}).ok());

        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The service still runs while the file is read, so a save must have been completed by the
        // time the replies above were in.
        const QByteArray text = saved.readAll();
        QVERIFY(text.startsWith(DataFile::header()));
        QVERIFY(DataFile::parse(text).is_object());
        QVERIFY(!text.contains(token.toLatin1()));     // only a hash of the token
        QVERIFY(!text.contains(QByteArray("demo1234"))); // only hashes of passwords
        // Written whole through a temporary that is renamed: nothing else is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("state.json")});

        m_now = m_now.addSecs(600);
        // The same token is used after the restart, so the sign-ins are part of what the file
        // keeps.
        start(file); // a restart on another port
        const JsonValue day = call("GET", "/today", token).data()["attendance"];
        QCOMPARE(sj::text(day, "status"), QStringLiteral("checked_in"));
        QCOMPARE(sj::text(day, "summary"), QStringLiteral("Visited dealers"));
        QCOMPARE(day["files"].size(), size_t(1));
        // The port is another one now. The link has to be built when the day is read, since a
        // stored one would still point at the old port.
        const Reply photo = finish(m_net.get(QNetworkRequest(QUrl(sj::text(day["files"][0], "url")))));
        QCOMPARE(photo.raw, kJpeg);
    }

#ifdef Q_OS_UNIX
    // A save runs beside the service: replies go on while it writes, and a save stopped part
    // way leaves the last whole file; the next one writes what changed.
    void saveRunsBesideTheReplies()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("state.json"));
        start(file);
        const QString token = signIn(QStringLiteral("BW002"));
        // Enough to write that the save is still running when it is looked at.
        JsonValue &notes = m_service->state().list("notifications");
        for (int i = 0; i < 40000; ++i)
            notes.push_back({{"id", 900000 + i}, {"user_id", 3}, {"type", "bulk"}, {"title", std::string(400, 'x')}});
        // While a save runs its temporary is a hidden file named .state.json.saving- followed by
        // the number of the process that writes it. The lambda answers that number, or 0 when no
        // such file exists, so it serves as a test as well as a target for the signals.
        const auto saving = [&dir] {
            const QStringList found = QDir(dir.path()).entryList({QStringLiteral(".state.json.saving-*")},
                                                                 QDir::Files | QDir::Hidden);
            return found.isEmpty() ? 0 : found.first().section(QLatin1Char('-'), -1).toInt();
        };
        // Any stored change sets off a save; the phone number is one that can be looked for in the
        // file afterwards.
        QVERIFY(call("PUT", "/me", token, {{"phone", "+91 90000 00001"}}).ok());
        int child = 0;
        QElapsedTimer waited;
        waited.start();
        // Turns the event loop in small steps, so that the service can start its save, and looks
        // for the temporary after each. The ten seconds are a limit for the case that no save ever
        // shows.
        while (!(child = saving()) && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(300);
        }
        QVERIFY2(child > 0, "no save was seen running");
        // The writer is stopped, so the save cannot finish while the two requests are timed. If
        // the service waited for it, the replies would not come.
        QCOMPARE(::kill(child, SIGSTOP), 0);
        QElapsedTimer replied;
        replied.start();
        QVERIFY(call("GET", "/me", token).ok());
        // This second change comes while a save is under way, so it has to wait for the next one;
        // that is what the end of the test checks.
        QVERIFY(call("PUT", "/me", token, {{"phone", "+91 90000 00002"}}).ok());
        QVERIFY2(replied.elapsed() < 2000, qPrintable(QString::number(replied.elapsed())));

        // SIGKILL also ends a stopped process, and leaves it no chance to rename its temporary
        // over the data file.
        QCOMPARE(::kill(child, SIGKILL), 0);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray text = kept.readAll();
        QVERIFY(DataFile::parse(text).is_object());
        // The text is the beginning both phone numbers share, so one look covers the two changes.
        QVERIFY(!text.contains("+91 90000 0000")); // neither change was in the file yet

        // The change waiting behind the killed save is written by the next.
        const auto written = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("+91 90000 00002");
        };
        // Waits for the second number in the file and for the temporary to be gone, so that no
        // writer is still at work in the folder when it is removed.
        QTRY_VERIFY_WITH_TIMEOUT(written() && !saving(), 20000);
        QFile now(file);
        QVERIFY(now.open(QIODevice::ReadOnly));
        const QByteArray after = now.readAll();
        QVERIFY(DataFile::parse(after).is_object());
    }
#endif

    // A data file that cannot be read must stop the start and stay as it is, byte for byte. Making
    // a fresh demo in its place would wipe out whatever a person could still rescue from it. The
    // error has to name the file.
    void unreadableDataFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("state.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"company\": [");
        f.close();
        StandinConfig config;
        config.dataFile = file;
        StandinService service(config);
        QString error;
        QVERIFY(!service.loadOrCreate(&error));
        QVERIFY(error.contains(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"company\": ["));
    }

    // The file's encoding keeps every value and the order of keys (replies list fields in the
    // order they were stored).
    void dataFileKeepsTheDocument()
    {
        // One value of each kind the format has to carry: keys out of alphabetical order, a
        // negative number, one beyond signed 32 bits, fractions, text beyond ASCII with escapes,
        // null, and empty and nested containers.
        const JsonValue doc = parsed("{\"z\": 1, \"a\": -3, \"big\": 3000000000, \"half\": 1.5, \"tenth\": 0.1,"
                                     " \"name\": \"\\u0928\\u092e\\u0938\\u094d\\u0924\\u0947 \\\"q\\\"\\n\", \"empty\": \"\","
                                     " \"none\": null, \"yes\": true, \"nested\": [[], {}, [{\"m\": 2, \"b\": [1.25e-7]}]]}");
        QVERIFY(doc.is_object());
        std::ostringstream out;
        DataFile::write(doc, out);
        const QByteArray bytes = QByteArray::fromStdString(out.str());
        QVERIFY(bytes.startsWith(DataFile::header()));
        const JsonValue back = DataFile::parse(bytes);
        // Compared as text and not as values, because the dump also shows the order of the keys
        // and whether 1.5 and 1.25e-7 came back digit for digit.
        QCOMPARE(QString::fromStdString(back.dump()), QString::fromStdString(doc.dump()));
    }

    // Files of every form this program wrote load; anything else is refused and left as it was.
    void dataFileForms_data()
    {
        // `form` names a way to build the bytes in dataFileForms(), and `loads` tells whether a
        // service may start from them. Three forms are accepted, and the five others are each
        // spoilt in one way.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("loads");
        QTest::newRow("current") << "current" << true;
        QTest::newRow("compact text") << "compact" << true;
        QTest::newRow("indented text") << "indented" << true;
        QTest::newRow("a later version") << "later" << false;
        QTest::newRow("binary cut short") << "cut" << false;
        QTest::newRow("header alone") << "header" << false;
        QTest::newRow("header without its line end") << "open header" << false;
        QTest::newRow("text cut short") << "cut text" << false;
    }

    void dataFileForms()
    {
        QFETCH(QString, form);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("state.json"));
        JsonValue doc = m_service->state().document();
        // The document is taken first and the service let go afterwards; the test goes on with two
        // services of its own making on a file in a temporary folder.
        m_service.reset();
        // The phone number marks this document. A service that quietly made a new demo in place of
        // loading the file would come up without it.
        doc["users"][1]["phone"] = "+91 90000 12345";
        std::ostringstream binary;
        DataFile::write(doc, binary);
        const QByteArray current = QByteArray::fromStdString(binary.str());
        const QByteArray compact = QByteArray::fromStdString(doc.dump());
        QByteArray bytes;
        // "later" keeps a good body behind a header of the next version, so it is the version
        // alone that is refused. "open header" lacks the last byte of the header, and the final
        // branch cuts the closing brace from the compact text.
        if (form == QLatin1String("current"))
            bytes = current;
        else if (form == QLatin1String("compact"))
            bytes = compact;
        else if (form == QLatin1String("indented"))
            bytes = QByteArray::fromStdString(doc.dump(2)) + '\n';
        else if (form == QLatin1String("later"))
            bytes = DataFile::header(DataFile::kVersion + 1) + current.mid(DataFile::header().size());
        else if (form == QLatin1String("cut"))
            bytes = current.left(current.size() / 2);
        else if (form == QLatin1String("header"))
            bytes = DataFile::header();
        else if (form == QLatin1String("open header"))
            bytes = DataFile::header().chopped(1);
        else
            bytes = compact.left(compact.size() - 1);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        StandinConfig config;
        config.dataFile = file;
        config.clock = [this] { return m_now; };
        StandinService service(config);
        QString error;
        QCOMPARE(service.loadOrCreate(&error), loads);
        if (loads) {
            const JsonValue *user = service.state().user(2);
            // The user with the id 2 is entry 1 of the list, the one whose phone number was
            // changed above.
            QVERIFY(user);
            QCOMPARE(sj::text(*user, "phone"), QStringLiteral("+91 90000 12345"));
            QCOMPARE(size_t(service.state().dayCount()), doc["days"].size());
            // The document is whole again although the service keeps the days apart from the rest
            // of it.
            QVERIFY(service.state().document() == doc);
            return;
        }
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A refused file is read again and compared with what was written, to show that the failed
        // start did not touch it.
        QCOMPARE(f.readAll(), bytes);
    }

    // Checks the order and the edges of the two calendar views: weeks keyed by their Monday, days
    // falling from the newest, and a month that has one entry for each of its days.
    void historyAndMonth()
    {
        const QString token = signIn(QStringLiteral("BW002"));
        const JsonValue weeks = call("GET", "/work/history?group=week&from=2026-11-01&to=2026-12-15", token).data();
        QVERIFY(!weeks["buckets"].empty());
        // Starts above any date of the list, since "9999" sorts after "2026-...". ISO dates
        // compare as text in the order of the days, so each key only has to be smaller than the
        // one before.
        QString previous = QStringLiteral("9999");
        for (const JsonValue &b : weeks["buckets"]) { // Monday keys, newest first
            const QDate key = QDate::fromString(sj::text(b, "key"), Qt::ISODate);
            QCOMPARE(key.dayOfWeek(), 1);
            QVERIFY(sj::text(b, "key") < previous);
            previous = sj::text(b, "key");
        }
        previous = QStringLiteral("9999");
        for (const JsonValue &d : weeks["days"]) {
            QVERIFY(sj::text(d, "work_date") < previous);
            previous = sj::text(d, "work_date");
        }
        QCOMPARE(call("GET", "/work/history?group=day&from=2026-12-15&to=2026-12-01", token).status, 422);

        const JsonValue month = call("GET", "/work/month?month=2026-12", token).data();
        QCOMPARE(month["days"].size(), size_t(31));
        QCOMPARE(sj::text(month["days"][0], "date"), QStringLiteral("2026-12-01"));
        // Index 5 is the sixth day of the month, since the list starts at the 1st with no gaps.
        QCOMPARE(sj::text(month["days"][5], "day_type"), QStringLiteral("weekly_off")); // 6 December, a Sunday
        QCOMPARE(call("GET", "/work/month?month=2026-13", token).status, 422);
    }

    // `shown` lists the id and the state of each target, in the order of the reply. The three
    // people differ in what reaches them: an administrator sees all eight, the others what is
    // addressed to everyone, to their department or designation, or to them by name.
    void targetsByAudience_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("shown");
        QTest::newRow("admin: all of them") << "BW001"
            << "1 active, 2 active, 3 active, 4 ended, 5 upcoming, 6 active, 7 ended, 8 upcoming";
        QTest::newRow("department and designation reach her") << "BW003"
            << "1 active, 2 active, 3 active, 4 ended, 6 active, 7 ended, 8 upcoming";
        QTest::newRow("only the people target names him") << "BW004"
            << "1 active, 3 active, 4 ended, 5 upcoming, 6 active, 8 upcoming";
    }

    void targetsByAudience()
    {
        QFETCH(QString, login);
        QFETCH(QString, shown);
        const JsonValue data = call("GET", "/targets", signIn(login)).data();
        QCOMPARE(data["platforms"].size(), size_t(4));
        QStringList listed;
        for (const JsonValue &t : data["targets"]) {
            listed << QStringLiteral("%1 %2").arg(sj::integer(t, "id")).arg(sj::text(t, "state"));
            // Every key has to be present on a target of either kind, also where it has no meaning
            // for that kind, since the client reads them all.
            for (const char *key : {"id", "kind", "state", "days_left", "start_date", "end_date", "period", "period_label",
                                    "title", "details", "platform", "current_reach", "target_reach", "progress", "audience",
                                    "audience_values", "audience_label"})
                QVERIFY2(t.contains(key), key);
        }
        QCOMPARE(listed.join(QStringLiteral(", ")), shown);
        // The one ending today has its last day; the ended reach target was reached.
        for (const JsonValue &t : data["targets"]) {
            // Target 6 ends today. The last day itself counts, so one day is left and not none.
            if (sj::integer(t, "id") == 6)
                QCOMPARE(sj::integer(t, "days_left"), 1);
            if (sj::integer(t, "id") == 4)
                QVERIFY(sj::number(t, "current_reach") >= sj::number(t, "target_reach"));
        }
    }

    // The ranking and one's own figures share the shape of a row. The test checks that shape for
    // each period, then turns the ranking off for employees and checks who can still read what.
    void leaderboardAndOwnPerformance()
    {
        const QString token = signIn(QStringLiteral("BW002"));
        // Answers the first key that is not there, or an empty text when the row is whole.
        // Comparing the answer with QString() makes a failure name the key.
        const auto hasRowKeys = [](const JsonValue &row) {
            for (const char *key : {"user_id", "name", "rank", "score", "tier", "badges", "work_mode", "work_score", "hours_score",
                                    "attendance_score", "extra_score", "punctuality_score", "total_content", "counts", "points",
                                    "days_reported", "days_attended", "working_days", "days_present", "days_half", "days_absent",
                                    "days_on_time", "days_off_worked", "worked_minutes", "overtime_minutes"})
                if (!row.contains(key))
                    return QString::fromLatin1(key);
            for (const char *key : {"promotions", "promo_static_posts", "promo_reels", "promo_carousel_posts"})
                if (!row["counts"].contains(key))
                    return QString::fromLatin1(key);
            return QString();
        };
        for (const char *period : {"week", "month", "quarter", "year"}) {
            const Reply board = call("GET", QStringLiteral("/leaderboard?period=") + QLatin1String(period), token);
            QVERIFY2(board.ok(), period);
            QVERIFY(!board.data()["rows"].empty());
            for (const JsonValue &row : board.data()["rows"])
                QCOMPARE(hasRowKeys(row), QString());
            QVERIFY(!sj::text(board.data()["range"], "label").isEmpty());
            QVERIFY(board.data()["weights"].is_object());
        }
        // A day is no period of the ranking, so it is refused and not read as a default.
        QCOMPARE(call("GET", "/leaderboard?period=day", token).status, 422);

        const JsonValue own = call("GET", "/performance/me?period=month", token).data();
        QCOMPARE(hasRowKeys(own["me"]), QString());
        QCOMPARE(sj::integer(own["me"], "user_id"), 2);
        QVERIFY(own["team_size"].get<int>() > 0);
        QVERIFY(own["rules"]["weights"].is_object() && own["rules"]["points"].is_object());
        QVERIFY(own["history"].is_array());

        // The company turns the ranking off: employees get "hidden", administrators still see it.
        m_service->state().company()["leaderboard_visible"] = false;
        const Reply hidden = call("GET", "/leaderboard?period=month", token);
        QCOMPARE(hidden.status, 403);
        QCOMPARE(hidden.code(), QStringLiteral("hidden"));
        QVERIFY(call("GET", "/leaderboard?period=month", signIn(QStringLiteral("BW001"))).ok());
        QVERIFY(call("GET", "/performance/me?period=month", token).ok());
    }

    // Minutes an employee's computer uploads become stretches on the administrators' views:
    // short pauses count as active, a pause as long as the idle limit is an idle spell, and
    // the stretches run from the check-in to now without gaps.
    void adminActivity()
    {
        const Reply login = call("POST", "/auth/login", {}, {{"email", "BW002"}, {"password", "demo1234"}, {"device", "windows"}});
        QVERIFY2(login.ok(), login.raw.constData());
        const QString employee = sj::text(login.data(), "token");
        const int id = int(sj::integer(login.data()["user"], "id"));
        QVERIFY(checkIn(employee).ok()); // 09:00
        JsonValue samples = sj::array();
        // Twenty minutes of samples, 09:00 to 09:19. Minutes 10 to 15 have no input, six in a row;
        // minutes 17 and 18 are quiet too, but two are fewer than the idle limit of 5, so they
        // stay part of the active stretch.
        for (int m = 0; m < 20; ++m) {
            // Input in 09:00-09:09, none in 09:10-09:15 (six minutes), input at 09:16 and 09:19.
            const int input = m < 10 ? 20 : m == 16 ? 30 : m == 19 ? 10 : 0;
            // The minute is padded to two digits, "09:07" and not "09:7". Keyboard and mouse
            // together give the input again, also for odd numbers, because the mouse takes the
            // rest of the halving.
            samples.push_back({{"minute", sj::str(QStringLiteral("2026-12-15 09:%1").arg(m, 2, 10, QLatin1Char('0')))},
                               {"tracked", 60}, {"input", input}, {"keyboard", input / 2}, {"mouse", input - input / 2}});
        }
        // Moved past the last sample before the upload, since samples of minutes still to come
        // would be another case.
        m_now = m_now.addSecs(20 * 60); // 09:20
        QVERIFY(call("POST", "/activity", employee, {{"device_id", "pc-0123456789abcdef"}, {"device_name", "VIKRAM-PC"}, {"samples", samples}}).ok());

        // Administrators only.
        QCOMPARE(call("GET", "/admin/activity?date=2026-12-15", employee).status, 403);
        QCOMPARE(call("GET", QStringLiteral("/admin/activity/%1?date=2026-12-15").arg(id), employee).status, 403);
        const QString admin = signIn(QStringLiteral("BW001"));
        QCOMPARE(call("GET", "/admin/activity?date=15-12-2026", admin).status, 422);

        const JsonValue expected = parsed(R"([{"state":"active","minutes":10,"from":"09:00","to":"09:10"},
            {"state":"idle","minutes":6,"from":"09:10","to":"09:16"},
            {"state":"active","minutes":4,"from":"09:16","to":"09:20"}])");
        Reply r = call("GET", "/admin/activity?date=2026-12-15", admin);
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(r.data()["enabled"], JsonValue(true));
        QVERIFY(sj::integer(r.data()["summary"], "working_now") >= 1);
        QVERIFY(sj::integer(r.data()["summary"], "active_now") >= 1);
        JsonValue person;
        for (const JsonValue &p : r.data()["people"])
            if (sj::integer(p, "user_id") == id)
                person = p;
        QCOMPARE(person["segments"], expected);
        QCOMPARE(person["totals"], parsed(R"({"active_minutes":14,"idle_minutes":6})"));
        // The last input was in the minute 09:19 and it is 09:20, which makes one quiet minute:
        // still active.
        QCOMPARE(person["now"], parsed(R"({"state":"active","quiet_minutes":1})"));
        QCOMPARE(sj::text(person, "status"), QStringLiteral("checked_in"));

        r = call("GET", QStringLiteral("/admin/activity/%1?date=2026-12-15").arg(id), admin);
        QVERIFY2(r.ok(), r.raw.constData());
        const JsonValue &day = r.data();
        QCOMPARE(day["segments"], expected);
        // 14 of 20 minutes are active, which is 70 percent. The input adds up to 10 times 20, plus
        // 30 and 10, so 240 of 1200 tracked seconds, which is 20 percent.
        QCOMPARE(day["totals"], parsed(R"({"active_minutes":14,"idle_minutes":6,"untracked_minutes":0,"active_percent":70,"input_percent":20})"));
        QCOMPARE(day["idle_periods"], parsed(R"([{"from":"09:10","to":"09:16","minutes":6}])"));
        QCOMPARE(day["hours"], parsed(R"([{"label":"9 AM","active":14,"idle":6,"break":0,"none":0}])"));
        QCOMPARE(day["idle_minutes"], JsonValue(5));
        QCOMPARE(day["devices"], parsed(R"([{"name":"VIKRAM-PC","last_seen_at":"2026-12-15T09:20:00+05:30"}])"));
        // The person is still at work, so there is no check-out for the day to show.
        QVERIFY(!sj::has(day, "check_out"));

        // A past day of the demo history: stretches from check-in to check-out without gaps.
        std::optional<JsonValue> stored;
        QDate past(2026, 12, 15);
        // Steps back from 14 December, no further than the 3rd, until a day turns up that has a
        // check-out. Days off and days without one are passed over, so the test does not depend on
        // which day the demo gave this person.
        while (!stored && past > QDate(2026, 12, 3)) {
            past = past.addDays(-1);
            // Read through a const service: the const state() only looks, while the other one
            // hands the state out to be changed.
            stored = std::as_const(*m_service).state().day(id, past);
            if (stored && !sj::has(*stored, "check_out"))
                stored.reset();
        }
        QVERIFY(stored);
        r = call("GET", QStringLiteral("/admin/activity/%1?date=%2").arg(id).arg(Ist::dateText(past)), admin);
        QVERIFY2(r.ok(), r.raw.constData());
        const QString in = Ist::hmText(Ist::timeOf(Ist::parseIso(sj::text(*stored, "check_in"))));
        const QString out = Ist::hmText(Ist::timeOf(Ist::parseIso(sj::text(*stored, "check_out"))));
        // `at` is where the next stretch has to begin. It starts at the check-in, moves to the end
        // of each stretch and has to arrive at the check-out, so a gap or an overlap fails at the
        // stretch that causes it.
        QString at = in;
        QSet<QString> states;
        for (const JsonValue &segment : r.data()["segments"]) {
            QCOMPARE(sj::text(segment, "from"), at);
            at = sj::text(segment, "to");
            states.insert(sj::text(segment, "state"));
        }
        QCOMPARE(at, out);
        QVERIFY(states.contains(QStringLiteral("active")));
        // A "break" stretch appears exactly when the stored day has breaks.
        QCOMPARE(states.contains(QStringLiteral("break")), !stored->value("breaks", sj::array()).empty());
        QVERIFY(!r.data()["devices"].empty());
        // Nobody is in on a past day.
        r = call("GET", QStringLiteral("/admin/activity?date=%1").arg(Ist::dateText(past)), admin);
        QCOMPARE(r.data()["summary"], parsed(R"({"working_now":0,"active_now":0,"idle_now":0,"offline_now":0})"));
    }

    // The live board: everyone but the administrators, in states the summary counts, what
    // waits for an administrator, and the desktop record of those checked in.
    void liveBoard()
    {
        QCOMPARE(call("GET", "/admin/live", signIn(QStringLiteral("BW002"))).status, 403);
        // The demo's today as it stands late in the morning.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("11:30"));
        start();
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString vikram = signIn(QStringLiteral("BW002"));
        QVERIFY(checkIn(vikram).ok());
        JsonValue live = call("GET", "/admin/live", admin).data();
        QCOMPARE(sj::text(live, "date"), QStringLiteral("2026-12-15"));
        QCOMPARE(live["live_location"], JsonValue(false));
        QCOMPARE(sj::integer(live, "standard_minutes"), 480);
        const JsonValue &people = live["people"];
        // One fewer than the whole company: the single administrator of the demo is not on the
        // board.
        QCOMPARE(people.size(), std::size_t(Demo::kDefaultPeople - 1));
        // Counts the states off the people themselves, so that the summary is checked against the
        // list it stands above and not against fixed numbers.
        QHash<QString, long long> states;
        for (const JsonValue &p : people)
            ++states[sj::text(p, "state")];
        const JsonValue &summary = live["summary"];
        QCOMPARE(sj::integer(summary, "total"), static_cast<long long>(people.size()));
        long long counted = 0;
        for (const char *key : {"working", "on_break", "extra", "done", "not_in", "absent", "leave"}) {
            QCOMPARE(sj::integer(summary, key), states.value(QString::fromLatin1(key)));
            counted += sj::integer(summary, key);
            // A busy demo morning has someone in each state.
            QVERIFY2(sj::integer(summary, key) > 0, key);
        }
        // The seven states together cover everyone; a person in a state the summary does not count
        // would leave the sum short.
        QCOMPARE(counted, static_cast<long long>(people.size()));
        QVERIFY(sj::integer(summary, "content") > 0);
        // Counted from the stored lists, since the demo decides how many requests are waiting.
        long long pendingLeaves = 0, pendingCorrections = 0;
        for (const JsonValue &l : m_service->state().list("leaves"))
            pendingLeaves += sj::text(l, "status") == QLatin1String("pending");
        for (const JsonValue &c : m_service->state().list("corrections"))
            pendingCorrections += sj::text(c, "status") == QLatin1String("pending");
        QCOMPARE(sj::integer(live["pending"], "leaves"), pendingLeaves);
        QCOMPARE(sj::integer(live["pending"], "corrections"), pendingCorrections);
        QVERIFY(live["pending"].contains("reviews"));
        // Vikram: just in, his desktop app silent; a sample with input makes him active.
        const auto entry = [](const JsonValue &board, int userId) {
            for (const JsonValue &p : board["people"])
                if (sj::integer(p, "user_id") == userId)
                    return p;
            return JsonValue();
        };
        JsonValue mine = entry(live, 2);
        QCOMPARE(sj::text(mine, "state"), QStringLiteral("working"));
        QCOMPARE(sj::text(mine, "name"), QStringLiteral("Vikram Nair"));
        QCOMPARE(sj::text(mine["attendance"], "status"), QStringLiteral("checked_in"));
        // "off" means checked in with no sample yet. User 3 has not checked in, so there the whole
        // "desktop" record is null.
        QCOMPARE(sj::text(mine["desktop"], "state"), QStringLiteral("off"));
        QVERIFY(entry(live, 3)["desktop"].is_null());
        QVERIFY(call("POST", "/activity", vikram, {{"device_id", "pc-1"}, {"samples", {{{"minute", "2026-12-15 11:29"}, {"tracked", 60}, {"input", 30}, {"keyboard", 10}, {"mouse", 20}}}}}).ok());
        mine = entry(call("GET", "/admin/live", admin).data(), 2);
        // The sample is for 11:29 and it is 11:30, so one quiet minute has passed.
        QCOMPARE(mine["desktop"], JsonValue({{"state", "active"}, {"quiet_minutes", 1}}));
    }

    // The board's count of days closed by the service and not yet looked at follows an
    // administrator's look and a day the service closes.
    void liveReviewsFollowChanges()
    {
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("11:30"));
        start();
        const QString admin = signIn(QStringLiteral("BW001"));
        QVERIFY(checkIn(signIn(QStringLiteral("BW002"))).ok());
        const auto reviews = [&] { return sj::integer(call("GET", "/admin/live", admin).data()["pending"], "reviews"); };
        // Works out the expected number from the whole document: the days the service closed that
        // nobody has looked at. The board keeps its own count, and this is the slow way to the
        // same figure.
        const auto waiting = [this] {
            QList<JsonValue> out;
            const JsonValue doc = std::as_const(*m_service).state().document();
            for (const JsonValue &d : doc["days"])
                if (sj::is(d, "checkout_source", "auto") && !sj::flag(d, "reviewed"))
                    out << d;
            return out;
        };
        const QList<JsonValue> before = waiting();
        QVERIFY(!before.isEmpty());
        QCOMPARE(reviews(), before.size());

        // `looked` points into `before`, which stays unchanged until the end of the test, so its
        // size can still be used as the starting count.
        const JsonValue &looked = before.first();
        const JsonValue edit = {{"user_id", looked["user_id"]}, {"work_date", looked["work_date"]}, {"status", "auto"},
                                {"check_in", "09:30"}, {"check_out", "17:45"}, {"break_minutes", "30"},
                                {"late_excused", false}, {"reason", ""}, {"summary", ""}, {"notes", ""}};
        // Saving the day as an administrator is what marks it as looked at, so the number waiting
        // falls by one.
        QVERIFY(call("POST", "/admin/attendance", admin, edit).ok());
        QCOMPARE(reviews(), before.size() - 1);

        // After the window: the days still running today (Vikram's and the demo's) close themselves.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("21:00"));
        // This request is the first one after 20:00, so it closes the running days and has to
        // count them in the same answer.
        const long long closed = reviews();
        QVERIFY2(closed > before.size(), qPrintable(QString::number(closed)));
        // Counted again from the document, since how many demo days were still running is not
        // known beforehand.
        QCOMPARE(closed, waiting().size());
    }

    // An administrator checks two people in and one of them out, with and without a time. The
    // refusals come first and are followed by a look at the day, which shows that they left
    // nothing behind.
    void adminCheckInAndOut()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString vikram = signIn(QStringLiteral("BW002"));
        const QString meera = signIn(QStringLiteral("BW003"));
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("10:30"));
        // Only administrators.
        QCOMPARE(call("POST", "/admin/attendance/check-in", vikram, {{"user_id", 3}, {"time", nullptr}}).status, 403);
        // Refusals change nothing.
        QCOMPARE(call("POST", "/admin/attendance/check-in", admin, {{"user_id", 3}, {"time", "10:45"}}).code(), QStringLiteral("invalid_input"));
        QCOMPARE(call("POST", "/admin/attendance/check-in", admin, {{"user_id", 3}, {"time", "9.05"}}).code(), QStringLiteral("invalid_input"));
        QCOMPARE(call("POST", "/admin/attendance/check-in", admin, {{"user_id", 999}, {"time", nullptr}}).status, 404);
        QVERIFY(call("GET", "/today", meera).data()["attendance"].is_null());

        // In at the time entered, late from it, and told so.
        Reply r = call("POST", "/admin/attendance/check-in", admin, {{"user_id", 3}, {"time", "10:20"}});
        QVERIFY2(r.ok(), r.raw.constData());
        JsonValue day = call("GET", "/today", meera).data()["attendance"];
        QCOMPARE(sj::text(day, "status"), QStringLiteral("checked_in"));
        QCOMPARE(sj::text(day, "check_in"), QStringLiteral("2026-12-15T10:20:00+05:30"));
        QCOMPARE(day["is_late"], JsonValue(true));
        // Lateness counts from the time entered, 10:20, which is 20 minutes after the limit, and
        // not from 10:30, when the administrator pressed the button.
        QCOMPARE(sj::integer(day, "late_minutes"), 20);
        QCOMPARE(sj::text(call("GET", "/notifications?limit=1", meera).data()["items"][0], "title"), QStringLiteral("Your admin checked you in"));
        QCOMPARE(call("POST", "/admin/attendance/check-in", admin, {{"user_id", 3}, {"time", nullptr}}).code(), QStringLiteral("already_checked_in"));
        // Now, when no time is given.
        QVERIFY(call("POST", "/admin/attendance/check-in", admin, {{"user_id", 2}, {"time", nullptr}}).ok());
        QCOMPARE(sj::text(call("GET", "/today", vikram).data()["attendance"], "check_in"), QStringLiteral("2026-12-15T10:30:00+05:30"));

        // Out at the time entered, with the note as the reason.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("19:00"));
        // The check-out goes by the id of the day and not of the person; `day` still holds the
        // record read after the check-in.
        const QString path = QStringLiteral("/admin/attendance/%1/check-out").arg(sj::integer(day, "id"));
        QCOMPARE(call("POST", path, meera, {{"time", nullptr}, {"reason", ""}}).status, 403);
        // 10:00 is before the check-in at 10:20, so the day would end before it began.
        QCOMPARE(call("POST", path, admin, {{"time", "10:00"}, {"reason", ""}}).code(), QStringLiteral("invalid_input"));
        QCOMPARE(call("POST", "/admin/attendance/999999/check-out", admin, {{"time", nullptr}, {"reason", ""}}).status, 404);
        r = call("POST", path, admin, {{"time", "17:20"}, {"reason", " Forgot to check out "}});
        QVERIFY2(r.ok(), r.raw.constData());
        day = call("GET", "/today", meera).data()["attendance"];
        QCOMPARE(sj::text(day, "check_out"), QStringLiteral("2026-12-15T17:20:00+05:30"));
        QCOMPARE(sj::text(day, "checkout_source"), QStringLiteral("admin"));
        QCOMPARE(sj::text(day, "reason"), QStringLiteral("Forgot to check out"));
        // 10:20 to 17:20 are 420 minutes, which is less than the full day's 480.
        QCOMPARE(sj::text(day, "status"), QStringLiteral("half_day"));
        // The message joins the time, written as people read it, with the note after its blanks
        // were trimmed.
        QCOMPARE(sj::text(call("GET", "/notifications?limit=1", meera).data()["items"][0], "body"),
                 QStringLiteral("Out at 5:20 PM. Forgot to check out"));
        QCOMPARE(call("POST", path, admin, {{"time", nullptr}, {"reason", ""}}).code(), QStringLiteral("not_checked_in"));
    }

    // A larger company for benchmarks, and the default one starting and answering quickly.
    void headCountAndSpeed()
    {
        // The first half times a start and two requests. The figures are printed in each run, so a
        // slow machine can be told from a slow change when a bound is missed.
        QElapsedTimer clock;
        clock.start();
        start();
        const qint64 startMs = clock.elapsed();
        const QString vikram = signIn(QStringLiteral("BW002"));
        clock.restart();
        QVERIFY(call("GET", "/today", vikram).ok());
        const qint64 todayMs = clock.elapsed();
        clock.restart();
        QVERIFY(call("GET", "/leaderboard", vikram).ok());
        const qint64 boardMs = clock.elapsed();
        qInfo("start %lld ms, /today %lld ms, /leaderboard %lld ms", startMs, todayMs, boardMs);
// gcc names AddressSanitizer with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Both ways of finding the sanitizer end in the same macro, so the bounds below need a single
// test. The check of __has_feature is nested because a compiler without it could not read the
// expression.
#define QV_UNDER_ASAN 1
#endif
#endif
#ifndef QV_UNDER_ASAN
        // The bounds are the plain build's; under the sanitizers the figures are only printed.
        QVERIFY2(startMs < 4000, qPrintable(QString::number(startMs)));
        QVERIFY2(todayMs < 500 && boardMs < 500, qPrintable(QStringLiteral("%1 %2").arg(todayMs).arg(boardMs)));
#endif

        // The second half makes a service with 80 people and no shared demo. The first one is let
        // go before that, together with its port.
        m_service.reset();
        StandinConfig config;
        config.clock = [this] { return m_now; };
        config.people = 80;
        m_service = std::make_unique<StandinService>(config);
        QString error;
        QVERIFY2(m_service->loadOrCreate(&error) && m_service->listen(0, &error), qPrintable(error));
        const JsonValue &users = m_service->state().list("users");
        QCOMPARE(users.size(), std::size_t(80));
        // Sets drop duplicates, so a size of 80 means that no code and no address was given twice.
        QSet<QString> codes, mails;
        for (const JsonValue &u : users) {
            codes.insert(sj::text(u, "employee_code"));
            mails.insert(sj::text(u, "email"));
        }
        QCOMPARE(codes.size(), 80);
        QCOMPARE(mails.size(), 80);
        // The last person made can sign in, and so can a named one, whose code does not move when
        // the company grows.
        QVERIFY(!signIn(QStringLiteral("BW080")).isEmpty());
        QVERIFY(!signIn(QStringLiteral("BW002")).isEmpty());
    }

    // Starts the separate program and speaks to it over HTTP like a client. It needs the path of
    // the program in QV_STANDIN_BIN and is skipped without it, so a plain run of the tests does
    // not depend on the program having been built.
    void programPrintsItsAddress()
    {
        const QString program = qEnvironmentVariable("QV_STANDIN_BIN");
        if (program.isEmpty())
            QSKIP("QV_STANDIN_BIN is not set");
        QProcess process;
        process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"),
                                QStringLiteral("--now"), QStringLiteral("2026-12-15T07:30:00+05:30")});
        QVERIFY(process.waitForStarted());
        // Waits for the first line for up to 20 seconds, since the demo is made before the program
        // listens.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 20000);
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        // The line is what scripts read to find the port, so the whole of it is matched and not
        // just the address. The captured address includes the /app/api part that the requests
        // below are joined to.
        const auto m = QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+/app/api)$")).match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QString base = m.captured(1);
        const Reply login = call("POST", base + "/auth/login", {}, {{"email", "BW002"}, {"password", "demo1234"}, {"device", "windows"}});
        QVERIFY2(login.ok(), login.raw.constData());
        const Reply r = call("POST", base + "/attendance/check-in", sj::text(login.data(), "token"), sj::object(),
                             {{"X-App-Network", kOffice}});
        // The program was told that it is 07:30. The refusal shows that it took that time, because
        // 07:30 is before the window opens at 08:00 while the real clock could be anywhere.
        QCOMPARE(r.code(), QStringLiteral("window_closed")); // the clock runs from --now
        // The program runs until it is ended. Waiting afterwards keeps QProcess from being
        // destroyed with a running child.
        process.kill();
        process.waitForFinished();
    }

    // The good ranges are a week and a single day, since the change against the period before
    // differs between them. The refused ones are reversed, open and too long, and the last row is
    // refused for the person who asks.
    void adminAnalytics_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::newRow("a week") << "BW001" << "2031-01-08" << "2031-01-14" << 200;
        QTest::newRow("one day") << "BW001" << "2031-01-10" << "2031-01-10" << 200;
        QTest::newRow("to before from") << "BW001" << "2031-01-14" << "2031-01-08" << 422;
        QTest::newRow("no from") << "BW001" << "" << "2031-01-08" << 422;
        QTest::newRow("longer than a year") << "BW001" << "2029-01-01" << "2031-01-08" << 422;
        QTest::newRow("an employee") << "BW002" << "2031-01-08" << "2031-01-14" << 403;
    }

    void adminAnalytics()
    {
        QFETCH(QString, login);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, status);
        // Far from the demo's days: one day in this week and one in the week before.
        StandinState &state = m_service->state();
        // Makes a day from 09:00 to 17:30, 510 minutes, for user 2. The state is written directly,
        // as no request could enter a day that is still ahead of the clock.
        const auto worked = [&state](const QDate &date, const JsonValue &counts) {
            JsonValue &day = state.ensureDay(2, date);
            day["status"] = "present";
            day["check_in"] = sj::str(Ist::iso(Ist::at(date, QTime(9, 0))));
            day["check_out"] = sj::str(Ist::iso(Ist::at(date, QTime(17, 30))));
            day["counts"] = counts;
        };
        worked(QDate(2031, 1, 3), {{"static_posts", 4}});
        // Five posts and two promotions make 7. The typed promotion is one of the two and is not
        // added again.
        worked(QDate(2031, 1, 10), {{"static_posts", 5}, {"promotions", 2}, {"promo_reels", 1}});

        const Reply r = call("GET", QStringLiteral("/admin/analytics?from=%1&to=%2").arg(from, to), signIn(login));
        QCOMPARE(r.status, status);
        if (status != 200)
            return;
        const JsonValue &d = r.data();
        for (const char *key : {"kpis", "changes", "trend", "promotion_mix", "by_employee", "weekday"})
            QVERIFY2(d.contains(key), key);
        const QDate first = Ist::parseDate(from);
        // Both ends of the range are included: 8 to 14 January gives 6 + 1 = 7 days, and a single
        // day gives 1.
        QCOMPARE(qint64(d["trend"].size()), first.daysTo(Ist::parseDate(to)) + 1);
        QCOMPARE(sj::text(d["trend"][0], "date"), from);
        const JsonValue &counts = d["kpis"]["counts"];
        QCOMPARE(sj::integer(d["kpis"], "total_content"), 7);
        QCOMPARE(sj::integer(counts, "promotions"), 2);
        QCOMPARE(sj::integer(counts, "promo_reels"), 1);
        QCOMPARE(sj::integer(d["kpis"], "attended_days"), 1);
        QCOMPARE(sj::integer(d["kpis"], "worked_minutes"), 510);
        // Promotions split by what was promoted, the untyped rest last.
        QCOMPARE(QString::fromStdString(d["promotion_mix"].dump()),
                 QStringLiteral(R"([{"key":"promo_reels","label":"Reels","value":1},{"key":"promo_other","label":"Type not given","value":1}])"));
        // The week before had 4 pieces, so +75%; the day alone has nothing before it.
        if (first.daysTo(Ist::parseDate(to)) == 6)
            QCOMPARE(d["changes"]["total_content"], JsonValue(75));
        else
            QVERIFY(d["changes"]["total_content"].is_null());
        const JsonValue &top = d["by_employee"][0];
        QCOMPARE(sj::text(top, "name"), QStringLiteral("Vikram Nair"));
        QCOMPARE(sj::integer(top, "total"), 7);
        QCOMPARE(sj::integer(top, "worked_minutes"), 510);
        QCOMPARE(d["weekday"].size(), std::size_t(7));
        // The list starts with Monday, so Friday has the index 4.
        QCOMPARE(sj::text(d["weekday"][4], "day"), QStringLiteral("Fri")); // 10 January 2031 is a Friday
        QCOMPARE(d["weekday"][4]["average"], JsonValue(7));
    }

    // The figures made at the start answer as those a tally makes itself.
    void figuresMadeAtTheStart()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW002"));
        const QStringList paths{QStringLiteral("/admin/analytics?from=2026-09-17&to=2026-12-15"),
                                QStringLiteral("/admin/analytics?from=2026-12-01&to=2026-12-14"),
                                QStringLiteral("/leaderboard?period=year"),
                                QStringLiteral("/admin/attendance?from=2026-09-17&to=2026-12-15&status=late&offset=0&limit=50"),
                                QStringLiteral("/admin/employees/3")};
        // Gives the raw bytes of six answers, five for the administrator and one for the employee.
        // Comparing bytes also catches a difference in key order or in how a number is written.
        const auto answers = [&] {
            QStringList out;
            for (const QString &path : paths)
                out << QString::fromUtf8(call("GET", path, admin).raw);
            out << QString::fromUtf8(call("GET", "/performance/me?period=month", employee).raw);
            return out;
        };
        const QStringList warm = answers();
        // The first round was answered from figures made when the service started. After this line
        // each has to be worked out anew, and the second round must not differ from the first.
        m_service->state(); // drops every kept figure
        QCOMPARE(answers(), warm);
    }

    // The tallies keep the figures of past days between requests: whatever changes a day (an
    // administrator's edit, a leave, the state changed from outside) shows in the next answer,
    // and a past day still counting up moves with the clock.
    void rangeFiguresFollowChanges()
    {
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW002"));
        // Finds the row of user 2 beside the figures of the whole company. A pair of nulls comes
        // back when the person is not in the list, and the reads below then give 0.
        const auto analytics = [&] {
            const JsonValue d = call("GET", "/admin/analytics?from=2031-01-13&to=2031-01-19", admin).data();
            for (const JsonValue &row : d["by_employee"])
                if (sj::integer(row, "user_id") == 2)
                    return std::pair(d["kpis"], row);
            return std::pair(JsonValue(), JsonValue());
        };
        const auto ownMonth = [&] { return call("GET", "/performance/me?period=month", employee).data()["me"]; };
        // Six figures in a fixed order: minutes and content of the person, half days and leave
        // days of the company, then minutes and content from the person's own page. Both pages are
        // read each time, since they add the days up separately.
        const auto figures = [&] {
            const auto [kpis, row] = analytics();
            const JsonValue me = ownMonth();
            return QList<long long>{sj::integer(row, "worked_minutes"), sj::integer(row, "total"), sj::integer(kpis, "half_days"),
                                    sj::integer(kpis, "leave_days"), sj::integer(me, "worked_minutes"),
                                    sj::integer(me, "total_content")};
        };
        QCOMPARE(figures(), (QList<long long>{0, 0, 0, 0, 0, 0}));

        JsonValue edit = {{"user_id", 2}, {"work_date", "2031-01-17"}, {"status", "auto"}, {"check_in", "10:00"},
                          {"check_out", "14:00"}, {"break_minutes", "0"}, {"late_excused", false}, {"reason", ""},
                          {"summary", "Posts"}, {"notes", ""}};
        // -1 keeps the stored count; the posts are set to 3 right after the loop.
        for (const char *key : {"carousel_posts", "reels", "promo_static_posts", "promo_reels", "promo_carousel_posts",
                                "promo_other", "case_studies"})
            edit[key] = -1;
        edit["static_posts"] = 3;
        QVERIFY(call("POST", "/admin/attendance", admin, edit).ok());
        // 10:00 to 14:00 are 240 minutes, a half day. After the check-out has moved to 13:00 it is
        // 180, still a half day and still one record.
        QCOMPARE(figures(), (QList<long long>{240, 3, 1, 0, 240, 3}));
        edit["check_out"] = "13:00";
        QVERIFY(call("POST", "/admin/attendance", admin, edit).ok());
        QCOMPARE(figures(), (QList<long long>{180, 3, 1, 0, 180, 3}));

        // A leave put into the state past the service. Asking for the state like this has to make
        // the tallies look again, since nobody tells them what was changed.
        m_service->state().list("leaves").push_back({{"id", 9001}, {"user_id", 2}, {"from_date", "2031-01-14"},
                                                     {"to_date", "2031-01-14"}, {"status", "approved"},
                                                     {"leave_type", "casual"}, {"reason", "Family"}});
        QCOMPARE(figures(), (QList<long long>{180, 3, 1, 1, 180, 3}));

        // Checked in on Thursday and never out (kept as present, so nothing closes it).
        JsonValue &open = m_service->state().ensureDay(2, QDate(2031, 1, 16));
        open["status"] = "present";
        open["check_in"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 16), QTime(9, 0))));
        // No fixed number here: the open day counts from Thursday 09:00 up to the clock. It has to
        // add something to the 180 minutes, and an hour later it has to be 60 more.
        const long long running = figures()[0];
        QVERIFY(running > 180);
        m_now = m_now.addSecs(3600);
        QCOMPARE(figures()[0], running + 60);
    }

    // A write drops the kept figures of the days it changed; the rest stay kept, unless it
    // changed the company's rules, which every day's figures read.
    void writeDropsOnlyItsFigures_data()
    {
        // A row sends one request and says which kept figures may outlast it: those of the edited
        // day, and those of another person that day and of the same person the day before.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("asAdmin");
        QTest::addColumn<bool>("editedKept"); // BW002 on 17 January
        QTest::addColumn<bool>("othersKept"); // BW003 that day, BW002 the day before
        QTest::newRow("one day edited")
            << QByteArray("POST") << QStringLiteral("/admin/attendance")
            << R"({"user_id": 2, "work_date": "2031-01-17", "status": "auto", "check_in": "10:00", "check_out": "19:00",
                   "break_minutes": "0", "late_excused": false, "reason": "", "summary": "Posts", "notes": ""})"
            << true << false << true;
        QTest::newRow("no day written") << QByteArray("PUT") << QStringLiteral("/me") << R"({"phone": "+91 90000 00009"})"
                                        << false << true << true;
        QTest::newRow("a refused day edit")
            << QByteArray("POST") << QStringLiteral("/admin/attendance")
            << R"({"user_id": 2, "work_date": "2031-01-17", "status": "auto", "check_in": "25:00"})" << true << true << true;
        QTest::newRow("the company's rules") << QByteArray("PUT") << QStringLiteral("/admin/settings")
                                             << R"({"standard_minutes": 300})" << true << false << false;
    }

    void writeDropsOnlyItsFigures()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, asAdmin);
        QFETCH(bool, editedKept);
        QFETCH(bool, othersKept);
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW002"));
        const QString analytics = QStringLiteral("/admin/analytics?from=2031-01-13&to=2031-01-19");
        // Asking for the week makes the figures of its days and leaves them kept, which the check
        // below confirms. Without this request there would be nothing to drop.
        QVERIFY(call("GET", analytics, admin).ok());
        // The const overload matters: asking for the state in order to change it drops every kept
        // figure, and the lambda would then find none in any row.
        const StandinState &state = std::as_const(*m_service).state();
        const auto kept = [&state](int userId, int day) { return state.keptFigures(userId, QDate(2031, 1, day)).has_value(); };
        QVERIFY(kept(2, 17) && kept(3, 17) && kept(2, 16));

        // The answer is not looked at, because one of the rows is a refusal. That row counts too:
        // a refused edit has to keep all the figures.
        call(method, path, asAdmin ? admin : employee, JsonValue::parse(body.toStdString()));
        QCOMPARE(kept(2, 17), editedKept);
        QCOMPARE(kept(3, 17), othersKept);
        QCOMPARE(kept(2, 16), othersKept);
    }

    // Reader threads answer GETs while writes go on: every reply is whole, a tally read
    // meanwhile is as it stood before or after an edit of a day it sums (never a mix), and a
    // GET sent after a write's reply came sees that write.
    void readersBesideWrites()
    {
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        // No data file and three reader threads; the other tests run with none.
        start({}, 3);
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW002"));
        const QStringList heavy = {QStringLiteral("/admin/analytics?from=2031-01-13&to=2031-01-19"),
                                   QStringLiteral("/admin/register?month=2031-01")};
        // The two states of the edited day differ in the check-out alone, 17:00 for 0 and 19:00
        // for 1, so every figure that depends on the day has just two right answers.
        const auto edit = [](int state) {
            return JsonValue{{"user_id", 2}, {"work_date", "2031-01-17"}, {"status", "auto"}, {"check_in", "10:00"},
                             {"check_out", state ? "19:00" : "17:00"}, {"break_minutes", "0"}, {"late_excused", false},
                             {"reason", ""}, {"summary", "Posts"}, {"notes", ""}};
        };
        // What the heavy GETs answer in either state of the edited day, read with nothing beside.
        QByteArray quiet[2][2];
        // Puts the day into each state and keeps the two heavy answers as bytes,
        // quiet[state][which]. These are what the replies of the busy part are held against.
        for (int state : {0, 1}) {
            QVERIFY(call("POST", "/admin/attendance", admin, edit(state)).ok());
            for (int h : {0, 1})
                quiet[state][h] = call("GET", heavy[h], admin).raw;
        }
        // If the two states gave the same bytes, a mix of them could not be noticed later, so this
        // is checked before going on.
        QVERIFY(quiet[0][0] != quiet[1][0] && quiet[0][1] != quiet[1][1]);

        constexpr int kLeaves = 12;
        const auto reason = [](int i) { return QStringLiteral("Beside %1").arg(i); };
        // One request that is under way, with what is to be checked about its answer. -1 switches
        // a check off.
        struct Sent {
            QNetworkReply *reply;
            int heavy;      // which heavy GET; -1 none
            int leavesSeen; // a GET of the leaves: the leave requests answered when it was sent; -1 none
        };
        QList<Sent> sent;
        int leavesAnswered = 0;
        // Builds the request as call() does but returns at once. That is the point here: with
        // finish() after each one, no two requests would be in the service together.
        const auto send = [&](const QByteArray &method, const QString &path, const QString &token, const JsonValue &body) {
            QNetworkRequest req = request(path, token, {});
            QByteArray payload;
            if (!body.is_null()) {
                req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                payload = QByteArray::fromStdString(body.dump());
            }
            return m_net.sendCustomRequest(req, method, payload);
        };
        for (int i = 0; i < kLeaves; ++i) {
            QNetworkReply *leave = send("POST", QStringLiteral("/leaves"), employee,
                                        {{"from_date", sj::str(QStringLiteral("2032-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')))},
                                         {"to_date", sj::str(QStringLiteral("2032-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')))},
                                         {"leave_type", "casual"}, {"reason", sj::str(reason(i))}});
            // Counts the leave requests whose answers have arrived. The count changes only while
            // the event loop runs, which in this loop is during qWait().
            connect(leave, &QNetworkReply::finished, this, [&leavesAnswered] { ++leavesAnswered; });
            sent.append({leave, -1, -1});
            sent.append({send("POST", QStringLiteral("/admin/attendance"), admin, edit(i % 2)), -1, -1});
            for (int h : {0, 1})
                sent.append({send("GET", heavy[h], admin, nullptr), h, -1});
            // The count is stored with the request at the moment of sending. Those leaves were
            // answered before this GET left, so it has to show at least that many; more may have
            // come in meanwhile.
            sent.append({send("GET", QStringLiteral("/leaves"), employee, nullptr), -1, leavesAnswered});
            sent.append({send("GET", QStringLiteral("/me"), employee, nullptr), -1, -1});
            // Also lets the event loop run, so that requests go out and answers come in while the
            // next ones are being made.
            QTest::qWait(5); // later requests land at other moments of the earlier ones
        }
        for (const Sent &s : std::as_const(sent)) {
            const QString what = s.reply->request().url().path();
            const Reply r = finish(s.reply);
            // Status and envelope first, for each answer: a reply cut short or broken by a write
            // would not parse and fail here.
            QVERIFY2(r.status == 200 && r.ok(), qPrintable(what + QLatin1Char(' ') + QString::fromUtf8(r.raw.left(200))));
            // The answer has to be one of the two quiet ones byte for byte. One that took some
            // figures from before an edit and others from after it would equal neither.
            if (s.heavy >= 0)
                QVERIFY2(r.raw == quiet[0][s.heavy] || r.raw == quiet[1][s.heavy], qPrintable(heavy[s.heavy]));
            if (s.leavesSeen >= 0) {
                int mine = 0;
                for (const JsonValue &l : r.data())
                    mine += sj::text(l, "reason").startsWith(QLatin1String("Beside "));
                // The lower bound is the promise that a write is seen once it was answered; the
                // upper one says that no leave was stored twice.
                QVERIFY2(mine >= s.leavesSeen && mine <= kLeaves, qPrintable(QStringLiteral("%1 of %2").arg(mine).arg(s.leavesSeen)));
            }
        }

        // No write lost, and the figures after the last edit are those of its state.
        QSet<QString> reasons;
        const Reply leaves = call("GET", QStringLiteral("/leaves"), employee);
        for (const JsonValue &l : leaves.data())
            reasons.insert(sj::text(l, "reason"));
        for (int i = 0; i < kLeaves; ++i)
            QVERIFY2(reasons.contains(reason(i)), qPrintable(reason(i)));
        // The last edit was sent with i = 11, and 11 % 2 is 1, so the day ends with the check-out
        // at 19:00.
        for (int h : {0, 1})
            QCOMPARE(call("GET", heavy[h], admin).raw, quiet[(kLeaves - 1) % 2][h]);
    }

    // The figures made again after a change of the rules read the new rules.
    void rulesChangeReachesTheFigures()
    {
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        const QString admin = signIn(QStringLiteral("BW001"));
        JsonValue edit = {{"user_id", 2}, {"work_date", "2031-01-17"}, {"status", "auto"}, {"check_in", "10:00"},
                          {"check_out", "17:00"}, {"break_minutes", "0"}, {"late_excused", false}, {"reason", ""},
                          {"summary", "Posts"}, {"notes", ""}};
        QVERIFY(call("POST", "/admin/attendance", admin, edit).ok());
        // Gives the overtime of user 2 for the one day, or -1 when the person is not in the
        // answer, so that an absent row is not taken for no overtime.
        const auto overtime = [&] {
            const JsonValue d = call("GET", "/admin/analytics?from=2031-01-17&to=2031-01-17", admin).data();
            for (const JsonValue &row : d["by_employee"])
                if (sj::integer(row, "user_id") == 2)
                    return sj::integer(row, "overtime_minutes");
            return -1LL;
        };
        // 10:00 to 17:00 are 420 minutes, below the standard of 480. With the standard lowered to
        // 300 the same day has 420 - 300 = 120. The day itself is not touched in between.
        QCOMPARE(overtime(), 0LL);
        QVERIFY(call("PUT", "/admin/settings", admin, {{"standard_minutes", 300}}).ok());
        QCOMPARE(overtime(), 120LL);
    }

    // A good workday and a Sunday, because on a day off the lists are shorter, and then a date
    // without its zero and a person without the rights.
    void adminDaily_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dayType");
        QTest::newRow("a workday") << "BW001" << "2031-01-10" << 200 << "workday";
        QTest::newRow("a weekly day off") << "BW001" << "2031-01-12" << 200 << "weekly_off";
        QTest::newRow("a date in another form") << "BW001" << "2031-1-10" << 422 << "";
        QTest::newRow("an employee") << "BW002" << "2031-01-10" << 403 << "";
    }

    void adminDaily()
    {
        QFETCH(QString, login);
        QFETCH(QString, date);
        QFETCH(int, status);
        QFETCH(QString, dayType);
        // Far from the demo's days: a content maker and a report writer at work, each on both days.
        StandinState &state = m_service->state();
        // The same work is stored for both dates, so the two good rows differ only in the type of
        // the day.
        for (const QDate &day : {QDate(2031, 1, 10), QDate(2031, 1, 12)}) {
            JsonValue &maker = state.ensureDay(2, day);
            maker["status"] = "present";
            // Only the maker is given a place of work, which is why the summary counts one at the
            // office although two have worked.
            maker["work_location"] = "office";
            maker["check_in"] = sj::str(Ist::iso(Ist::at(day, QTime(9, 0))));
            maker["check_out"] = sj::str(Ist::iso(Ist::at(day, QTime(17, 30))));
            maker["counts"] = {{"static_posts", 4}, {"reels", 1}};
            JsonValue &writer = state.ensureDay(4, day);
            writer["status"] = "present";
            writer["check_in"] = sj::str(Ist::iso(Ist::at(day, QTime(9, 30))));
            writer["check_out"] = sj::str(Ist::iso(Ist::at(day, QTime(17, 0))));
            // An empty report, so the writer is at work and still named among those who have not
            // reported.
            writer["summary"] = "";
        }
        // An extra session of one hour on the 10th. It belongs to that date alone, so the row of
        // the 12th has to show no session.
        state.list("extra").push_back({{"id", state.nextId("extra")}, {"user_id", 2}, {"work_date", "2031-01-10"},
                                       {"kind", "after_hours"}, {"started_at", sj::str(Ist::iso(Ist::at(QDate(2031, 1, 10), QTime(19, 0))))},
                                       {"ended_at", sj::str(Ist::iso(Ist::at(QDate(2031, 1, 10), QTime(20, 0))))},
                                       {"counts", {{"reels", 2}}}});

        const Reply r = call("GET", QStringLiteral("/admin/daily?date=%1").arg(date), signIn(login));
        QCOMPARE(r.status, status);
        if (status != 200) {
            QVERIFY(!r.message().isEmpty());
            return;
        }
        const JsonValue &d = r.data();
        QCOMPARE(sj::text(d, "day_type"), dayType);
        for (const char *key : {"calendar_items", "summary", "content", "reports", "content_people", "report_people", "extra"})
            QVERIFY2(d.contains(key), key);
        for (const char *key : {"people", "worked", "working_now", "office", "home", "worked_minutes", "late", "not_in", "absent", "leave"})
            QVERIFY2(d["summary"].contains(key), key);
        QCOMPARE(sj::integer(d["summary"], "worked"), 2);
        QCOMPARE(sj::integer(d["summary"], "office"), 1);
        // 09:00 to 17:30 are 510 minutes and 09:30 to 17:00 are 450. The hour of the extra session
        // is not among them; it has a total of its own.
        QCOMPARE(sj::integer(d["summary"], "worked_minutes"), 510 + 450);
        // Four posts and one reel of the day make 5. The two reels of the extra session are
        // counted under "extra".
        QCOMPARE(sj::integer(d["content"], "total"), 5);
        QCOMPARE(sj::integer(d["content"]["counts"], "static_posts"), 4);
        QCOMPARE(sj::text(d["content"]["top"], "name"), QStringLiteral("Vikram Nair"));
        QVERIFY(d["content"]["week_average"].is_number());
        // The writer came in and sent nothing: missing by name, the card's flag false.
        QCOMPARE(QString::fromStdString(d["reports"]["missing"].dump()), QStringLiteral(R"(["Rahul Menon"])"));
        const bool workday = dayType == QLatin1String("workday");
        for (const char *list : {"content_people", "report_people"}) {
            for (const JsonValue &p : d[list]) {
                for (const char *key : {"user_id", "name", "status", "attendance"})
                    QVERIFY2(p.contains(key), key);
                // On a day off only those who worked it are listed.
                QVERIFY(workday || !p["attendance"]["check_in"].is_null());
            }
        }
        // Points into the reply `r`, which outlives it. It stays null when the writer is not
        // listed, which the QVERIFY below catches before it is used.
        const JsonValue *writer = nullptr;
        for (const JsonValue &p : d["report_people"])
            if (sj::integer(p, "user_id") == 4)
                writer = &p;
        QVERIFY(writer);
        QCOMPARE((*writer)["has_report"], JsonValue(false));
        if (workday) {
            // The clock stands in December 2026, long before this date. Nobody can be absent from
            // a day that has not come, so all but the two with a record count as not in yet.
            QVERIFY(sj::integer(d["summary"], "people") > 2);
            // A day still ahead: the others are not in yet, not absent.
            QCOMPARE(sj::integer(d["summary"], "not_in"), sj::integer(d["summary"], "people") - 2);
            QCOMPARE(sj::integer(d["summary"], "absent"), 0);
            QCOMPARE(d["extra"]["sessions"].size(), std::size_t(1));
            const JsonValue &session = d["extra"]["sessions"][0];
            for (const char *key : {"employee_name", "started_at", "ended_at", "running", "kind_label", "minutes", "total_content"})
                QVERIFY2(session.contains(key), key);
            QCOMPARE(sj::integer(d["extra"], "minutes"), 60);
            QCOMPARE(sj::integer(d["extra"], "total_content"), 2);
        } else {
            // On the Sunday only the two who worked make up the day.
            QCOMPARE(sj::integer(d["summary"], "people"), 2);
            QVERIFY(d["extra"]["sessions"].empty());
        }
    }

    // Each of the four routes gets two rows: one asked by an employee, with an id that exists, and
    // one asked by an administrator with an id that does not. The names are put together with
    // addRow(), which formats like printf and therefore needs plain C strings.
    void adminEmployeeDetailRoutes_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const QList<std::pair<QByteArray, QString>> routes{{"GET", "/admin/employees/%1?from=2026-12-01&to=2026-12-15"},
                                                            {"POST", "/admin/employees/%1/reset-password"},
                                                            {"POST", "/admin/employees/%1/active"},
                                                            {"POST", "/admin/employees/%1/delete-account"}};
        for (const auto &[method, path] : routes) {
            QTest::addRow("%s %s by an employee", method.constData(), qPrintable(path.arg(QStringLiteral(":id")))) << "BW003" << method << path.arg(2) << 403;
            QTest::addRow("%s %s, unknown id", method.constData(), qPrintable(path.arg(QStringLiteral(":id")))) << "BW001" << method << path.arg(999) << 404;
        }
        QTest::newRow("export by an employee") << "BW003" << QByteArray("POST") << "/admin/exports" << 403;
    }

    void adminEmployeeDetailRoutes()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // One body fits every POST here: the route for activating reads "active", the export reads
        // "kind", and the others need neither.
        const Reply r = call(method, path, signIn(login), method == "GET" ? JsonValue() : JsonValue{{"active", false}, {"kind", "employees"}});
        QCOMPARE(r.status, status);
    }

    // Goes through what an administrator can do to an account, in the order of growing effect:
    // read, export, reset the password, deactivate, activate and delete. Later steps build on
    // earlier ones, such as the deletion of user 2 after that person's own request for it was
    // shown.
    void adminEmployeeAccountAndExports()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        Reply page = call("GET", "/admin/employees/2?from=2026-11-16&to=2026-12-15", admin);
        QVERIFY2(page.ok(), page.raw.constData());
        const JsonValue &d = page.data();
        QCOMPARE(sj::text(d["user"], "employee_code"), QStringLiteral("BW002"));
        QVERIFY(!d["user"].contains("password"));
        for (const char *key : {"attended_days", "attendance_rate", "reported_days", "total_content", "content_per_day", "worked_minutes",
                                "avg_worked_minutes", "overtime_minutes", "half_days", "late_days", "absent_days", "leave_days"})
            QVERIFY2(d["analytics"]["kpis"].contains(key), key);
        // 16 November to 15 December: 15 days in November and 15 in December, both ends included,
        // make 30.
        QCOMPARE(d["analytics"]["trend"].size(), std::size_t(30));
        QVERIFY(d["analytics"]["kpis"]["attended_days"].get<long long>() > 0);
        QVERIFY(d["performance"].contains("me") && d["performance"].contains("history") && d["performance"].contains("ranked"));
        QVERIFY(!d.contains("deletion_request"));

        // Asked for deletion: the page shows the request.
        const QString vikram = signIn(QStringLiteral("BW002"));
        QVERIFY(call("POST", "/me/deletion", vikram, {{"password", "demo1234"}, {"reason", "Moving"}}).ok());
        page = call("GET", "/admin/employees/2?from=2026-12-01&to=2026-12-15", admin);
        QCOMPARE(sj::text(page.data()["deletion_request"], "reason"), QStringLiteral("Moving"));

        // The exports: a real file at a loopback link, with its rows.
        const auto exported = [&](const JsonValue &body) {
            const Reply made = call("POST", "/admin/exports", admin, body);
            const QString url = made.ok() ? sj::text(made.data(), "url") : QString();
            if (!url.startsWith(QStringLiteral("http://127.0.0.1:%1/exports/").arg(m_service->port())))
                return QStringList{QString::fromUtf8(made.raw)};
            const Reply file = finish(m_net.get(QNetworkRequest(QUrl(url))));
            return file.status == 200 ? QString::fromUtf8(file.raw).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{};
        };
        const QStringList everyone = exported({{"kind", "employees"}, {"from", ""}, {"to", "2026-12-15"}});
        QVERIFY2(everyone.size() > 40, qPrintable(everyone.join('\n')));
        QVERIFY(everyone.first().startsWith(QStringLiteral("Name,Code,E-mail")));
        // One line for the person, so the list has no duplicates; the administrator is left out of
        // it.
        QVERIFY(everyone.filter(QStringLiteral("BW002")).size() == 1);
        QVERIFY(everyone.filter(QStringLiteral("BW001")).isEmpty());
        const QStringList one = exported({{"kind", "employee"}, {"user_id", 2}, {"from", "2026-12-01"}, {"to", "2026-12-15"}});
        QVERIFY2(one.contains(QStringLiteral("employee_code,BW002")), qPrintable(one.join('\n')));
        // The filter matches the 10th to the 19th of December, so it shows that day rows are in
        // the file and not just the record of the person.
        QVERIFY(!one.filter(QStringLiteral("2026-12-1")).isEmpty());
        QCOMPARE(call("POST", "/admin/exports", admin, {{"kind", "nobody"}}).status, 422);
        // Names outside the folder's own are never served.
        for (const char *name : {"..%2F..%2Fetc%2Fpasswd", "../data.json", "abc.txt"})
            QCOMPARE(finish(m_net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/exports/").arg(m_service->port()) + name)))).status, 404);

        // A reset: the old sign-in ends, the new password signs in and must be changed.
        const QString rahul = signIn(QStringLiteral("BW003"));
        const Reply reset = call("POST", "/admin/employees/3/reset-password", admin, sj::object());
        // The new password appears in this reply only once asked for by the reset, and it is used
        // below for every further sign-in of user 3.
        const QString temporary = sj::text(reset.data(), "temporary_password");
        QVERIFY(temporary.size() >= 8);
        // The token was valid before the reset. The old password is refused in the next line too,
        // so neither way in is left from before.
        QCOMPARE(call("GET", "/me", rahul).status, 401);
        QVERIFY(signIn(QStringLiteral("BW003")).isEmpty());
        const QString fresh = signIn(QStringLiteral("BW003"), temporary);
        QVERIFY(!fresh.isEmpty());
        QVERIFY(sj::flag(call("GET", "/me", fresh).data()["user"], "must_change_password"));

        // Deactivated: signed out and refused; activated again: back in.
        QVERIFY(call("POST", "/admin/employees/3/active", admin, {{"active", false}}).ok());
        QCOMPARE(call("GET", "/me", fresh).status, 401);
        QVERIFY(signIn(QStringLiteral("BW003"), temporary).isEmpty());
        // The text "no" is not read as false. Taken for true it would have activated the account,
        // so it is refused as a wrong type.
        QCOMPARE(call("POST", "/admin/employees/3/active", admin, {{"active", "no"}}).status, 422);
        QVERIFY(call("POST", "/admin/employees/3/active", admin, {{"active", true}}).ok());
        // The temporary password still holds after being switched off and on, so deactivating does
        // not touch the sign-in itself.
        QVERIFY(!signIn(QStringLiteral("BW003"), temporary).isEmpty());

        // Deleting: never one's own; another's goes, their days stay without the name.
        const Reply own = call("POST", "/admin/employees/1/delete-account", admin, sj::object());
        QCOMPARE(own.status, 422);
        QVERIFY(own.message().contains(QStringLiteral("own account")));
        QCOMPARE(call("POST", "/admin/employees/1/active", admin, {{"active", false}}).status, 422);
        // Taken before the deletion and compared after it: the days stay in the company's figures
        // when the person goes.
        const qsizetype daysBefore = m_service->state().dayCount();
        QVERIFY(call("POST", "/admin/employees/2/delete-account", admin, sj::object()).ok());
        QCOMPARE(call("GET", "/me", vikram).status, 401);
        QVERIFY(signIn(QStringLiteral("vikram.nair@brindlewick.example")).isEmpty());
        page = call("GET", "/admin/employees/2", admin);
        // The record is kept with an address that ends in the suffix for deleted accounts, so the
        // old address can no longer be used to sign in.
        QVERIFY(sj::text(page.data()["user"], "email").endsWith(QLatin1String(StandinState::kDeletedEmailSuffix)));
        QVERIFY(!sj::text(page.data()["user"], "name").contains(QStringLiteral("Vikram")));
        QVERIFY(!page.data().contains("deletion_request"));
        QCOMPARE(m_service->state().dayCount(), daysBefore);
        for (const JsonValue &f : m_service->state().list("files"))
            QVERIFY(sj::integer(f, "user_id") != 2);
        for (const JsonValue &a : m_service->state().list("activity"))
            QVERIFY(sj::integer(a, "user_id") != 2);
        // An account that is already deleted cannot be deleted again. It is a 422 and not a 404,
        // because the record is still there.
        QCOMPARE(call("POST", "/admin/employees/2/delete-account", admin, sj::object()).status, 422);
    }

    // `changes` is laid over a body that would be accepted, so each refused row has one thing
    // wrong. The idle time may come as text or as a number from 1 to 120, and empty means the
    // company's own; `idle` says how it is stored.
    void adminEmployeeCreate_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("changes"); // merged into a valid body
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("idle");    // the stored idle_minutes when created
        QTest::newRow("new employee") << "BW001" << "{}" << 200 << "15";
        QTest::newRow("idle empty: the company default") << "BW001" << R"({"idle_minutes":""})" << 200 << "null";
        QTest::newRow("idle as a number, no joining date") << "BW001" << R"({"idle_minutes":120,"joined_on":null})" << 200 << "120";
        QTest::newRow("blank name") << "BW001" << R"({"name":"  "})" << 422 << "";
        QTest::newRow("e-mail without @") << "BW001" << R"({"email":"nisha.acme"})" << 422 << "";
        QTest::newRow("e-mail taken, other case") << "BW001" << R"({"email":" Vikram.Nair@brindlewick.EXAMPLE "})" << 422 << "";
        QTest::newRow("unknown role") << "BW001" << R"({"role":"owner"})" << 422 << "";
        QTest::newRow("unknown work mode") << "BW001" << R"({"work_mode":"reports"})" << 422 << "";
        QTest::newRow("idle 0") << "BW001" << R"({"idle_minutes":"0"})" << 422 << "";
        QTest::newRow("idle 121") << "BW001" << R"({"idle_minutes":"121"})" << 422 << "";
        QTest::newRow("joining date unreadable") << "BW001" << R"({"joined_on":"soon"})" << 422 << "";
        QTest::newRow("an employee") << "BW002" << "{}" << 403 << "";
    }

    void adminEmployeeCreate()
    {
        QFETCH(QString, login);
        QFETCH(QString, changes);
        QFETCH(int, status);
        QFETCH(QString, idle);
        JsonValue body = {{"name", " Nisha Verma "}, {"email", " nisha.verma@brindlewick.example "}, {"phone", ""},
                          {"department", "Design"}, {"designation", "Copywriter"}, {"role", "employee"},
                          {"work_mode", "report"}, {"idle_minutes", "15"}, {"joined_on", "2026-12-14"}};
        // update() replaces the keys the row names and leaves the others, so "{}" sends the body
        // as it stands above.
        body.update(parsed(changes.toUtf8().constData()));
        const QString admin = signIn(login);
        // The number of users before the request. After a refusal it has to be the same, and after
        // a success it gives the next code.
        const qsizetype before = m_service->state().list("users").size();
        const Reply r = call("POST", "/admin/employees", admin, body);
        QCOMPARE(r.status, status);
        if (status != 200) {
            QCOMPARE(qsizetype(m_service->state().list("users").size()), before);
            return;
        }
        const JsonValue &user = r.data()["user"];
        // The password is handed out in this reply beside the user record and must not be a part
        // of it.
        const QString password = sj::text(r.data(), "temporary_password");
        QVERIFY(password.size() >= 8);
        QCOMPARE(sj::text(user, "name"), QStringLiteral("Nisha Verma"));
        QCOMPARE(sj::text(user, "email"), QStringLiteral("nisha.verma@brindlewick.example"));
        // The next free code of the series, after the demo's people.
        QCOMPARE(sj::text(user, "employee_code"), QStringLiteral("BW%1").arg(before + 1, 3, 10, QLatin1Char('0')));
        // Compared as JSON text, so "15" means the number 15: the value was sent as a text and
        // must not be stored as one.
        QCOMPARE(QString::fromStdString(user["idle_minutes"].dump()), idle);
        QCOMPARE(user["joined_on"], body["joined_on"].is_null() ? JsonValue() : JsonValue("2026-12-14"));
        QVERIFY(!user.contains("password") && !user.contains("must_change_password"));
        QCOMPARE(user["is_active"], JsonValue(true));
        // Listed like everyone else.
        const JsonValue people = call("GET", "/admin/employees", admin).data()["people"];
        // The answer to the creation is the same record, key by key, as the list shows for the new
        // last person.
        QVERIFY(people.back() == user);

        // The new employee signs in with the handed-out password and must choose another.
        const Reply in = call("POST", "/auth/login", {}, {{"email", user["employee_code"]}, {"password", sj::str(password)}, {"device", "windows"}});
        QVERIFY(in.ok());
        QCOMPARE(in.data()["user"]["must_change_password"], JsonValue(true));
        const QString token = sj::text(in.data(), "token");
        QVERIFY(call("POST", "/auth/change-password", token,
                     {{"current_password", sj::str(password)}, {"new_password", "nisha-2026"}}).ok());
        QCOMPARE(call("GET", "/me", token).data()["user"]["must_change_password"], JsonValue(false));
        // Each account gets its own password.
        body["email"] = "second@brindlewick.example";
        const Reply second = call("POST", "/admin/employees", admin, body);
        QVERIFY(second.ok());
        QVERIFY(sj::text(second.data(), "temporary_password") != password);
        QCOMPARE(sj::text(second.data()["user"], "employee_code"), QStringLiteral("BW%1").arg(before + 2, 3, 10, QLatin1Char('0')));
    }

    // Edits of user 3, whose own values serve as the trap: sending one's own address or code in
    // another case is no duplicate, sending those of user 2 is one. The last row is refused for
    // the person who asks.
    void adminEmployeeUpdate_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("changes"); // merged into a valid body
        QTest::addColumn<int>("status");
        QTest::newRow("profile saved, joining date kept") << "BW001" << "/admin/employees/3" << "{}" << 200;
        QTest::newRow("joining date sent") << "BW001" << "/admin/employees/3" << R"({"joined_on":"2020-02-29"})" << 200;
        QTest::newRow("own e-mail and code in other case") << "BW001" << "/admin/employees/3"
                                                           << R"({"email":"MEERA.PILLAI@brindlewick.example","employee_code":"bw003"})" << 200;
        QTest::newRow("unknown id") << "BW001" << "/admin/employees/999" << "{}" << 404;
        QTest::newRow("id not a number") << "BW001" << "/admin/employees/abc" << "{}" << 404;
        QTest::newRow("blank code") << "BW001" << "/admin/employees/3" << R"({"employee_code":" "})" << 422;
        QTest::newRow("someone else's code") << "BW001" << "/admin/employees/3" << R"({"employee_code":"bw002"})" << 422;
        QTest::newRow("someone else's e-mail") << "BW001" << "/admin/employees/3" << R"({"email":"vikram.nair@brindlewick.example"})" << 422;
        QTest::newRow("idle a word") << "BW001" << "/admin/employees/3" << R"({"idle_minutes":"abc"})" << 422;
        QTest::newRow("an employee") << "BW002" << "/admin/employees/3" << "{}" << 403;
    }

    void adminEmployeeUpdate()
    {
        QFETCH(QString, login);
        QFETCH(QString, path);
        QFETCH(QString, changes);
        QFETCH(int, status);
        // A copy and not a reference, since the record itself is about to change.
        const JsonValue before = *m_service->state().user(3);
        JsonValue body = {{"name", "Meera P"}, {"email", "meera.pillai@brindlewick.example"}, {"phone", "+91 90000 00003"},
                          {"department", "Design"}, {"designation", ""}, {"role", "admin"}, {"work_mode", "report"},
                          {"idle_minutes", ""}, {"employee_code", "BW103"}};
        body.update(parsed(changes.toUtf8().constData()));
        const Reply r = call("PUT", path, signIn(login), body);
        QCOMPARE(r.status, status);
        const JsonValue &stored = *m_service->state().user(3);
        if (status != 200) {
            // A refused edit is compared with the whole old record, so a field that was written
            // before the check failed would show.
            QVERIFY(stored == before);
            return;
        }
        const JsonValue &record = r.data();
        QCOMPARE(sj::text(record, "name"), QStringLiteral("Meera P"));
        QCOMPARE(sj::text(record, "employee_code"), sj::text(body, "employee_code"));
        QCOMPARE(sj::text(record, "role"), QStringLiteral("admin"));
        QVERIFY(record["idle_minutes"].is_null());
        // The joining date is optional in this form. Left out it keeps the stored one; sent, it
        // replaces it.
        QCOMPARE(record["joined_on"], body.contains("joined_on") ? body["joined_on"] : before["joined_on"]);
        QVERIFY(!record.contains("password"));
        // The sign-in stays as it was.
        QVERIFY(stored["password"] == before["password"]);
        QVERIFY(call("GET", "/admin/employees", signIn(login)).data()["people"][2] == record);
    }

    // A department limits the register to its people, and one that nobody is in gives an empty
    // list and not an error.
    void adminRegister_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("department");
        QTest::addColumn<int>("status");
        QTest::newRow("everyone") << "BW001" << "" << 200;
        QTest::newRow("one department") << "BW001" << "Marketing" << 200;
        QTest::newRow("a department nobody is in") << "BW001" << "Nowhere" << 200;
        QTest::newRow("an employee") << "BW002" << "" << 403;
    }

    void adminRegister()
    {
        QFETCH(QString, login);
        QFETCH(QString, department);
        QFETCH(int, status);
        // Far from the demo's days, on Monday 20 January 2031 at 10:00.
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("10:00"));
        StandinState &state = m_service->state();
        JsonValue &friday = state.ensureDay(2, QDate(2031, 1, 3));
        friday["status"] = "present";
        friday["check_in"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 3), QTime(9, 40))));
        friday["check_out"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 3), QTime(18, 40))));
        friday["is_late"] = true;
        // A day made and left as it is counts as absent, in contrast to a workday without any
        // record, which the register shows as "-".
        state.ensureDay(2, QDate(2031, 1, 6)); // absent
        state.list("leaves").push_back({{"id", 9001}, {"user_id", 2}, {"from_date", "2031-01-07"}, {"to_date", "2031-01-08"},
                                        {"status", "approved"}, {"leave_type", "casual"}, {"reason", "Family"}});
        JsonValue &today = state.ensureDay(2, QDate(2031, 1, 20));
        today["status"] = "checked_in";
        today["check_in"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 20), QTime(9, 0))));

        QString path = QStringLiteral("/admin/register?month=2031-01");
        if (!department.isEmpty())
            path += QStringLiteral("&department=") + department;
        const Reply r = call("GET", path, signIn(login));
        QCOMPARE(r.status, status);
        if (status != 200)
            return;
        const JsonValue &days = r.data()["days"];
        QCOMPARE(days.size(), std::size_t(31));
        // 1 January 2031 is a Wednesday, so the entry at index 2 is Friday the 3rd, the day stored
        // above.
        QCOMPARE(sj::text(days[2], "weekday"), QStringLiteral("Fri"));
        QCOMPARE(sj::integer(days[2], "day"), 3);
        const JsonValue &people = r.data()["people"];
        if (department == QLatin1String("Nowhere")) {
            QVERIFY(people.is_array() && people.empty());
            return;
        }
        QVERIFY(!people.empty());
        const JsonValue *vikram = nullptr;
        for (const JsonValue &p : people) {
            QCOMPARE(p["cells"].size(), std::size_t(31));
            if (!department.isEmpty())
                QCOMPARE(sj::text(p, "department"), department);
            if (sj::integer(p, "user_id") == 2)
                vikram = &p;
        }
        QVERIFY(vikram);
        QString codes;
        // Joins the codes of the 31 cells into one text, with a dot where there is none, so a
        // single comparison shows the whole month and a failure shows where it went wrong.
        for (const JsonValue &cell : (*vikram)["cells"])
            codes += sj::text(cell, "code").isEmpty() ? QStringLiteral(".") : sj::text(cell, "code");
        // Sundays off (also ahead), the 3rd present, the 6th absent, leave on the 7th and 8th,
        // working today, no code yet for the working days ahead.
        QCOMPARE(codes, QStringLiteral("--P-OALL---O------OW.....O....."));
        const JsonValue &present = (*vikram)["cells"][2];
        QCOMPARE(sj::text(present, "date"), QStringLiteral("2031-01-03"));
        QCOMPARE(sj::text(present, "status"), QStringLiteral("present"));
        QCOMPARE(sj::text(present, "in"), QStringLiteral("09:40"));
        QCOMPARE(sj::text(present, "out"), QStringLiteral("18:40"));
        // 09:40 to 18:40 are 540 minutes with no break. Today's running hour, 09:00 to 10:00,
        // comes on top in the summary.
        QCOMPARE(sj::integer(present, "worked"), 540);
        QVERIFY(sj::flag(present, "late"));
        // The day of the 20th has no check-out yet, and the cell then has an empty text there.
        QCOMPARE(sj::text((*vikram)["cells"][19], "out"), QString());
        const JsonValue &summary = (*vikram)["summary"];
        QCOMPARE(sj::integer(summary, "present"), 1);
        QCOMPARE(sj::integer(summary, "absent"), 1);
        QCOMPARE(sj::integer(summary, "leave"), 2);
        QCOMPARE(sj::integer(summary, "late"), 1);
        QCOMPARE(sj::integer(summary, "worked_minutes"), 540 + 60);
    }

    // The register is written as text: names and statuses that need escapes must come out as
    // the document writer would write them, and read back unchanged.
    void adminRegisterText_data()
    {
        // Each row puts awkward text into a name and a status, since both end up between quotes in
        // the reply. A status that is no text is sent as an empty one.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status"); // stored as text; "(number)" stores a number
        QTest::addColumn<QString>("statusSent");
        QTest::newRow("plain") << "Vikram Rao" << "present" << "present";
        QTest::newRow("quotes") << R"(Vikram "Vik" Rao)" << R"(on "site")" << R"(on "site")";
        QTest::newRow("backslashes") << R"(Vikram \ Rao)" << R"(a\b\)" << R"(a\b\)";
        QTest::newRow("beyond ASCII") << QStringLiteral("Vikram R\u00e4o \u0935\u093f\u0915\u094d\u0930\u092e")
                                      << QStringLiteral("pr\u00e9sent") << QStringLiteral("pr\u00e9sent");
        QTest::newRow("control characters") << QStringLiteral("Vikram\tRao\u0001") << QStringLiteral("a\nb\u001f")
                                            << QStringLiteral("a\nb\u001f");
        QTest::newRow("status not text") << "Vikram Rao" << "(number)" << "";
    }

    void adminRegisterText()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, statusSent);
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("10:00"));
        StandinState &state = m_service->state();
        (*state.user(2))["name"] = sj::str(name);
        JsonValue &friday = state.ensureDay(2, QDate(2031, 1, 3));
        if (status == QLatin1String("(number)"))
            friday["status"] = 7;
        else
            friday["status"] = sj::str(status);
        friday["check_in"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 3), QTime(9, 5))));
        friday["check_out"] = sj::str(Ist::iso(Ist::at(QDate(2031, 1, 3), QTime(17, 0))));

        const Reply r = call("GET", QStringLiteral("/admin/register?month=2031-01"), signIn(QStringLiteral("BW001")));
        QCOMPARE(r.status, 200);
        // The reply is parsed and written again by the JSON library, and the result has to be the
        // same bytes. That covers each escape as well as the spacing and the order of the keys.
        QCOMPARE(r.raw, QByteArray::fromStdString(r.body.dump()));
        const JsonValue *vikram = nullptr;
        for (const JsonValue &p : r.data()["people"])
            if (sj::integer(p, "user_id") == 2)
                vikram = &p;
        QVERIFY(vikram);
        QCOMPARE(sj::text(*vikram, "name"), name);
        const JsonValue &cell = (*vikram)["cells"][2];
        QCOMPARE(sj::text(cell, "status"), statusSent);
        QCOMPARE(sj::text(cell, "in"), QStringLiteral("09:05"));
        QCOMPARE(sj::text(cell, "out"), QStringLiteral("17:00"));
        // 09:05 to 17:00 are 475 minutes, so the unusual status does not keep the time from being
        // counted.
        QCOMPARE(sj::integer(cell, "worked"), 475);
    }

    // The form sends its fields as text. The first row shows what is turned into numbers and
    // trimmed, and that a key which is not known is ignored. The others are refused with the
    // message the form shows; `expected` lists settings to read back afterwards.
    void adminSettings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("expected"); // settings read back afterwards
        QTest::newRow("texts coerced")
            << R"({"standard_minutes": "500", "office_lat": " 12.5 ", "weight_reels": "2.0", "score_work_weight": "45",
                   "company_name": "  Brindlewick  ", "window_start": "07:30", "weekly_off": [0, 6], "late_tracking": false,
                   "live_location": true, "live_location_minutes": "10", "office_ips": "", "unknown": 1})"
            << QString()
            << R"({"standard_minutes": 500, "office_lat": 12.5, "weight_reels": 2, "score_work_weight": 45,
                   "company_name": "Brindlewick", "window_start": "07:30", "weekly_off": [6, 0], "late_tracking": false,
                   "live_location": true, "live_location_minutes": 10, "office_ips": "", "window_end": "20:00"})";
        // For the refused rows: the rules as they were. The row with a fraction also sends 400 for
        // the standard day, which is valid by itself, so finding 480 here shows that a body is
        // taken whole or not at all.
        const QString unchanged = QStringLiteral(R"({"standard_minutes": 480, "window_start": "08:00", "weekly_off": [0]})");
        QTest::newRow("fraction of minutes") << R"({"standard_minutes": "400", "late_grace_minutes": "2.5"})"
                                             << "Grace period must be a whole number." << unchanged;
        QTest::newRow("not a time") << R"({"window_end": "8pm"})" << "Closes must be a time such as 09:30." << unchanged;
        QTest::newRow("hour past the day") << R"({"shift_start": "24:00"})" << "On time until must be a time such as 09:30."
                                           << unchanged;
        QTest::newRow("blank name") << R"({"company_name": " "})" << "Company name cannot be empty." << unchanged;
        QTest::newRow("negative weight") << R"({"score_hours_weight": "-5"})" << "Hours worked cannot be below 0." << unchanged;
        QTest::newRow("switch as text") << R"({"notify_absent": "true"})" << "Absences must be on or off." << unchanged;
        QTest::newRow("no such day") << R"({"weekly_off": [0, 9]})" << "Weekly off days are 0 (Sunday) to 6 (Saturday)."
                                     << unchanged;
        QTest::newRow("latitude out of range") << R"({"office_lat": "91"})" << "Latitude must be a number from -90 to 90."
                                               << unchanged;
        QTest::newRow("window backwards") << R"({"window_start": "21:00"})" << "Check-in must open before it closes."
                                          << unchanged;
    }

    void adminSettings()
    {
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const QString admin = signIn(QStringLiteral("BW001"));
        const Reply got = call("GET", "/admin/settings", admin, nullptr, {{"X-App-Network", kOffice}});
        QVERIFY(got.ok());
        const JsonValue &settings = got.data()["settings"];
        // The count holds the list of settings steady: one that gets lost, or one that should not
        // be shown, changes it.
        QCOMPARE(settings.size(), std::size_t(49));
        QCOMPARE(settings["window_start"], JsonValue("08:00"));
        QCOMPARE(settings["shift_start"], JsonValue("10:00"));
        QCOMPARE(settings["office_radius_m"], JsonValue(150));
        QCOMPARE(settings["weight_case_studies"], JsonValue(5));
        QCOMPARE(settings["score_work_weight"], JsonValue(40));
        QCOMPARE(settings["pc_office_checkin"], JsonValue(true));
        QCOMPARE(got.data()["push"]["configured"], JsonValue(false));
        const JsonValue &networks = got.data()["office_networks"];
        QCOMPARE(sj::text(networks[0], "mac"), QString::fromLatin1(kOffice));
        QCOMPARE(networks[0]["status"], JsonValue("office"));
        // The request came with this router in its header, so the entry is marked as the one the
        // administrator's computer is using; the second router is the office's as well but not
        // marked.
        QCOMPARE(networks[0]["this_computer"], JsonValue(true));
        QCOMPARE(networks[1]["status"], JsonValue("office"));
        QCOMPARE(networks[1]["this_computer"], JsonValue(false));

        const Reply put = call("PUT", "/admin/settings", admin, parsed(body.toUtf8().constData()));
        // An empty message marks the row that has to be accepted, and then the reply and a fresh
        // read must agree.
        if (message.isEmpty()) {
            QVERIFY2(put.ok(), qPrintable(put.message()));
        } else {
            QCOMPARE(put.status, 422);
            QCOMPARE(put.message(), message);
        }
        const JsonValue after = call("GET", "/admin/settings", admin).data()["settings"];
        QCOMPARE(after.size(), std::size_t(49));
        const JsonValue wanted = parsed(expected.toUtf8().constData());
        // Looks only at the settings the row names. The label is put together with the value that
        // was read, so a failure tells which one is wrong.
        for (const auto &[key, value] : wanted.items())
            QVERIFY2(after[key] == value, (key + ": " + after[key].dump()).c_str());
        if (message.isEmpty())
            QCOMPARE(put.data()["settings"], after);
    }

    void officeNetworksLearned()
    {
        // Two routers that the demo does not know. The first is decided by an administrator, the
        // second is learned from phones.
        const QByteArray annex = "aa:bb:cc:00:00:01";
        const QByteArray lab = "aa:bb:cc:00:00:02";
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString asha = signIn(QStringLiteral("BW002"));
        const QString dev = signIn(QStringLiteral("BW003"));
        const QString third = signIn(QStringLiteral("BW004"));
        for (const auto &[method, path] : QList<QPair<QByteArray, QString>>{
                 {"GET", "/admin/settings"}, {"PUT", "/admin/settings"}, {"PUT", "/admin/office-networks"}})
            QCOMPARE(call(method, path, asha, sj::object()).status, 403);
        // Reads the list anew each time and gives the entry of one router, or null when it is not
        // there, so each check sees the state after the step before it.
        const auto network = [&](const QByteArray &mac) {
            const Reply r = call("GET", "/admin/settings", admin);
            for (const JsonValue &item : r.data()["office_networks"])
                if (sj::text(item, "mac") == QString::fromLatin1(mac))
                    return item;
            return JsonValue();
        };
        // The names come from the state, so the test does not repeat what the demo calls its
        // people.
        const auto nameOf = [&](int id) { return m_service->state().user(id)->at("name"); };

        // A desktop client's router is learned, and is not the office until decided.
        QVERIFY(call("GET", "/today", asha, nullptr, {{"X-App-Network", "AA:BB:CC:00:00:01"}}).ok());
        // The header was sent in capitals and the entry is found in lower case, so one router
        // cannot turn up twice through its spelling.
        JsonValue item = network(annex);
        QCOMPARE(item["status"], JsonValue("learning"));
        QCOMPARE(item["confirmed"], JsonValue(0));
        QCOMPARE(item["people"], JsonValue(1));
        QCOMPARE(item["names"], JsonValue::array({nameOf(2)}));
        // Known but not decided: a router that is being learned does not let anybody check in.
        QCOMPARE(call("POST", "/attendance/check-in", asha, sj::object(), {{"X-App-Network", annex}}).code(),
                 QStringLiteral("not_at_office"));

        // Marked as the office, with lateness from the rules just saved: on time until 08:30, 20 minutes' grace.
        const Reply decided = call("PUT", "/admin/office-networks", admin,
                                   {{"mac", sj::str(QString::fromLatin1(annex))}, {"status", "office"}, {"label", "Annex"}});
        QVERIFY2(decided.ok(), qPrintable(decided.message()));
        QCOMPARE(decided.data()["items"].size(), std::size_t(4));
        QVERIFY(call("PUT", "/admin/settings", admin, {{"shift_start", "08:30"}, {"late_grace_minutes", "20"}}).ok());
        const Reply in = call("POST", "/attendance/check-in", asha, sj::object(), {{"X-App-Network", annex}});
        QVERIFY2(in.ok(), qPrintable(in.message()));
        QCOMPARE(in.data()["is_late"], JsonValue(true));
        // On time until 08:30 with 20 minutes of grace means 08:50. It is 09:00, so the person is
        // 10 minutes late, counted from the end of the grace.
        QCOMPARE(in.data()["late_minutes"], JsonValue(10));
        QCOMPARE(network(annex)["label"], JsonValue("Annex"));

        // Two phones at the office while their computers use a router make it the office's.
        for (const QString &token : {dev, third})
            QVERIFY(call("GET", "/today", token, nullptr, {{"X-App-Network", lab}}).ok());
        // The phones report a position in the body and no router. Their replies are not looked at;
        // what matters is the count that a position at the office adds to the router their owner's
        // computer uses.
        const Headers phone{{"X-App-Platform", "android"}};
        call("POST", "/attendance/check-in", dev, {{"lat", 0.0}, {"lng", 0.0}}, phone); // far away
        // The position was far from the office, so it confirms nothing.
        QCOMPARE(network(lab)["confirmed"], JsonValue(0));
        call("POST", "/attendance/check-in", dev, {{"lat", 12.9716}, {"lng", 77.5947}}, phone);
        item = network(lab);
        QCOMPARE(item["status"], JsonValue("learning"));
        // One person has confirmed the router, and that is not enough. The second person below
        // turns it into the office's, marked as learned and not as decided.
        QCOMPARE(item["confirmed"], JsonValue(1));
        QCOMPARE(item["names"], JsonValue::array({nameOf(3), nameOf(4)}));
        call("POST", "/attendance/check-in", third, {{"lat", 12.9716}, {"lng", 77.5946}}, phone);
        item = network(lab);
        QCOMPARE(item["status"], JsonValue("office"));
        QCOMPARE(item["learned"], JsonValue(true));
        const Reply fromDesk = call("POST", "/attendance/check-in", third, sj::object(), {{"X-App-Network", lab}});
        QVERIFY2(fromDesk.ok(), qPrintable(fromDesk.message()));

        // Not the office again: the computers there are refused; weekly days off follow the rules too.
        QVERIFY(call("PUT", "/admin/office-networks", admin, {{"mac", sj::str(QString::fromLatin1(lab))}, {"status", "not_office"}, {"label", nullptr}}).ok());
        QCOMPARE(call("POST", "/attendance/check-in", dev, sj::object(), {{"X-App-Network", lab}}).code(), QStringLiteral("not_at_office"));
        // Only a router that has been seen can be decided on; an address nobody has used is a 404.
        QCOMPARE(call("PUT", "/admin/office-networks", admin, {{"mac", "aa:bb:cc:00:00:09"}, {"status", "office"}}).status, 404);
        // The days are numbered from 0 for Sunday, so 2 is Tuesday, the day the clock stands on.
        // /today answers with the new rule at once.
        QVERIFY(call("PUT", "/admin/settings", admin, {{"weekly_off", {2}}}).ok()); // 15 December 2026 is a Tuesday
        QCOMPARE(call("GET", "/today", dev).data()["day_type"], JsonValue("weekly_off"));
    }

    // Everyone's days for an administrator: by status, paged, newest first and by name.
    void adminAttendanceLog_data()
    {
        // `query` is added to a fixed range from 6 to 10 January, `rows` are the day and the name
        // in the order shown, and `total` counts all that match, not just the page: two rows of a
        // page still report 7.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("total");
        const QStringList all{"10 Meera Pillai", "10 Vikram Nair", "09 Meera Pillai", "09 Vikram Nair",
                              "08 Meera Pillai", "08 Vikram Nair", "07 Meera Pillai"};
        QTest::newRow("all") << "" << all << 7;
        QTest::newRow("absent") << "&status=absent" << QStringList{"10 Meera Pillai"} << 1;
        QTest::newRow("half days") << "&status=half" << QStringList{"09 Vikram Nair"} << 1;
        QTest::newRow("late, not excused") << "&status=late" << QStringList{"09 Vikram Nair"} << 1;
        QTest::newRow("extra time") << "&status=overtime" << QStringList{"10 Vikram Nair"} << 1;
        // The approved leave covers the 7th and the 8th. There is no day record for either, and
        // the log lists them all the same.
        QTest::newRow("leave, also without a day") << "&status=leave" << QStringList{"08 Meera Pillai", "07 Meera Pillai"} << 2;
        QTest::newRow("closed by the service") << "&status=review" << QStringList{"08 Vikram Nair"} << 1;
        // Offset 2 and limit 2 give the third and the fourth row of the full list, taken from
        // `all` so that the two cannot drift apart.
        QTest::newRow("a page") << "&limit=2&offset=2" << all.mid(2, 2) << 7;
        QTest::newRow("past the end") << "&offset=7" << QStringList{} << 7;
        QTest::newRow("one person") << "&user_id=2" << QStringList{"10 Vikram Nair", "09 Vikram Nair", "08 Vikram Nair"} << 3;
    }

    void adminAttendanceLog()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(int, total);
        StandinState &state = m_service->state();
        // Makes one day in January 2031. A null time is left out, which gives the absent day and
        // the two days that matter for their lateness only.
        const auto day = [&state](int user, int d, const char *status, const char *in, const char *out) -> JsonValue & {
            const QDate date(2031, 1, d);
            JsonValue &rec = state.ensureDay(user, date);
            rec["status"] = status;
            if (in)
                rec["check_in"] = sj::str(Ist::iso(Ist::at(date, QTime::fromString(QString::fromLatin1(in), QStringLiteral("HH:mm")))));
            if (out)
                rec["check_out"] = sj::str(Ist::iso(Ist::at(date, QTime::fromString(QString::fromLatin1(out), QStringLiteral("HH:mm")))));
            return rec;
        };
        // 09:00 to 17:30 is half an hour past the standard day, which puts it under "overtime";
        // the day that ends at 17:00 below does not get there.
        day(2, 10, "present", "09:00", "17:30");
        day(3, 10, "absent", nullptr, nullptr);
        JsonValue &late = day(2, 9, "half_day", nullptr, nullptr);
        late["is_late"] = true;
        JsonValue &excused = day(3, 9, "present", nullptr, nullptr);
        excused["is_late"] = true;
        // Late but excused, so the filter for lateness has to pass it over.
        excused["late_excused"] = true;
        day(2, 8, "present", "09:00", "17:00")["checkout_source"] = "auto";
        state.list("leaves").push_back({{"id", 9001}, {"user_id", 3}, {"status", "approved"}, {"leave_type", "casual"},
                                        {"from_date", "2031-01-07"}, {"to_date", "2031-01-08"}, {"reason", "Family"}});

        const QString path = QStringLiteral("/admin/attendance?from=2031-01-06&to=2031-01-10") + query;
        QCOMPARE(call("GET", path, signIn(QStringLiteral("BW002"))).status, 403);
        const Reply r = call("GET", path, signIn(QStringLiteral("BW001")));
        QVERIFY2(r.ok(), r.raw.constData());
        QStringList shown;
        for (const JsonValue &row : r.data()["rows"]) {
            // The last two digits of the date and the name, as the rows of the table are written.
            shown << sj::text(row, "work_date").right(2) + QLatin1Char(' ') + sj::text(row, "employee_name");
            QVERIFY(row.contains("user_id") && row.contains("status_label") && row.contains("counts"));
        }
        QCOMPARE(shown, rows);
        QCOMPARE(sj::integer(r.data(), "total"), total);
        // A status that is not known is refused and not read as "all".
        QCOMPARE(call("GET", QStringLiteral("/admin/attendance?status=maybe"), signIn(QStringLiteral("BW001"))).status, 422);
    }

    // An administrator's correction of a day: the status from the times, -1 keeping counts,
    // the refusals.
    void adminDayEdit()
    {
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        const QString admin = signIn(QStringLiteral("BW001"));
        // Builds the whole form, since the service expects every field. All eight counts start at
        // -1, which means keep, and a test sets those it wants to change.
        const auto body = [](const char *status, const JsonValue &in, const JsonValue &out, const char *pause) {
            JsonValue b = {{"user_id", 2}, {"work_date", "2031-01-17"}, {"status", status}, {"check_in", in}, {"check_out", out},
                           {"break_minutes", pause}, {"late_excused", false}, {"reason", ""}, {"summary", "Posts"}, {"notes", ""}};
            for (const char *key : {"static_posts", "carousel_posts", "reels", "promo_static_posts", "promo_reels",
                                    "promo_carousel_posts", "promo_other", "case_studies"})
                b[key] = -1;
            return b;
        };
        // Reads the day back through the log and not from the state, so the figures worked out for
        // it are checked along with what was stored.
        const auto stored = [this, &admin] {
            return call("GET", "/admin/attendance?from=2031-01-17&to=2031-01-17&user_id=2", admin).data()["rows"][0];
        };
        QCOMPARE(call("POST", "/admin/attendance", signIn(QStringLiteral("BW002")), body("auto", "09:00", "17:00", "0")).status, 403);

        // The minutes of the break come with blanks around them, as typed into a text field.
        JsonValue first = body("auto", "10:15", "19:00", " 30 ");
        first["static_posts"] = 3;
        first["promo_reels"] = 2;
        first["promo_other"] = 1;
        Reply r = call("POST", "/admin/attendance", admin, first);
        QVERIFY2(r.ok(), r.raw.constData());
        JsonValue day = stored();
        QCOMPARE(sj::text(day, "status"), QStringLiteral("present")); // 8h 45m less the break
        // 10:15 to 19:00 are 525 minutes, less 30 of break: 495. The check-in is 15 minutes past
        // the limit of 10:00.
        QCOMPARE(sj::integer(day, "worked_minutes"), 495);
        QCOMPARE(sj::integer(day, "break_minutes"), 30);
        QCOMPARE(day["is_late"], JsonValue(true));
        QCOMPARE(sj::integer(day, "late_minutes"), 15);
        QCOMPARE(sj::text(day, "summary"), QStringLiteral("Posts"));
        // The total is made from the types, 2 reels and 1 other, as the form does not send it.
        QCOMPARE(sj::integer(day["counts"], "promotions"), 3);

        // -1 keeps what is stored; four hours make a half day.
        JsonValue second = body("auto", "10:00", "14:00", "0");
        second["reels"] = 4;
        QVERIFY(call("POST", "/admin/attendance", admin, second).ok());
        day = stored();
        QCOMPARE(sj::text(day, "status"), QStringLiteral("half_day"));
        const JsonValue &counts = day["counts"];
        QCOMPARE(sj::integer(counts, "static_posts"), 3);
        QCOMPARE(sj::integer(counts, "reels"), 4);
        QCOMPARE(sj::integer(counts, "promo_reels"), 2);
        // Neither promotion count was sent this time, so both keep their values and the total
        // stays at 3.
        QCOMPARE(sj::integer(counts, "promotions"), 3);

        // Absent clears the times and the work.
        QVERIFY(call("POST", "/admin/attendance", admin, body("absent", "10:00", "14:00", "0")).ok());
        day = stored();
        QCOMPARE(sj::text(day, "status"), QStringLiteral("absent"));
        QVERIFY(day["check_in"].is_null() && day["check_out"].is_null());
        QCOMPARE(sj::integer(day, "total_content"), 0);

        // Refusals change nothing.
        const auto refused = [&](JsonValue b, int status) {
            const Reply no = call("POST", "/admin/attendance", admin, b);
            QVERIFY2(no.status == status, no.raw.constData());
            QCOMPARE(sj::text(stored(), "status"), QStringLiteral("absent"));
        };
        JsonValue unknown = body("auto", "09:00", "17:00", "0");
        unknown["user_id"] = 999;
        refused(unknown, 404);
        JsonValue badDate = body("auto", "09:00", "17:00", "0");
        badDate["work_date"] = "2031-02-30";
        refused(badDate, 422);
        JsonValue future = body("auto", "09:00", "17:00", "0");
        // The clock stands on 20 January, so the 21st is a day that has not come yet.
        future["work_date"] = "2031-01-21";
        refused(future, 422);
        refused(body("auto", "17:00", "09:00", "0"), 422);
        refused(body("present", "09:00", "17:00", "ten"), 422);
        refused(body("maybe", "09:00", "17:00", "0"), 422);
    }

private:
    // Extra sessions for the administrators' review: three stored for users 2 and 4, and one that
    // user 3 (BW003) runs now, started through the employee's own route with a photo. Answers
    // the letters' ids; the clock is left at 12:00 on Monday 20 January 2031.
    QHash<QString, long long> seedExtra()
    {
        QHash<QString, long long> ids;
        StandinState &state = m_service->state();
        // Stores one finished session and remembers its id under a letter, so that the tables can
        // speak of A and B whatever ids the demo has used already.
        const auto add = [&](const char *letter, int userId, const char *date, const char *kind, const char *from, const char *to,
                             const char *counts) {
            const long long id = state.nextId("extra");
            ids.insert(QString::fromLatin1(letter), id);
            state.list("extra").push_back({{"id", id}, {"user_id", userId}, {"work_date", date}, {"kind", kind},
                                           {"started_at", sj::str(Ist::iso(ist(QString::fromLatin1(date), QString::fromLatin1(from))))},
                                           {"ended_at", sj::str(Ist::iso(ist(QString::fromLatin1(date), QString::fromLatin1(to))))},
                                           {"end_source", "employee"}, {"counts", parsed(counts)}, {"summary", ""}, {"notes", nullptr},
                                           {"files", sj::array()}, {"start_distance", 1500}, {"device", "android"}});
        };
        // A lasts 120 minutes, B 90 and D 60; C runs from 10:00 and has 120 by 12:00. The totals
        // in adminExtraPeriod_data() are sums of these.
        add("A", 2, "2031-01-18", "wfh", "10:00", "12:00", R"({"reels":2})");
        add("B", 2, "2031-01-19", "after_hours", "19:00", "20:30", R"({"static_posts":1})");
        add("D", 4, "2031-01-10", "wfh", "11:00", "12:00", "{}");
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("10:00"));
        const QString dev = signIn(QStringLiteral("BW003"));
        // C goes through the employee's own route, since a running session with a real photo needs
        // a file the service has stored itself.
        const Reply started = call("POST", "/extra/start", dev, sj::object());
        if (!started.ok())
            return {};
        ids.insert(QStringLiteral("C"), sj::integer(started.data()["open"], "id"));
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("10:30"));
        if (!upload("/extra/files", dev, {kPng}).ok())
            return {};
        // The photo was sent at 10:30. The clock then goes on to 12:00, which makes C two hours
        // long.
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:00"));
        return ids;
    }

private slots:
    void adminExtraPeriod_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sessions"); // letters, newest first
        QTest::addColumn<QString>("totals");   // minutes sessions running wfh after content people
        QTest::addColumn<QString>("people");   // user ids, most time first
        // A, B and C: 120 + 90 + 120 = 330 minutes. Work from home is A and C, 240, and after
        // hours is B, 90. The content is two reels and one post. User 2 has 210 minutes and comes
        // before user 3 with 120.
        QTest::newRow("three days") << "BW001" << "from=2031-01-18&to=2031-01-20" << 200 << "C,B,A" << "330 3 1 240 90 3 2" << "2,3";
        QTest::newRow("one person") << "BW001" << "from=2031-01-10&to=2031-01-20&user_id=2" << 200 << "B,A" << "210 2 0 120 90 3 1" << "2";
        QTest::newRow("one kind") << "BW001" << "from=2031-01-01&to=2031-01-20&kind=after_hours" << 200 << "B" << "90 1 0 0 90 1 1" << "2";
        QTest::newRow("one day") << "BW001" << "from=2031-01-10&to=2031-01-10" << 200 << "D" << "60 1 0 60 0 0 1" << "4";
        QTest::newRow("nothing in the period") << "BW001" << "from=2031-01-11&to=2031-01-17" << 200 << "" << "0 0 0 0 0 0 0" << "";
        QTest::newRow("from after to") << "BW001" << "from=2031-01-20&to=2031-01-18" << 422 << "" << "" << "";
        QTest::newRow("a day that does not exist") << "BW001" << "from=2031-02-30&to=2031-03-01" << 422 << "" << "" << "";
        QTest::newRow("an unknown kind") << "BW001" << "from=2031-01-18&to=2031-01-20&kind=office" << 422 << "" << "" << "";
        QTest::newRow("a person that is no number") << "BW001" << "from=2031-01-18&to=2031-01-20&user_id=x" << 422 << "" << "" << "";
        QTest::newRow("an employee") << "BW002" << "from=2031-01-18&to=2031-01-20" << 403 << "" << "" << "";
    }

    void adminExtraPeriod()
    {
        QFETCH(QString, login);
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, sessions);
        QFETCH(QString, totals);
        QFETCH(QString, people);
        // Called before the request in every row, also in the refused ones, so that a refusal is
        // not due to an empty list.
        const QHash<QString, long long> ids = seedExtra();
        QVERIFY(ids.size() == 4);
        const Reply r = call("GET", QStringLiteral("/admin/extra?") + query, signIn(login));
        QVERIFY2(r.status == status, r.raw.constData());
        if (status != 200)
            return;
        QStringList letters;
        // key() looks the letter up from the id. A session that is not one of the four would give
        // an empty text and spoil the comparison.
        for (const JsonValue &s : r.data()["sessions"])
            letters << ids.key(sj::integer(s, "id"));
        QCOMPARE(letters.join(QLatin1Char(',')), sessions);
        const JsonValue &t = r.data()["totals"];
        // The seven totals are joined in the order given in the table, so one text covers them
        // all.
        QStringList figures;
        for (const char *key : {"minutes", "sessions", "running", "wfh_minutes", "after_hours_minutes", "total_content", "people"})
            figures << QString::number(sj::integer(t, key));
        QCOMPARE(figures.join(QLatin1Char(' ')), totals);
        QStringList owners;
        for (const JsonValue &p : r.data()["people"])
            owners << QString::number(sj::integer(p, "user_id"));
        QCOMPARE(owners.join(QLatin1Char(',')), people);
        for (const JsonValue &s : r.data()["sessions"]) {
            for (const char *key : {"id", "user_id", "employee_name", "work_date", "kind", "started_at", "ended_at", "running", "minutes",
                                    "end_source", "start_distance", "device", "work_mode", "total_content", "counts", "summary", "notes",
                                    "files"})
                QVERIFY2(s.contains(key), key);
            const bool running = ids.key(sj::integer(s, "id")) == QLatin1String("C");
            QCOMPARE(s["running"], JsonValue(running));
            if (running) {
                // C has no end yet, so its minutes follow the clock: 10:00 to 12:00.
                QCOMPARE(sj::integer(s, "minutes"), 120); // counted to now
                QCOMPARE(s["files"].size(), std::size_t(1));
                QVERIFY(sj::text(s["files"][0], "url").startsWith(QLatin1String("http://127.0.0.1:")));
            }
        }
        // The first person is user 2, with A and B on two different days. Session 1 of the list is
        // B, one of theirs, so both have to show the same name.
        if (sessions == QLatin1String("C,B,A")) {
            const JsonValue &first = r.data()["people"][0];
            QCOMPARE(sj::text(first, "name"), sj::text(r.data()["sessions"][1], "employee_name"));
            QCOMPARE(sj::integer(first, "days"), 2);
            QCOMPARE(sj::integer(first, "sessions"), 2);
            QCOMPARE(sj::integer(first, "total_content"), 3);
            QCOMPARE(sj::integer(first, "minutes"), 210);
        }
    }

    // Ending a running session tells its owner; a second end, unknown ids and employees are
    // refused. Removing one takes its photos with it.
    void adminExtraStopAndRemove()
    {
        const QHash<QString, long long> ids = seedExtra();
        QVERIFY(ids.size() == 4);
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW002"));
        const QString running = QStringLiteral("/admin/extra/%1").arg(ids.value(QStringLiteral("C")));
        const QString ended = QStringLiteral("/admin/extra/%1").arg(ids.value(QStringLiteral("A")));
        const QString period = QStringLiteral("/admin/extra?from=2031-01-18&to=2031-01-20");
        // C is the newest session and stands first; it is the only one with a photo. The link is
        // kept to see later that the file goes away with the session.
        const QString photo = sj::text(call("GET", period, admin).data()["sessions"][0]["files"][0], "url");
        QCOMPARE(call("GET", photo).status, 200);

        struct Step {
            const char *method;
            QString path;
            QString token;
            int status;
        };
        // A is finished, so stopping it is a conflict, 409. An id that is no number is treated
        // like one that does not exist.
        const QList<Step> refused{{"POST", running + QStringLiteral("/stop"), employee, 403},
                                  {"DELETE", running, employee, 403},
                                  {"POST", ended + QStringLiteral("/stop"), admin, 409},
                                  {"POST", QStringLiteral("/admin/extra/999/stop"), admin, 404},
                                  {"POST", QStringLiteral("/admin/extra/x/stop"), admin, 404},
                                  {"DELETE", QStringLiteral("/admin/extra/999"), admin, 404}};
        for (const Step &step : refused)
            QVERIFY2(call(step.method, step.path, step.token, step.method == QByteArray("POST") ? sj::object() : JsonValue()).status == step.status,
                     qPrintable(QString::fromLatin1(step.method) + QLatin1Char(' ') + step.path));
        // After six refusals the period still has its three sessions.
        QCOMPARE(sj::integer(call("GET", period, admin).data()["totals"], "sessions"), 3);

        const qsizetype told = m_service->state().list("notifications").size();
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("12:10"));
        const Reply stopped = call("POST", running + QStringLiteral("/stop"), admin, sj::object());
        QVERIFY2(stopped.ok(), stopped.raw.constData());
        const JsonValue &session = stopped.data()["session"];
        QCOMPARE(session["running"], JsonValue(false));
        QCOMPARE(sj::text(session, "end_source"), QStringLiteral("admin"));
        // Stopped at 12:10 after a start at 10:00: 130 minutes.
        QCOMPARE(sj::integer(session, "minutes"), 130);
        const JsonValue &notes = m_service->state().list("notifications");
        // One alert has been added, and it went to the owner of the session and not to the
        // administrator who ended it.
        QCOMPARE(qsizetype(notes.size()), told + 1);
        QCOMPARE(sj::integer(notes.back(), "user_id"), 3);
        QCOMPARE(sj::text(notes.back(), "type"), QStringLiteral("extra_stop"));
        QCOMPARE(call("POST", running + QStringLiteral("/stop"), admin, sj::object()).status, 409);
        m_now = ist(QStringLiteral("2031-01-20"), QStringLiteral("13:00"));
        // An hour later the figure is the same, which shows that the end was stored.
        QCOMPARE(sj::integer(call("GET", period, admin).data()["sessions"][0], "minutes"), 130); // no longer counting

        const Reply removed = call("DELETE", running, admin);
        QVERIFY2(removed.ok(), removed.raw.constData());
        QCOMPARE(removed.data(), JsonValue({{"removed", true}}));
        QCOMPARE(call("GET", photo).status, 404);
        QCOMPARE(call("DELETE", running, admin).status, 404);
        const JsonValue left = call("GET", period, admin).data();
        QCOMPARE(sj::integer(left["totals"], "sessions"), 2);
        // A and B are left and both belong to user 2, so one person remains in the totals.
        QCOMPARE(sj::integer(left["totals"], "people"), 1);
    }

    // Deciding an employee's leave or correction: the list shows it pending first, a decision
    // changes the request, the employee's day and tells the employee; a decided request and
    // one that does not exist are refused, and only administrators decide.
    void adminRequestDecisions_data()
    {
        // A row files a request, decides it and says what has to come of it. `status` is the
        // status of the day afterwards; an empty one means that the day must not change, and
        // "keep" that the stored check-out stays while the check-in moves.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("times"); // correction: "in-out", "-" keeps one
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("note");  // JSON
        QTest::addColumn<QString>("status"); // the day's status after, "" when unchanged
        QTest::addColumn<QString>("body");   // the notification's body
        QTest::newRow("leave approved") << "leave" << "2026-12-21" << "" << true << "null" << "leave"
                                        << "Your leave for 21 Dec to 22 Dec was approved.";
        QTest::newRow("leave rejected, nothing typed") << "leave" << "2026-12-21" << "" << false << "\"\"" << ""
                                                       << "Your leave for 21 Dec to 22 Dec was not approved.";
        // "10:30--" is split at each "-" into "10:30" and two empty parts. The last part is empty,
        // so no check-out is sent and the stored one is kept.
        QTest::newRow("correction approved, check-out kept, late now") << "correction" << "2026-12-14" << "10:30--" << true
                                                                       << "\"  Fixed \"" << "keep" << "  Fixed ";
        QTest::newRow("correction approved on a day without a record") << "correction" << "2026-12-13" << "10:00-14:30" << true
                                                                       << "null" << "off_day" << "Your correction for 13 Dec was approved.";
        QTest::newRow("correction rejected") << "correction" << "2026-12-14" << "10:30--" << false << "\"No\"" << "" << "No";
    }

    void adminRequestDecisions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, times);
        QFETCH(bool, approve);
        QFETCH(QString, note);
        QFETCH(QString, status);
        QFETCH(QString, body);
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW003"));
        const bool leave = kind == QLatin1String("leave");
        const QString list = leave ? QStringLiteral("/admin/leaves") : QStringLiteral("/admin/corrections");
        // The date goes into both ends of the range, so the history has one day or none; without a
        // record the lambda answers null.
        const auto dayOf = [&] {
            const JsonValue days = call("GET", QStringLiteral("/work/history?from=%1&to=%1").arg(date), employee).data()["days"];
            return days.empty() ? JsonValue() : days[0];
        };
        const JsonValue before = dayOf();

        Reply filed;
        if (leave) {
            filed = call("POST", "/leaves", employee, {{"from_date", sj::str(date)}, {"to_date", "2026-12-22"}, {"leave_type", "casual"}, {"reason", "Trip"}});
        } else {
            const QStringList parts = times.split(QLatin1Char('-'));
            // An empty part is sent as null, which tells the service to leave that time alone.
            const auto hm = [](const QString &t) { return t.isEmpty() ? JsonValue() : JsonValue(sj::str(t)); };
            filed = call("POST", "/corrections", employee, {{"work_date", sj::str(date)}, {"check_in", hm(parts.value(0))},
                                                            {"check_out", hm(parts.value(parts.size() - 1))}, {"reason", "App froze"}});
        }
        QVERIFY2(filed.ok(), filed.raw.constData());
        const long long id = sj::integer(filed.data(), "id");
        const QString decide = QStringLiteral("%1/%2/decide").arg(list).arg(id);
        const JsonValue decision = {{"approve", approve}, {"note", JsonValue::parse(note.toStdString())}};

        QCOMPARE(call("GET", list, employee).status, 403);
        QCOMPARE(call("POST", decide, employee, decision).status, 403);
        // The decision has to be a boolean. This bad one must not use up the request, which is
        // still pending in the check that follows.
        QCOMPARE(call("POST", decide, admin, {{"approve", "yes"}, {"note", nullptr}}).status, 422);
        const JsonValue rows = call("GET", list, admin).data();
        QCOMPARE(sj::text(rows[0], "status"), QStringLiteral("pending"));
        QCOMPARE(sj::integer(rows[0], "id"), id); // the newest pending one on top
        QCOMPARE(sj::text(rows[0], "employee_name"), sj::text(call("GET", "/me", employee).data()["user"], "name"));
        if (leave) {
            QCOMPARE(sj::integer(rows[0], "days"), 2);
        } else {
            const JsonValue storedIn = before.is_object() ? before.value("check_in", JsonValue()) : JsonValue();
            // The list shows the stored check-in beside the wished one. For the Sunday without a
            // record there is none, so null stands on both sides.
            QCOMPARE(rows[0]["current_check_in"].is_null(), storedIn.is_null());
            if (!storedIn.is_null())
                QCOMPARE(Ist::parseIso(sj::text(rows[0], "current_check_in")), Ist::parseIso(sj::text(storedIn)));
            if (!rows[0]["current_check_in"].is_null())
                QVERIFY(sj::text(rows[0], "current_check_in").endsWith(QLatin1String("+05:30")));
        }

        const Reply done = call("POST", decide, admin, decision);
        QVERIFY2(done.ok(), done.raw.constData());
        const JsonValue after = call("GET", list, admin).data();
        // Searched by id, because a decided request no longer needs to be at the top, where the
        // pending ones stand.
        const auto it = std::find_if(after.begin(), after.end(), [id](const JsonValue &r) { return sj::integer(r, "id") == id; });
        QVERIFY(it != after.end());
        QCOMPARE(sj::text(*it, "status"), approve ? QStringLiteral("approved") : QStringLiteral("rejected"));
        // The note is kept as it was sent, null, empty or with its blanks. Only the message to the
        // employee falls back to a sentence of its own when nothing was typed.
        QCOMPARE((*it)["decision_note"], decision["note"]);
        QCOMPARE(sj::integer(*it, "decided_by"), 1);

        // Decided once: both answers are refused now, as is an id that names nothing.
        QCOMPARE(call("POST", decide, admin, decision).status, 409);
        QCOMPARE(call("POST", decide, admin, {{"approve", !approve}, {"note", nullptr}}).status, 409);
        QCOMPARE(call("POST", list + QStringLiteral("/99999/decide"), admin, decision).status, 404);
        QCOMPARE(call("POST", list + QStringLiteral("/A7/decide"), admin, decision).status, 404);

        const JsonValue day = dayOf();
        if (leave) {
            // An approved leave shows in the month view, and each of its two days has to carry the
            // status.
            const JsonValue month = call("GET", "/work/month?month=2026-12", employee).data()["days"];
            const QStringList leaveDays{QStringLiteral("2026-12-21"), QStringLiteral("2026-12-22")};
            for (const QString &d : leaveDays) {
                const auto m = std::find_if(month.begin(), month.end(), [&d](const JsonValue &x) { return sj::text(x, "date") == d; });
                QVERIFY(m != month.end());
                QCOMPARE(sj::text((*m)["attendance"], "status"), status);
            }
        } else if (status.isEmpty()) {
            // Rejected: the day is compared as a whole with the one read at the start.
            QCOMPARE(day, before);
        } else {
            QVERIFY(day.is_object());
            QCOMPARE(Ist::hmText(Ist::timeOf(Ist::parseIso(sj::text(day, "check_in")))), times.section(QLatin1Char('-'), 0, 0));
            if (status == QLatin1String("keep")) {
                QCOMPARE(day["check_out"], before["check_out"]);
                QCOMPARE(day["is_late"], JsonValue(true));
                // The new check-in at 10:30 is worked out again against the limit of 10:00, which
                // makes 30 minutes.
                QCOMPARE(sj::integer(day, "late_minutes"), 30);
            } else {
                QCOMPARE(sj::text(day, "status"), status);
                QCOMPARE(Ist::timeOf(Ist::parseIso(sj::text(day, "check_out"))), QTime(14, 30));
                QCOMPARE(day["is_late"], JsonValue(false)); // not a workday
            }
        }
        const JsonValue told = call("GET", "/notifications", employee).data()["items"][0];
        QCOMPARE(sj::text(told, "type"), leave ? QStringLiteral("leave_decision") : QStringLiteral("correction_decision"));
        QCOMPARE(sj::text(told, "body"), body);
    }

    // The account deletions asked for: the demo's two, one asked now from the app, and one
    // carried out drops out; one's own account is never carried out.
    void adminDeletionRequests()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString employee = signIn(QStringLiteral("BW003"));
        QCOMPARE(call("GET", "/admin/deletion-requests", employee).status, 403);
        // Returns a copy of the list, so `listed` can be kept and compared after later requests.
        const auto items = [&] { return call("GET", "/admin/deletion-requests", admin).data()["items"]; };
        JsonValue listed = items();
        QCOMPARE(listed.size(), std::size_t(2));
        for (const JsonValue &item : listed) {
            const QDate asked = Ist::dateOf(Ist::parseIso(sj::text(item, "requested_at")));
            QVERIFY(asked.isValid());
            // The date is due 30 days after the request, worked out from each entry's own moment
            // since the demo chooses it.
            QCOMPARE(sj::text(item, "due_by"), Ist::dateText(asked.addDays(30)));
            QVERIFY(!sj::text(item, "name").isEmpty() && !sj::text(item, "email").isEmpty() && sj::integer(item, "user_id") > 5);
        }
        QCOMPARE(sj::text(listed[0], "source"), QStringLiteral("app")); // asked first, due first
        QVERIFY(!sj::text(listed[0], "reason").isEmpty());
        QCOMPARE(sj::text(listed[1], "source"), QStringLiteral("web"));
        QCOMPARE(sj::text(listed[1], "reason"), QString());

        QVERIFY(call("POST", "/me/deletion", employee, {{"password", "demo1234"}, {"reason", " Moving away "}}).ok());
        listed = items();
        QCOMPARE(listed.size(), std::size_t(3));
        QCOMPARE(sj::integer(listed[2], "user_id"), 3);
        QCOMPARE(sj::text(listed[2], "source"), QStringLiteral("app"));
        QCOMPARE(sj::text(listed[2], "reason"), QStringLiteral("Moving away"));
        // Asked on 15 December 2026, so due on 14 January 2027, and therefore behind the two older
        // ones.
        QCOMPARE(sj::text(listed[2], "due_by"), QStringLiteral("2027-01-14"));

        const Reply own = call("POST", "/admin/employees/1/delete-account", admin, sj::object());
        QCOMPARE(own.status, 422);
        QVERIFY(call("GET", "/me", admin).ok());
        // Carrying a request out is deleting the account. The entry of user 3 then leaves the
        // list, and the demo's two are as before.
        QVERIFY(call("POST", "/admin/employees/3/delete-account", admin, sj::object()).ok());
        listed = items();
        QCOMPARE(listed.size(), std::size_t(2));
        for (const JsonValue &item : listed)
            QVERIFY(sj::integer(item, "user_id") != 3);
    }

    // The administrators' calendar: a month of days with their types, entries added (everyone
    // told, or nobody) and removed, and the employees' month reading the same entries.
    void adminCalendar()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString vikram = signIn(QStringLiteral("BW002"));
        // User 3 is switched off before anything is sent, to check below that someone who has left
        // gets no alert.
        m_service->state().user(3)->operator[]("is_active") = false;
        // Counts the calendar alerts of one person for one date. The data has to match exactly,
        // since the client opens the calendar at the day given there.
        const auto told = [this](int userId, const char *date) {
            int n = 0;
            for (const JsonValue &note : m_service->state().list("notifications"))
                n += sj::integer(note, "user_id") == userId && sj::text(note, "type") == QLatin1String("calendar")
                     && note["data"] == JsonValue({{"type", "calendar"}, {"date", date}});
            return n;
        };
        const auto month = [&](const QString &token, const char *path) {
            const Reply r = call("GET", QString::fromLatin1(path), token);
            // QVERIFY2 expands to a plain `return` on failure, which a lambda with a return value
            // cannot hold. The inner lambda returns nothing and is called on the spot, so the
            // failure is still recorded.
            [&] { QVERIFY2(r.ok(), r.raw.constData()); }();
            QMap<QString, QPair<QString, JsonValue>> days;
            // The days are also sorted into a map, so that the checks can ask for a date and get
            // its type and its entries together. The plain list is returned beside it for the
            // checks of order and number.
            for (const JsonValue &d : r.data()["days"])
                days.insert(sj::text(d, "date"), {sj::text(d, "day_type"), d["items"]});
            return std::make_pair(r.data()["days"], days);
        };

        // One record per day of the month in order; Sundays off, nothing on the calendar.
        const auto [days, byDate] = month(admin, "/admin/calendar?month=2027-02");
        QCOMPARE(days.size(), std::size_t(28));
        for (std::size_t i = 0; i < days.size(); ++i) {
            const QDate d(2027, 2, int(i) + 1);
            QCOMPARE(sj::text(days[i], "date"), Ist::dateText(d));
            QCOMPARE(sj::text(days[i], "day_type"), d.dayOfWeek() == 7 ? QStringLiteral("weekly_off") : QStringLiteral("workday"));
            QCOMPARE(days[i]["items"], JsonValue::array());
        }

        // A holiday for everyone: trimmed, the empty description stored as none, every active
        // employee told (not the administrators, not someone who has left).
        const Reply holiday = call("POST", "/admin/calendar", admin,
                                   {{"day", "2027-02-10"}, {"kind", "holiday"}, {"title", " Founders' day "},
                                    {"description", ""}, {"notify", true}});
        QVERIFY2(holiday.ok(), holiday.raw.constData());
        const JsonValue item = holiday.data()["item"];
        QVERIFY(sj::integer(item, "id") > 0);
        QCOMPARE(item["title"], JsonValue("Founders' day"));
        QCOMPARE(item["kind"], JsonValue("holiday"));
        // The key has to be present and null: an empty description is stored as none and not as an
        // empty text.
        QVERIFY(item.contains("description") && item["description"].is_null());
        QCOMPARE(told(2, "2027-02-10"), 1);
        QCOMPARE(told(1, "2027-02-10"), 0);
        QCOMPARE(told(3, "2027-02-10"), 0);
        // An event the same day and a working Sunday, nobody told.
        QVERIFY(call("POST", "/admin/calendar", admin, {{"day", "2027-02-10"}, {"kind", "event"}, {"title", "Lunch"},
                                                        {"description", " At noon "}, {"notify", false}}).ok());
        QVERIFY(call("POST", "/admin/calendar", admin, {{"day", "2027-02-14"}, {"kind", "working_day"}, {"title", "Audit"},
                                                        {"description", ""}, {"notify", false}}).ok());
        // The Sunday was added with notify off and the event on the 10th as well, so the count for
        // that date is still the 1 of the holiday.
        QCOMPARE(told(2, "2027-02-14"), 0);
        QCOMPARE(told(2, "2027-02-10"), 1);

        auto [after, shown] = month(admin, "/admin/calendar?month=2027-02");
        // The day has a holiday and an event on it, and the holiday decides its type.
        QCOMPARE(shown.value("2027-02-10").first, QStringLiteral("holiday"));
        QCOMPARE(shown.value("2027-02-10").second.size(), std::size_t(2));
        QCOMPARE(shown.value("2027-02-10").second[1]["description"], JsonValue("At noon"));
        QCOMPARE(shown.value("2027-02-14").first, QStringLiteral("workday")); // a working day on a Sunday
        QCOMPARE(shown.value("2027-02-14").second[0]["title"], JsonValue("Audit"));
        // The employees' month reads the same entries.
        const auto [mine, mineByDate] = month(vikram, "/work/month?month=2027-02");
        // Compares the type and the entries of both views, so an employee does not see a holiday
        // that the administrator's calendar does not have, or the other way round.
        QCOMPARE(mineByDate.value("2027-02-10"), shown.value("2027-02-10"));
        QCOMPARE(mineByDate.value("2027-02-14"), shown.value("2027-02-14"));

        // Removed: the day is a workday again; a second removal finds nothing.
        const QString path = QStringLiteral("/admin/calendar/%1").arg(sj::integer(item, "id"));
        const Reply removed = call("DELETE", path, admin);
        QVERIFY(removed.ok());
        QCOMPARE(removed.data(), JsonValue({{"removed", true}}));
        std::tie(after, shown) = month(admin, "/admin/calendar?month=2027-02");
        QCOMPARE(shown.value("2027-02-10").first, QStringLiteral("workday"));
        // The event stays when the holiday goes, so one entry is left and the type falls back to
        // that of a normal Wednesday.
        QCOMPARE(shown.value("2027-02-10").second.size(), std::size_t(1));
        QCOMPARE(call("DELETE", path, admin).status, 404);
        QCOMPARE(call("DELETE", "/admin/calendar/x", admin).status, 404);
    }

    // Rows of refused requests, with the longest accepted texts in between to show where the
    // limits lie: 120 characters pass and 121 do not. The month has to be yyyy-MM, with the zero
    // and without a day.
    void adminCalendarRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("status");

        const QString good = QStringLiteral(R"({"day":"2027-02-10","kind":"event","title":"Lunch","description":"","notify":false})");
        // Takes the accepted body and replaces one field. The value is given as JSON, so "null" is
        // the null and a text brings its own quotes.
        const auto with = [&good](const char *key, const QString &value) {
            JsonValue b = JsonValue::parse(good.toStdString());
            b[key] = JsonValue::parse(value.toStdString());
            return QString::fromStdString(b.dump());
        };
        QTest::newRow("month missing") << QByteArray("GET") << "/admin/calendar" << "" << true << 422;
        QTest::newRow("month without its zero") << QByteArray("GET") << "/admin/calendar?month=2027-2" << "" << true << 422;
        QTest::newRow("month 13") << QByteArray("GET") << "/admin/calendar?month=2027-13" << "" << true << 422;
        QTest::newRow("a day for a month") << QByteArray("GET") << "/admin/calendar?month=2027-02-01" << "" << true << 422;
        QTest::newRow("no such day") << QByteArray("POST") << "/admin/calendar" << with("day", R"("2027-02-30")") << true << 422;
        QTest::newRow("day missing") << QByteArray("POST") << "/admin/calendar" << with("day", "null") << true << 422;
        QTest::newRow("another kind") << QByteArray("POST") << "/admin/calendar" << with("kind", R"("meeting")") << true << 422;
        QTest::newRow("blank title") << QByteArray("POST") << "/admin/calendar" << with("title", R"("   ")") << true << 422;
        QTest::newRow("title too long") << QByteArray("POST") << "/admin/calendar"
                                        << with("title", QStringLiteral("\"%1\"").arg(QString(121, QLatin1Char('t')))) << true << 422;
        QTest::newRow("description too long") << QByteArray("POST") << "/admin/calendar"
                                              << with("description", QStringLiteral("\"%1\"").arg(QString(501, QLatin1Char('d')))) << true << 422;
        QTest::newRow("longest title and description") << QByteArray("POST") << "/admin/calendar"
            << with("title", QStringLiteral("\"%1\"").arg(QString(120, QLatin1Char('t')))) << true << 200;
        QTest::newRow("employee reads") << QByteArray("GET") << "/admin/calendar?month=2027-02" << "" << false << 403;
        QTest::newRow("employee adds") << QByteArray("POST") << "/admin/calendar" << good << false << 403;
        QTest::newRow("employee removes") << QByteArray("DELETE") << "/admin/calendar/1" << "" << false << 403;
    }

    void adminCalendarRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, admin);
        QFETCH(int, status);
        const QString token = signIn(admin ? QStringLiteral("BW001") : QStringLiteral("BW002"));
        const std::size_t before = m_service->state().list("calendar").size();
        const Reply r = call(method, path, token, body.isEmpty() ? JsonValue() : JsonValue::parse(body.toStdString()));
        QVERIFY2(r.status == status, r.raw.constData());
        // The number of entries grows by one for the accepted POST and stays the same for every
        // other row, reading ones included.
        QCOMPARE(m_service->state().list("calendar").size(), before + (status == 200 && method == "POST" ? 1 : 0));
    }

    // The demo's people at work keep sending desktop samples as the clock runs, so the views
    // do not turn to "PC app off" a few minutes after the start; a jump of the clock makes at
    // most a quarter of an hour of them per person, and the named sign-ins get none.
    void demoStaysAlive()
    {
        const QDateTime noon = ist(QStringLiteral("2026-12-15"), QStringLiteral("12:00"));
        m_now = noon;
        start();
        const QString admin = signIn(QStringLiteral("BW001"));
        // The people the demo keeps at work by making samples for them; the named sign-ins are not
        // among them, as the last loop checks.
        const qsizetype driven = Demo::drivenPeople(m_service->state()).size();
        QVERIFY(driven >= 40);
        // Minutes after noon, up to 15:00. The first step is the moment of the start, and the
        // others would find everyone silent if no samples were made as time passes.
        for (const int minutes : {0, 10, 45, 180}) {
            m_now = noon.addSecs(60 * minutes);
            const JsonValue summary = call("GET", "/admin/activity", admin).data()["summary"];
            const long long working = sj::integer(summary, "working_now");
            // Enough people have to be at work for the next check to mean something: with none
            // working, "fewer than half are offline" could not hold at all.
            QVERIFY2(working >= 5, summary.dump().c_str());
            QVERIFY2(sj::integer(summary, "active_now") > 0 && sj::integer(summary, "offline_now") < working / 2,
                     qPrintable(QStringLiteral("+%1 min: %2").arg(minutes).arg(QString::fromStdString(summary.dump()))));
            int atWork = 0, off = 0;
            const Reply live = call("GET", "/admin/live", admin);
            for (const JsonValue &person : live.data()["people"])
                if (sj::text(person, "state") == QLatin1String("working")) {
                    // Counts the same on the live board, which works out the state of the desktop
                    // for itself. Both views have to agree that fewer than half are off.
                    ++atWork;
                    off += sj::text(person["desktop"], "state") == QLatin1String("off");
                }
            QVERIFY2(atWork >= 5 && off < atWork / 2, qPrintable(QStringLiteral("+%1 min: %2 of %3 off").arg(minutes).arg(off).arg(atWork)));
        }
        // From 15:00 the clock jumps to 19:00. Samples for four hours would swell the list, so
        // there may be at most kCatchUpMinutes of them for each driven person, but there have to
        // be some.
        const std::size_t before = m_service->state().list("activity").size();
        m_now = noon.addSecs(7 * 3600);
        QVERIFY(call("GET", "/admin/live", admin).ok());
        QVERIFY(m_service->state().list("activity").size() - before <= std::size_t(DemoActivity::kCatchUpMinutes * driven));
        QVERIFY(m_service->state().list("activity").size() > before);
        for (const JsonValue &sample : m_service->state().list("activity"))
            QVERIFY(sj::integer(sample, "user_id") > 5);
    }

    // A data file kept from an earlier day starts on today: the demo's people have the days
    // between and a busy today, while what the user did keeps its dates and the named sign-ins
    // get no days made for them.
    void keptFileRolledToToday()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standin.json"));
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("12:00")); // a Tuesday
        start(file);
        QVERIFY(checkIn(signIn(QStringLiteral("BW002"))).ok());
        const QString admin = signIn(QStringLiteral("BW001"));
        QVERIFY(call("POST", "/admin/calendar", admin, {{"day", "2026-12-24"}, {"kind", "event"}, {"title", "Year-end party"}}).ok());
        // Letting the service go leaves the file behind as the next start will find it, three days
        // later on the clock.
        m_service.reset();

        m_now = ist(QStringLiteral("2026-12-18"), QStringLiteral("11:30")); // the Friday after
        start(file);
        const StandinState &state = m_service->state();
        // What the user did on the 15th still stands on the 15th. Moving the whole demo forward by
        // three days would have carried this check-in along.
        const std::optional<JsonValue> own = state.day(2, QDate(2026, 12, 15));
        QVERIFY(own);
        QCOMPARE(sj::text(*own, "check_in"), QStringLiteral("2026-12-15T12:00:00+05:30"));
        const JsonValue party = DayRules::calendarItems(state, QDate(2026, 12, 24));
        QVERIFY2(std::any_of(party.begin(), party.end(), [](const JsonValue &i) { return sj::text(i, "title") == QLatin1String("Year-end party"); }),
                 party.dump().c_str());
        // The two days in between and today are filled in for the demo's people. For the ids 2 to
        // 5, which belong to the named sign-ins, there must be no check-in on them.
        for (const QDate &date : {QDate(2026, 12, 16), QDate(2026, 12, 17), QDate(2026, 12, 18)}) {
            int demo = 0;
            for (int id = 2; id <= 45; ++id)
                if (const std::optional<JsonValue> day = state.day(id, date); day && sj::has(*day, "check_in")) {
                    QVERIFY2(id > 5, qPrintable(QStringLiteral("BW%1 on %2").arg(id).arg(Ist::dateText(date))));
                    ++demo;
                }
            QVERIFY2(demo >= 10, qPrintable(QStringLiteral("%1 at work on %2").arg(demo).arg(Ist::dateText(date))));
        }
        const QString token = signIn(QStringLiteral("BW001"));
        const JsonValue live = call("GET", "/admin/live", token).data();
        QVERIFY2(sj::integer(live["summary"], "working") >= 5, live["summary"].dump().c_str());
        QVERIFY(sj::integer(call("GET", "/admin/activity", token).data()["summary"], "active_now") > 0);
        const JsonValue history = call("GET", QStringLiteral("/admin/activity/7?date=2026-12-17"), token).data();
        // The person may have had that day off. Either there was activity of more than an hour, or
        // there is no day at all.
        QVERIFY2(sj::integer(history["totals"], "active_minutes") > 60 || !state.day(7, QDate(2026, 12, 17)),
                 history["totals"].dump().c_str());

        // Started again the same day, nothing moves.
        const qsizetype days = state.dayCount();
        m_service.reset();
        start(file);
        QCOMPARE(m_service->state().dayCount(), days);

        // A file of an earlier demo, which did not note its day, is read as made on its people's last day.
        m_service.reset();
        {
            QFile kept(file);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The file is read, its "demo" entry removed and the rest written back as compact
            // text, a form that is still accepted. The file is closed between reading and writing.
            JsonValue doc = DataFile::parse(kept.readAll());
            kept.close();
            QVERIFY(doc.is_object());
            doc.erase("demo");
            QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            kept.write(QByteArray::fromStdString(doc.dump()));
        }
        m_now = ist(QStringLiteral("2026-12-19"), QStringLiteral("11:30"));
        start(file);
        // One counter serves two checks: a demo person adds 1 and a named one 100. There are 40
        // demo ids in the range, so a sum of 100 or more can only come from a named person.
        int saturday = 0;
        for (int id = 2; id <= 45; ++id)
            if (const std::optional<JsonValue> day = std::as_const(*m_service).state().day(id, QDate(2026, 12, 19));
                day && sj::has(*day, "check_in"))
                saturday += id > 5 ? 1 : 100;
        QVERIFY2(saturday >= 10 && saturday < 100, qPrintable(QString::number(saturday)));
    }

    // What each form may send and is refused with a message, with nothing stored.
    void refusedBodies_data()
    {
        // Each row has a body that can be parsed but breaks one rule, and the exact message that
        // names it. They go for the edges: numbers too large for their type, dates outside 2000 to
        // 2100, texts one character too long and control characters.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        const QString person = QStringLiteral(R"("email":"new.person@brindlewick.example","role":"employee","work_mode":"content")");
        // Completes a valid person with the fields under test. Name, phone and the rest are left
        // to the row.
        const auto employee = [&](const QString &more) { return QStringLiteral("{%1,%2}").arg(person, more); };
        const QString smile = QStringLiteral("\U0001F600");
        // 1e19 is more than a 64-bit integer can hold, about 9.2e18. It has to be refused before
        // it is converted, and with the message of the range, not that of the fraction.
        QTest::newRow("rules: minutes past a long long") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                         << R"({"late_grace_minutes": 1e19})"
                                                         << "Grace period must be a whole number from 0 to 1440.";
        QTest::newRow("rules: a day longer than a day") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                        << R"({"standard_minutes": "1441"})"
                                                        << "Expected day must be a whole number from 0 to 1440.";
        QTest::newRow("rules: idle after 0") << "BW001" << QByteArray("PUT") << "/admin/settings" << R"({"idle_minutes": 0})"
                                             << "Idle after must be a whole number from 1 to 120.";
        QTest::newRow("rules: a weight of 1e308") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                  << R"({"score_work_weight": 1e308})" << "Work done can be at most 1000.";
        QTest::newRow("rules: points past the limit") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                      << R"({"weight_reels": "1000.5"})" << "Reels can be at most 1000.";
        QTest::newRow("rules: radius of a planet") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                   << R"({"office_radius_m": 6371000})"
                                                   << "Radius (metres) must be a whole number from 0 to 100000.";
        QTest::newRow("rules: bell in the name") << "BW001" << QByteArray("PUT") << "/admin/settings"
                                                 << R"({"company_name": "Brindle\u0007wick"})"
                                                 << "Company name cannot hold control characters.";
        QTest::newRow("rules: contact e-mail @") << "BW001" << QByteArray("PUT") << "/admin/settings" << R"({"contact_email": "@"})"
                                                 << "Contact email must be an e-mail address, or empty.";
        // Either count fits a 64-bit integer, but 9e18 twice does not. The limit applies to each
        // count, so the sum is not reached.
        QTest::newRow("day form: counts whose sum overflows")
            << "BW001" << QByteArray("POST") << "/admin/attendance"
            << R"({"user_id": 2, "work_date": "2026-12-14", "status": "present", "static_posts": 9000000000000000000,
                   "reels": 9000000000000000000})"
            << "static_posts must be a whole number up to 100000, or -1 to keep it.";
        QTest::newRow("day form: a day of 2101") << "BW001" << QByteArray("POST") << "/admin/attendance"
                                                 << R"({"user_id": 2, "work_date": "2101-01-03", "status": "absent"})"
                                                 << "work_date must be a date (yyyy-MM-dd).";
        // The emoji takes two UTF-16 units, so 159 letters and the emoji have a length of 161. The
        // limit counts units, and a check by visible characters would let this through.
        QTest::newRow("target: 160 characters ending in an emoji")
            << "BW001" << QByteArray("POST") << "/admin/targets"
            << QStringLiteral(R"({"kind":"work","title":"%1%2","period":"day","date":"2026-12-15","audience":"all"})")
                   .arg(QString(159, QLatin1Char('a')), smile)
            << "The target can have at most 160 characters.";
        QTest::newRow("target: details over 1000") << "BW001" << QByteArray("POST") << "/admin/targets"
                                                   << QStringLiteral(R"({"kind":"work","title":"Posts","details":"%1","period":"day","date":"2026-12-15","audience":"all"})")
                                                          .arg(QString(1001, QLatin1Char('d')))
                                                   << "The details can have at most 1000 characters.";
        QTest::newRow("target: reach past every audience")
            << "BW001" << QByteArray("POST") << "/admin/targets"
            << R"({"kind":"reach","platform":"Instagram","current_reach":1,"target_reach":1000000000000000,"period":"day","date":"2026-12-15","audience":"all"})"
            << "A reach can be at most 100000000000.";
        QTest::newRow("target: starting in 1999")
            << "BW001" << QByteArray("POST") << "/admin/targets"
            << R"({"kind":"work","title":"Posts","period":"custom","start_date":"1999-12-31","end_date":"2026-12-31","audience":"all"})"
            << "start_date must be a date (yyyy-MM-dd).";
        QTest::newRow("employee: a name of 100,000 characters") << "BW001" << QByteArray("POST") << "/admin/employees"
                                                                << employee(QStringLiteral(R"("name":"%1")").arg(QString(100000, QLatin1Char('n'))))
                                                                << "The name can have at most 100 characters.";
        QTest::newRow("employee: a line break in the name") << "BW001" << QByteArray("POST") << "/admin/employees"
                                                            << employee(QStringLiteral(R"("name":"Ravi\nKumar")"))
                                                            << "The name cannot hold control characters.";
        QTest::newRow("employee: e-mail @") << "BW001" << QByteArray("POST") << "/admin/employees"
                                            << R"({"name":"Ravi","email":"@","role":"employee","work_mode":"content"})"
                                            << "Enter a valid email.";
        QTest::newRow("employee: no such department") << "BW001" << QByteArray("POST") << "/admin/employees"
                                                      << employee(QStringLiteral(R"("name":"Ravi","department":"Skunkworks")"))
                                                      << "There is no department called \"Skunkworks\".";
        QTest::newRow("employee: no such designation") << "BW001" << QByteArray("PUT") << "/admin/employees/2"
                                                       << employee(QStringLiteral(R"("name":"Vikram Nair","employee_code":"BW002","designation":"Wizard")"))
                                                       << "There is no designation called \"Wizard\".";
        QTest::newRow("employee: joined in 2101") << "BW001" << QByteArray("POST") << "/admin/employees"
                                                  << employee(QStringLiteral(R"("name":"Ravi","joined_on":"2101-01-01")"))
                                                  << "joined_on must be a date (yyyy-MM-dd).";
        QTest::newRow("employee: a phone of 21") << "BW001" << QByteArray("POST") << "/admin/employees"
                                                 << employee(QStringLiteral(R"("name":"Ravi","phone":"+91 98450 12345 67890")"))
                                                 << "The phone number can have at most 20 characters.";
        // The same trap with another limit: 79 letters and two units are 81, one more than the 80
        // allowed.
        QTest::newRow("department: 79 and an emoji") << "BW001" << QByteArray("POST") << "/admin/org/department"
                                                     << QStringLiteral(R"({"name":"%1%2"})").arg(QString(79, QLatin1Char('a')), smile)
                                                     << "A name can have at most 80 characters.";
        QTest::newRow("role: escape in the name") << "BW001" << QByteArray("POST") << "/admin/org/designation"
                                                  << R"({"name":"Lead\u001bRed"})" << "A name cannot hold control characters.";
        QTest::newRow("calendar: 2101") << "BW001" << QByteArray("POST") << "/admin/calendar"
                                        << R"({"day":"2101-01-01","kind":"event","title":"Far off"})"
                                        << "day must be a date (yyyy-MM-dd).";
        QTest::newRow("calendar: tab in the title") << "BW001" << QByteArray("POST") << "/admin/calendar"
                                                    << R"({"day":"2026-12-24","kind":"event","title":"Party\ttime"})"
                                                    << "The title cannot hold control characters.";
        QTest::newRow("announcement: control in the title") << "BW001" << QByteArray("POST") << "/admin/announcements"
                                                            << R"({"title":"Hello\u0000","body":"Hi","audience":"all"})"
                                                            << "The title cannot hold control characters.";
        QTest::newRow("announcement: scheduled in 2101")
            << "BW001" << QByteArray("POST") << "/admin/announcements"
            << R"({"title":"Hello","body":"Hi","audience":"all","scheduled_at":"2101-01-01 10:00"})"
            << "scheduled_at must be an India date and time (yyyy-MM-dd HH:mm).";
        QTest::newRow("leave: from 1999") << "BW002" << QByteArray("POST") << "/leaves"
                                          << R"({"from_date":"1999-12-31","to_date":"2000-01-01","leave_type":"casual","reason":"Trip"})"
                                          << "Choose the leave dates, the first not after the last.";
        QTest::newRow("own name: a line break") << "BW002" << QByteArray("PUT") << "/me" << R"({"name":"Vikram\nNair"})"
                                                << "The name cannot hold control characters.";
        QTest::newRow("deletion: reason over 500") << "BW002" << QByteArray("POST") << "/me/deletion"
                                                   << QStringLiteral(R"({"password":"demo1234","reason":"%1"})").arg(QString(501, QLatin1Char('r')))
                                                   << "The reason can have at most 500 characters.";
    }

    void refusedBodies()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, message);
        const QString token = signIn(login);
        const JsonValue sent = JsonValue::parse(body.toStdString(), nullptr, false);
        // Makes sure that the row itself is valid JSON, apart from what it is meant to break;
        // otherwise the refusal could be for the wrong reason.
        QVERIFY2(!sent.is_discarded(), qPrintable(body.left(200)));
        // The whole document as text before and after: nothing may have been stored, in whatever
        // list. The sign-in comes first, because it does change the document.
        const std::string before = m_service->state().documentText();
        const Reply r = call(method, path, token, sent);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.message(), message);
        QVERIFY(m_service->state().documentText() == before);
    }

    // Names are trimmed, limited to 80 characters and compared without regard to case, each list
    // by itself. `text` is the stored name in the accepted rows and the message in the others.
    void adminOrgAdd_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<JsonValue>("body");
        QTest::addColumn<int>("status");
        // The stored name, or the refusal's message.
        QTest::addColumn<QString>("text");
        const QString longName = QString(81, QLatin1Char('a'));
        QTest::newRow("trimmed") << "/admin/org/department" << JsonValue({{"name", "  Brand Studio "}}) << 200 << "Brand Studio";
        QTest::newRow("designation, 80 characters") << "/admin/org/designation" << JsonValue({{"name", sj::str(longName.left(80))}})
                                                    << 200 << longName.left(80);
        QTest::newRow("blank") << "/admin/org/department" << JsonValue({{"name", "   "}}) << 422 << "Enter a name.";
        QTest::newRow("no name") << "/admin/org/designation" << JsonValue(sj::object()) << 422 << "Enter a name.";
        QTest::newRow("81 characters") << "/admin/org/department" << JsonValue({{"name", sj::str(longName)}}) << 422
                                       << "A name can have at most 80 characters.";
        QTest::newRow("duplicate in another case") << "/admin/org/department" << JsonValue({{"name", " marketing"}}) << 422
                                                   << "There is already a department called Marketing.";
        QTest::newRow("duplicate designation") << "/admin/org/designation" << JsonValue({{"name", "COPYWRITER"}}) << 422
                                               << "There is already a designation called Copywriter.";
        // A department's name may also be a designation's.
        QTest::newRow("other list's name") << "/admin/org/designation" << JsonValue({{"name", "Marketing"}}) << 200 << "Marketing";
        QTest::newRow("unknown list") << "/admin/org/team" << JsonValue({{"name", "Brand"}}) << 404 << "There is no such list.";
    }

    void adminOrgAdd()
    {
        QFETCH(QString, path);
        QFETCH(JsonValue, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        const QString admin = signIn(QStringLiteral("BW001"));
        // The lists as they were, for two uses: unchanged after a refusal, and as the base for the
        // new id.
        const JsonValue before = call("GET", "/admin/org", admin).data();
        QCOMPARE(call("POST", path, signIn(QStringLiteral("BW002")), body).status, 403);
        const Reply r = call("POST", path, admin, body);
        QCOMPARE(r.status, status);
        const JsonValue after = call("GET", "/admin/org", admin).data();
        if (status != 200) {
            QCOMPARE(r.message(), text);
            QCOMPARE(after, before);
            return;
        }
        const char *list = path.endsWith(QLatin1String("department")) ? "departments" : "designations";
        long long highest = 0;
        // The new entry gets the highest id of its own list plus one, and nobody has it yet. It is
        // appended, so it is the last one.
        for (const JsonValue &e : before[list])
            highest = std::max(highest, sj::integer(e, "id"));
        const JsonValue made = {{"id", highest + 1}, {"name", sj::str(text)}, {"people", 0}};
        QCOMPARE(r.data(), made);
        QCOMPARE(after[list].back(), made);
        QCOMPARE(after[list].size(), before[list].size() + 1);
    }

    // A rename reaches everyone who had the old name and the targets addressed to it; an
    // entry that people have stays until nobody has it.
    void adminOrgRenameAndRemove()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString vikram = signIn(QStringLiteral("BW002"));
        // Department 1 exists, so the refusal is about the person who asks. The body is sent with
        // the DELETE as well, which does not need it.
        for (const auto &[method, path] : {std::pair{"PUT", "/admin/org/department/1"}, std::pair{"DELETE", "/admin/org/department/1"}})
            QCOMPARE(call(method, path, vikram, {{"name", "Growth"}}).status, 403);

        const JsonValue target = {{"kind", "work"}, {"title", "Post 5 reels"}, {"details", ""}, {"period", "week"},
                                  {"date", "2026-12-17"}, {"start_date", "2026-12-15"}, {"end_date", "2026-12-15"},
                                  {"audience", "departments"}, {"values", {"Marketing", "Design"}}};
        QVERIFY(call("POST", "/admin/targets", admin, target).ok());
        // How many people have the first department now. The number comes back in the answer to
        // the rename and in the refusal of the removal.
        const long long marketing = sj::integer(call("GET", "/admin/org", admin).data()["departments"][0], "people");
        QVERIFY(marketing > 1);

        // Renamed: answered with its head count, the people and the target follow.
        const Reply renamed = call("PUT", "/admin/org/department/1", admin, {{"name", " Growth "}});
        QVERIFY2(renamed.ok(), renamed.raw.constData());
        QCOMPARE(renamed.data(), JsonValue({{"id", 1}, {"name", "Growth"}, {"people", marketing}}));
        QCOMPARE(sj::text(*m_service->state().user(2), "department"), QStringLiteral("Growth"));
        // The renamed department keeps its place in the audience, and the other one is untouched.
        QCOMPARE(m_service->state().list("targets").back()["audience_values"], JsonValue({"Growth", "Design"}));
        const JsonValue org = call("GET", "/admin/org", admin).data();
        QCOMPARE(org["departments"][0], renamed.data());
        // Another entry's name is refused, its own in another case is not; unknown ids are 404.
        QCOMPARE(call("PUT", "/admin/org/department/1", admin, {{"name", "design"}}).status, 422);
        // The entry's own name in another case is no duplicate, and the new spelling reaches the
        // people too.
        QVERIFY(call("PUT", "/admin/org/department/1", admin, {{"name", "GROWTH"}}).ok());
        QCOMPARE(sj::text(*m_service->state().user(2), "department"), QStringLiteral("GROWTH"));
        for (const char *path : {"/admin/org/department/999", "/admin/org/department/x", "/admin/org/designation/999"})
            QCOMPARE(call("PUT", path, admin, {{"name", "Other"}}).status, 404);

        // Removal: refused while people have it, with how many.
        const Reply refused = call("DELETE", "/admin/org/department/1", admin);
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.message(), QStringLiteral("%1 people have this department. Move them first, or rename it instead.").arg(marketing));
        QCOMPARE(call("GET", "/admin/org", admin).data()["departments"].size(), org["departments"].size());
        // Moves everyone but user 2 out of the department, straight in the state, to come to the
        // message for a single person.
        for (JsonValue &u : m_service->state().list("users"))
            if (sj::text(u, "department") == QLatin1String("GROWTH") && sj::integer(u, "id") != 2)
                u["department"] = "Design";
        QCOMPARE(call("DELETE", "/admin/org/department/1", admin).message(),
                 QStringLiteral("1 person has this department. Move them first, or rename it instead."));
        // Someone turned off still has it, and gets it back when turned on again.
        QVERIFY(call("POST", "/admin/employees/2/active", admin, {{"active", false}}).ok());
        // Turned off, the person still counts. Were they left out, the department could be removed
        // and they would come back with one that does not exist.
        QCOMPARE(sj::integer(call("GET", "/admin/org", admin).data()["departments"][0], "people"), 1);
        QCOMPARE(call("DELETE", "/admin/org/department/1", admin).message(),
                 QStringLiteral("1 person has this department. Move them first, or rename it instead."));
        (*m_service->state().user(2))["department"] = "Design";
        const Reply removed = call("DELETE", "/admin/org/department/1", admin);
        QVERIFY2(removed.ok(), removed.raw.constData());
        QCOMPARE(removed.data(), JsonValue({{"removed", true}}));
        const JsonValue left = call("GET", "/admin/org", admin).data();
        QCOMPARE(left["departments"].size(), org["departments"].size() - 1);
        QCOMPARE(left["departments"][0]["name"], JsonValue("Operations"));
        // Gone for good: a second removal finds no entry, and a list that does not exist is a 404
        // too.
        QCOMPARE(call("DELETE", "/admin/org/department/1", admin).status, 404);
        QCOMPARE(call("DELETE", "/admin/org/role/2", admin).status, 404);
    }

    // What the compose form may send and is refused, with nothing stored or sent.
    void announcementRefusals_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank title") << "BW001" << R"({"title":"  ","body":"Hi","audience":"all","values":[]})" << 422
                                     << "Add a title and a message.";
        // Both the message and the audience are wrong here. The expected text shows which check
        // comes first, and the form shows that one message.
        QTest::newRow("blank message before the audience") << "BW001" << R"({"title":"Hi","body":" ","audience":"teams"})" << 422
                                                           << "Add a title and a message.";
        QTest::newRow("unknown audience") << "BW001" << R"({"title":"Hi","body":"Hi","audience":"teams","values":[]})" << 422
                                          << "audience must be all, departments, designations or people.";
        QTest::newRow("departments, none chosen") << "BW001" << R"({"title":"Hi","body":"Hi","audience":"departments","values":[]})"
                                                  << 422 << "Choose who should receive this.";
        QTest::newRow("unknown department") << "BW001"
                                            << R"({"title":"Hi","body":"Hi","audience":"departments","values":["Marketing","Nowhere"]})"
                                            << 422 << "There is no department called \"Nowhere\".";
        QTest::newRow("unknown role") << "BW001" << R"({"title":"Hi","body":"Hi","audience":"designations","values":["Pilot"]})"
                                      << 422 << "There is no role called \"Pilot\".";
        // The ids come as text, as the form sends them. One good id does not carry the bad one:
        // the message names the one that was not found.
        QTest::newRow("unknown person") << "BW001" << R"({"title":"Hi","body":"Hi","audience":"people","values":["2","999"]})"
                                        << 422 << "Nobody active has the id 999.";
        QTest::newRow("moment unreadable") << "BW001"
                                           << R"({"title":"Hi","body":"Hi","audience":"all","values":[],"scheduled_at":"tomorrow"})"
                                           << 422 << "scheduled_at must be an India date and time (yyyy-MM-dd HH:mm).";
        QTest::newRow("no such day") << "BW001"
                                     << R"({"title":"Hi","body":"Hi","audience":"all","values":[],"scheduled_at":"2026-02-30 10:00"})"
                                     << 422 << "scheduled_at must be an India date and time (yyyy-MM-dd HH:mm).";
        QTest::newRow("an employee") << "BW002" << R"({"title":"Hi","body":"Hi","audience":"all","values":[]})" << 403
                                     << "Only administrators can do this.";
    }
    void announcementRefusals()
    {
        QFETCH(QString, login);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString admin = signIn(QStringLiteral("BW001"));
        // Uses the token at hand where the row is the administrator's, so that just the last row
        // signs in a second person.
        const QString token = login == QLatin1String("BW001") ? admin : signIn(login);
        const std::size_t notes = m_service->state().list("notifications").size();
        const Reply r = call("POST", "/admin/announcements", token, parsed(body.toUtf8().constData()));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        QCOMPARE(m_service->state().list("notifications").size(), notes);
        // The demo has four announcements, and after each refusal there are still four. The number
        // of alerts is compared as well, since a message could be sent without being stored.
        QCOMPARE(call("GET", "/admin/announcements", admin).data()["items"].size(), std::size_t(4));
        if (status == 403) {
            QCOMPARE(call("GET", "/admin/announcements", token).status, 403);
            QCOMPARE(call("DELETE", "/admin/announcements/1", token).status, 403);
        }
    }

    // Sent at once, scheduled and sent when the clock passes its moment, read, cancelled.
    void announcementsSentReadAndCancelled()
    {
        const QString admin = signIn(QStringLiteral("BW001"));
        const QString rahul = signIn(QStringLiteral("BW004"));
        const auto listed = [&] { return call("GET", "/admin/announcements", admin).data()["items"]; };
        // Reads the list again for each look, so status, moments and read count are those after
        // the latest step; null when there is no such id.
        const auto find = [&](long long id) {
            for (const JsonValue &a : listed())
                if (sj::integer(a, "id") == id)
                    return a;
            return JsonValue();
        };
        // The alerts of one person that belong to one announcement. This is how the test tells
        // whether it reached the person, and whether it did so once.
        const auto notesFor = [&](const QString &token, long long id) {
            QList<JsonValue> out;
            const Reply listed = call("GET", "/notifications?limit=100", token);
            for (const JsonValue &n : listed.data()["items"])
                if (sj::text(n, "type") == QLatin1String("announcement") && sj::integer(n["data"], "announcement_id") == id)
                    out.append(n);
            return out;
        };

        // The demo's: newest first, every moment with its offset, the kick-off's reads from its notifications.
        const JsonValue demo = listed();
        QCOMPARE(demo.size(), std::size_t(4));
        QStringList statuses;
        for (std::size_t i = 0; i < demo.size(); ++i) {
            statuses << sj::text(demo[i], "status");
            if (i > 0)
                QVERIFY(Ist::parseIso(sj::text(demo[i - 1], "created_at")) >= Ist::parseIso(sj::text(demo[i], "created_at")));
            for (const char *key : {"scheduled_at", "sent_at", "created_at"})
                if (demo[i][key].is_string())
                    QVERIFY2(sj::text(demo[i], key).endsWith(QLatin1String("+05:30")), key);
            for (const char *key : {"id", "title", "body", "status", "image_url", "audience_label", "recipient_count", "read_count",
                                    "scheduled_at", "sent_at", "created_at"})
                QVERIFY2(demo[i].contains(key), key);
        }
        QCOMPARE(statuses, (QStringList{"scheduled", "cancelled", "sent", "sent"}));
        QCOMPARE(sj::text(demo[3], "title"), QStringLiteral("Winter campaign kick-off"));
        QCOMPARE(sj::integer(demo[3], "recipient_count"), 4);
        QCOMPARE(sj::integer(demo[3], "read_count"), 1);
        // Half of those who got it have read it, rounded up: 5 people would give 3.
        QCOMPARE(sj::integer(demo[2], "read_count"), (sj::integer(demo[2], "recipient_count") + 1) / 2);

        // Now, to a department: everyone active in it, the administrator too.
        long long operations = 0;
        const Reply org = call("GET", "/admin/org", admin);
        for (const JsonValue &d : org.data()["departments"])
            if (sj::text(d, "name") == QLatin1String("Operations"))
                operations = sj::integer(d, "people");
        QVERIFY(operations > 1);
        Reply r = call("POST", "/admin/announcements", admin,
                       {{"title", " Fire drill "}, {"body", "At 3 PM today."}, {"audience", "departments"}, {"values", {"Operations"}}});
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(sj::text(r.data(), "status"), QStringLiteral("sent"));
        QCOMPARE(sj::integer(r.data(), "recipient_count"), operations);
        const long long drill = sj::integer(r.data()["announcement"], "id");
        QCOMPARE(sj::text(find(drill), "title"), QStringLiteral("Fire drill"));
        QCOMPARE(sj::text(find(drill), "audience_label"), QStringLiteral("Departments: Operations"));
        QCOMPARE(sj::text(listed()[0], "title"), QStringLiteral("Fire drill"));
        QCOMPARE(notesFor(admin, drill).size(), 1);
        const QList<JsonValue> rahulNotes = notesFor(rahul, drill);
        QCOMPARE(rahulNotes.size(), 1);
        QCOMPARE(rahulNotes[0]["data"], JsonValue({{"type", "announcement"}, {"announcement_id", drill}}));
        QCOMPARE(sj::integer(find(drill), "read_count"), 0);
        QVERIFY(call("POST", "/notifications/" + QString::number(sj::integer(rahulNotes[0], "id")) + "/read", rahul, sj::object()).ok());
        // The read count is worked out from the alerts, so reading one of them is enough to raise
        // it.
        QCOMPARE(sj::integer(find(drill), "read_count"), 1);
        // What has gone out cannot be called back, so it is a conflict and not a success without
        // effect.
        QCOMPARE(call("DELETE", "/admin/announcements/" + QString::number(drill), admin).status, 409);

        // A moment already past goes out at once.
        r = call("POST", "/admin/announcements", admin,
                 {{"title", "Late"}, {"body", "B"}, {"audience", "people"}, {"values", {"4"}}, {"scheduled_at", "2026-12-15 08:00"}});
        QCOMPARE(sj::text(r.data(), "status"), QStringLiteral("sent"));

        // A moment ahead waits until the clock passes it; any request then sends it.
        r = call("POST", "/admin/announcements", admin,
                 {{"title", "Lunch"}, {"body", "Pizza at 1."}, {"audience", "people"}, {"values", {"4", 2}}, {"scheduled_at", "2026-12-15 10:30"}});
        QCOMPARE(sj::text(r.data(), "status"), QStringLiteral("scheduled"));
        QCOMPARE(sj::integer(r.data(), "recipient_count"), 2);
        const long long lunch = sj::integer(r.data()["announcement"], "id");
        QCOMPARE(sj::text(find(lunch), "scheduled_at"), QStringLiteral("2026-12-15T10:30:00+05:30"));
        QVERIFY(find(lunch)["sent_at"].is_null());
        QCOMPARE(notesFor(rahul, lunch).size(), 0);
        // One minute before the moment nothing may have been sent, although this very request made
        // the service look at the clock.
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("10:29"));
        QCOMPARE(notesFor(rahul, lunch).size(), 0);
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("10:31"));
        QVERIFY(call("GET", "/notifications/unread-count", rahul).ok());
        // The request was for a count of unread alerts and had nothing to do with announcements,
        // yet the message was sent on the way.
        QCOMPARE(m_service->state().list("notifications").back()["data"]["announcement_id"], JsonValue(lunch));
        QCOMPARE(notesFor(rahul, lunch).size(), 1);
        QCOMPARE(sj::text(find(lunch), "status"), QStringLiteral("sent"));
        // The moment of sending is when the request came, 10:31, while scheduled_at keeps 10:30.
        QCOMPARE(sj::text(find(lunch), "sent_at"), QStringLiteral("2026-12-15T10:31:00+05:30"));
        QCOMPARE(sj::integer(find(lunch), "recipient_count"), 2);

        // Cancelled before its moment: it never goes out.
        r = call("POST", "/admin/announcements", admin,
                 {{"title", "Audit"}, {"body", "B"}, {"audience", "all"}, {"values", sj::array()}, {"scheduled_at", "2026-12-16T09:00:00+05:30"}});
        const long long audit = sj::integer(r.data()["announcement"], "id");
        QCOMPARE(sj::text(find(audit), "status"), QStringLiteral("scheduled"));
        r = call("DELETE", "/admin/announcements/" + QString::number(audit), admin);
        QVERIFY2(r.ok(), r.raw.constData());
        QCOMPARE(sj::text(r.data()["announcement"], "status"), QStringLiteral("cancelled"));
        QCOMPARE(call("DELETE", "/admin/announcements/" + QString::number(audit), admin).status, 409);
        QCOMPARE(call("DELETE", "/admin/announcements/999", admin).status, 404);
        QCOMPARE(call("DELETE", "/admin/announcements/x", admin).status, 404);
        m_now = ist(QStringLiteral("2026-12-16"), QStringLiteral("09:05"));
        // The clock is past the planned moment, and the cancelled one has neither changed its
        // status nor reached anyone.
        QCOMPARE(sj::text(find(audit), "status"), QStringLiteral("cancelled"));
        QCOMPARE(notesFor(rahul, audit).size(), 0);
        // The demo's town hall went out on the way: to every active employee, not the administrators.
        QCOMPARE(sj::text(listed()[0], "title"), QStringLiteral("Audit"));
        JsonValue townHall;
        for (const JsonValue &a : listed())
            if (sj::text(a, "title") == QLatin1String("Town hall at 11"))
                townHall = a;
        // At 09:05 it is still waiting and at 10:00 it has been sent, so its moment lies between
        // the two.
        QCOMPARE(sj::text(townHall, "status"), QStringLiteral("scheduled"));
        m_now = ist(QStringLiteral("2026-12-16"), QStringLiteral("10:00"));
        townHall = find(sj::integer(townHall, "id"));
        QCOMPARE(sj::text(townHall, "status"), QStringLiteral("sent"));
        QCOMPARE(notesFor(rahul, sj::integer(townHall, "id")).size(), 1);
        QCOMPARE(notesFor(admin, sj::integer(townHall, "id")).size(), 0);
    }

    // ---- the hostile mix ----

    void chaosPlansRepeat()
    {
        // Three routes, interleaved; the choices for one route do not depend on the others.
        const QList<QPair<QByteArray, QByteArray>> routes{{"GET", "/me"}, {"GET", "/attendance/today"}, {"POST", "/work"}};
        // `again` has the same seed as `first` and must give the same plans. `alone` has it too
        // but is asked for one route only, and `other` has a different seed.
        Chaos first(7, 1.0), again(7, 1.0), alone(7, 1.0), other(8, 1.0);
        QList<Chaos::Plan> mine, mineAlone;
        bool differs = false;
        for (int k = 0; k < 300; ++k) {
            // Mixes the three routes in an uneven order. With a simple round each route would sit
            // at a fixed distance, and a dependence on the others could stay hidden.
            const auto &[method, path] = routes[(k * 7 + k / 5) % routes.size()];
            const Chaos::Plan a = first.plan(method, path, "page=1");
            const Chaos::Plan b = again.plan(method, path, "page=1");
            QCOMPARE(int(a.kind), int(b.kind));
            QCOMPARE(a.delayMs, b.delayMs);
            QCOMPARE(a.status, b.status);
            QCOMPARE(a.callHandler, b.callHandler);
            QCOMPARE(a.salt, b.salt);
            const Chaos::Plan c = other.plan(method, path, "page=1");
            differs = differs || c.salt != a.salt;
            if (path == "/me")
                mine << a;
        }
        // Asks for /me as often as it came up in the mix, without the other routes in between. The
        // plans have to be the same, so a plan depends on the seed, the request and how often it
        // was made.
        for (qsizetype k = 0; k < mine.size(); ++k)
            mineAlone << alone.plan("GET", "/me", "page=1");
        for (qsizetype k = 0; k < mine.size(); ++k) {
            QCOMPARE(int(mineAlone[k].kind), int(mine[k].kind));
            QCOMPARE(mineAlone[k].salt, mine[k].salt);
        }
        QVERIFY(differs);
        // Another query is another request.
        Chaos query(7, 1.0);
        bool queryDiffers = false;
        for (int k = 0; k < 20; ++k)
            queryDiffers = queryDiffers || query.plan("GET", "/me", "page=2").salt != mineAlone[k].salt;
        QVERIFY(queryDiffers);
    }

    // The scale shortens the delays alone. The kinds and statuses are checked for each scale,
    // since tests run with small delays or none.
    void chaosMixBounds_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("real delays") << 1.0;
        QTest::newRow("scaled down") << 0.1;
        QTest::newRow("no delays") << 0.0;
    }

    void chaosMixBounds()
    {
        QFETCH(double, scale);
        Chaos chaos(2026, scale);
        QSet<int> kinds;
        QSet<int> statuses;
        bool afterHandler = false, insteadOfHandler = false;
        for (int k = 0; k < 3000; ++k) {
            // 40 paths take turns, the odd ones with GET and the even ones with PUT, so the 3000
            // plans spread over many requests and both methods.
            const Chaos::Plan p = chaos.plan(k % 2 ? "GET" : "PUT", "/route/" + QByteArray::number(k % 40), {});
            kinds << int(p.kind);
            // Three seconds is the longest real delay; the extra millisecond leaves room for
            // rounding after scaling, also at scale 0.
            QVERIFY(p.delayMs >= 0 && p.delayMs <= 3000 * scale + 1);
            if (p.kind == Chaos::Kind::error) {
                statuses << p.status;
                (p.callHandler ? afterHandler : insteadOfHandler) = true;
            }
            // Only an error, a page of HTML and an empty answer can do without the service's own
            // work. Every other kind changes a real reply, so there has to be one.
            if (p.kind != Chaos::Kind::error && p.kind != Chaos::Kind::html && p.kind != Chaos::Kind::empty)
                QVERIFY(p.callHandler);
        }
        // wrongFields is the last of the kinds, so its number plus one is how many there are; each
        // has to have come up.
        QCOMPARE(kinds.size(), int(Chaos::Kind::wrongFields) + 1);
        QVERIFY2(!statuses.contains(401), "a 401 would sign the client out");
        QCOMPARE(statuses, (QSet<int>{400, 403, 404, 409, 422, 429, 500, 502, 503}));
        // Errors come in two sorts: instead of the write, and after it was carried out. The second
        // is the harder one for a client, which then does not know that its change was stored.
        QVERIFY(afterHandler && insteadOfHandler);
        // The sign-in is always the real one, at once.
        for (int k = 0; k < 50; ++k) {
            const Chaos::Plan p = chaos.plan("POST", "/auth/login", {});
            QCOMPARE(int(p.kind), int(Chaos::Kind::real));
            QCOMPARE(p.delayMs, 0);
        }
    }

    void chaosManglesTypes()
    {
        const JsonValue values = parsed(R"([null, "", "text", 0, 5, 1.5, true, false, {}, {"a":1}, [], [1,2]])");
        // Forty seeds for each value, since the replacement is drawn at random and one draw would
        // try just one of the possible types.
        for (quint64 seed = 1; seed <= 40; ++seed) {
            std::mt19937_64 rng(seed);
            for (const JsonValue &v : values) {
                const JsonValue w = Chaos::otherType(v, rng);
                // Whole numbers and fractions are different types in the JSON library but both are
                // numbers to a client, so changing one into the other does not count.
                QVERIFY2(w.type() != v.type() && !(w.is_number() && v.is_number()), v.dump().c_str());
            }
        }
        // Fields change type at any depth; the record stays a record.
        const JsonValue record = parsed(R"({"id":3,"name":"Vikram","days":[{"date":"2026-12-14","minutes":480}],
                                            "team":{"lead":{"id":1,"name":"Asha"}},"active":true})");
        bool top = false, deep = false;
        for (quint64 seed = 1; seed <= 60; ++seed) {
            std::mt19937_64 rng(seed);
            JsonValue m = record;
            Chaos::mangleFields(m, rng);
            QVERIFY(m.is_object());
            QCOMPARE(m.size(), record.size());
            top = top || m["id"].type() != record["id"].type();
            // Asked step by step, because `team` or `lead` may themselves have been replaced by
            // something that has no fields.
            deep = deep || (m["team"].is_object() && m["team"]["lead"].is_object()
                            && m["team"]["lead"]["id"].type() != record["team"]["lead"]["id"].type());
        }
        QVERIFY(top && deep);
        // Invalid UTF-8 lands inside a string, so the rest is still the JSON that was sent.
        std::mt19937_64 rng(3);
        const QByteArray bad = Chaos::withBadUtf8({{"ok", true}, {"data", {{"name", "Vikram"}}}}, rng);
        QStringDecoder decode(QStringDecoder::Utf8);
        // The decoder works when its result is turned into a QString, so this line has to come
        // before hasError() is asked.
        const QString text = decode(bad);
        QVERIFY(decode.hasError());
        // Everything up to the opening quote of the name and everything from its text on is
        // unchanged, which leaves the bad bytes between them and the structure whole.
        QVERIFY2(bad.startsWith(R"({"ok":true,"data":{"name":")") && bad.endsWith(R"(Vikram"}})"), bad.constData());
    }

    void chaosRepliesOverHttp()
    {
        m_service.reset();
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("11:30"));
        StandinConfig config;
        config.clock = [this] { return m_now; };
        config.demo = &sharedDemo;
        config.chaosSeed = 42;
        // At a hundredth the longest delay is 30 ms, so 160 requests one after another stay quick.
        config.chaosDelayScale = 0.01;
        m_service = std::make_unique<StandinService>(config);
        QString error;
        QVERIFY2(m_service->loadOrCreate(&error) && m_service->listen(0, &error), qPrintable(error));
        const QString token = signIn(QStringLiteral("BW002"));
        QVERIFY(!token.isEmpty());

        // A second Chaos with the seed and scale of the service's own foretells each answer. The
        // sign-in above does not disturb it, since the plans for one route do not depend on the
        // others.
        Chaos twin(42, 0.01);
        QSet<int> seen;
        for (int k = 0; k < 160; ++k) {
            const Chaos::Plan plan = twin.plan("GET", "/me", {});
            // Sent by hand and not through call(), as the network error and the declared length
            // are needed, and finish() gives neither.
            QNetworkReply *sent = m_net.sendCustomRequest(request(QStringLiteral("/me"), token, {}), "GET");
            QSignalSpy done(sent, &QNetworkReply::finished);
            // A reply cut short or with an error finishes as well, so this waits for the end and
            // not for success.
            QVERIFY(sent->isFinished() || done.wait(10000));
            const QNetworkReply::NetworkError netError = sent->error();
            const QByteArray declared = sent->rawHeader("Content-Length");
            const Reply r = finish(sent);
            const QByteArray what = QByteArray("request ") + QByteArray::number(k) + ' ' + Chaos::kindName(plan.kind) + ": " + r.raw.left(120);
            seen << int(plan.kind);
            switch (plan.kind) {
            case Chaos::Kind::real:
            case Chaos::Kind::delayed:
                QVERIFY2(r.status == 200 && r.ok() && r.data()["user"].is_object(), what.constData());
                break;
            case Chaos::Kind::error:
                QVERIFY2(r.status == plan.status, what.constData());
                // An error comes either in the service's own form, with a code that names the
                // status, or without it. The plan says which, and the reply has to agree in both
                // directions.
                QVERIFY2(plan.envelope == (r.body.is_object() && r.code() == QStringLiteral("chaos_%1").arg(plan.status)), what.constData());
                break;
            case Chaos::Kind::html:
                QVERIFY2(r.status == plan.status && r.contentType.startsWith("text/html") && r.raw.startsWith("<!doctype html>"), what.constData());
                break;
            case Chaos::Kind::empty:
                QVERIFY2(r.status == 200 && r.raw.isEmpty(), what.constData());
                break;
            case Chaos::Kind::truncated:
                // The header promises more bytes than arrive, and the network layer reports that
                // as an error although a status was received.
                QVERIFY2(netError != QNetworkReply::NoError && r.raw.size() < declared.toLongLong(), what.constData());
                break;
            case Chaos::Kind::badUtf8: {
                QStringDecoder decode(QStringDecoder::Utf8);
                const QString text = decode(r.raw);
                // The text is decoded for its error flag alone; the status is still 200, so only
                // the bytes are wrong.
                QVERIFY2(r.status == 200 && decode.hasError(), what.constData());
                break;
            }
            case Chaos::Kind::wrongData:
                // The envelope is intact and "data" has another type; in the next case "data" is
                // still an object and the fields within it have changed.
                QVERIFY2(r.status == 200 && r.ok() && !r.data().is_object(), what.constData());
                break;
            case Chaos::Kind::wrongFields:
                QVERIFY2(r.status == 200 && r.ok() && r.data().is_object(), what.constData());
                break;
            }
        }
        // All kinds have come up, so each branch above has been run at least once. With a fixed
        // seed this does not vary from run to run.
        QCOMPARE(seen.size(), int(Chaos::Kind::wrongFields) + 1);
        // Nothing is still held back when the last answer has arrived; a delayed reply that was
        // forgotten would be counted here.
        QCOMPARE(m_service->chaos()->pending(), 0);
        // Sign-in is honest throughout.
        for (int k = 0; k < 5; ++k)
            QVERIFY(!signIn(QStringLiteral("BW003")).isEmpty());
    }

    // The history's length: the days go back as far as asked and no further, and a history
    // asked for carries one administrator alert per late arrival and per early check-out of
    // it; the default history is the longer one and has none.
    void demoHistoryDays()
    {
        m_now = ist(QStringLiteral("2026-12-15"), QStringLiteral("10:00"));
        const QDate today = Ist::dateOf(m_now);
        // The first date on which anyone has a day. Entries without a readable date are passed
        // over, and without any day the answer is an invalid date.
        const auto earliest = [](const JsonValue &doc) {
            QDate first;
            for (const JsonValue &d : doc["days"]) {
                const QDate date = Ist::parseDate(sj::text(d, "work_date"));
                if (date.isValid() && (!first.isValid() || date < first))
                    first = date;
            }
            return first;
        };
        // The administrator's alerts about lateness and early check-outs, as type and date.
        // Several people can be late on one day, hence a hash that keeps more than one value under
        // a key.
        const auto alerts = [](const JsonValue &doc) {
            QMultiHash<QString, QString> out; // type -> date
            for (const JsonValue &n : doc["notifications"])
                if (sj::integer(n, "user_id") == 1 && (sj::text(n, "type") == QLatin1String("late") || sj::text(n, "type") == QLatin1String("early_checkout")))
                    out.insert(sj::text(n, "type"), sj::text(n["data"], "date"));
            return out;
        };

        // Made directly, without a service, and with 0 for the number of people, which leaves it
        // at the default.
        const JsonValue standard = sharedDemo(m_now, 0).state.document();
        QCOMPARE(earliest(standard), today.addDays(-Demo::kDefaultDays));
        QVERIFY(alerts(standard).isEmpty());

        m_service.reset();
        StandinConfig config;
        config.clock = [this] { return m_now; };
        config.people = 12;
        config.days = 20;
        m_service = std::make_unique<StandinService>(config);
        QString error;
        QVERIFY2(m_service->loadOrCreate(&error), qPrintable(error));
        const JsonValue doc = m_service->state().document();
        // 20 days before 15 December is 25 November. It matters that this is a workday: on a day
        // off the first day with a record would be a later one.
        QCOMPARE(earliest(doc), today.addDays(-20)); // a Wednesday, a workday
        QMultiHash<QString, QString> expected;
        for (const JsonValue &d : doc["days"]) {
            const QDate date = Ist::parseDate(sj::text(d, "work_date"));
            // Today is still under way and is left out; the history's alerts are for the days
            // before it.
            if (date >= today)
                continue;
            const QString status = sj::text(d, "status");
            // The two conditions stand apart, because someone can come late and leave early on the
            // same day, which makes two alerts.
            if (sj::flag(d, "is_late"))
                expected.insert(QStringLiteral("late"), Ist::dateText(date));
            if (status == QLatin1String("half_day") || status == QLatin1String("short_day"))
                expected.insert(QStringLiteral("early_checkout"), Ist::dateText(date));
        }
        // Both kinds have to occur, or the comparison below would pass with two empty lists.
        QVERIFY(expected.count(QStringLiteral("late")) > 0 && expected.count(QStringLiteral("early_checkout")) > 0);
        const QMultiHash<QString, QString> got = alerts(doc);
        QCOMPARE(got.size(), expected.size());
        for (const QString &type : {QStringLiteral("late"), QStringLiteral("early_checkout")}) {
            // The hash gives its values in no fixed order, so both lists are sorted before they
            // are compared.
            QStringList want = expected.values(type), have = got.values(type);
            want.sort();
            have.sort();
            QCOMPARE(have, want);
        }
        // An alert is dated when its day happened, so the list pages in the day's order.
        for (const JsonValue &n : doc["notifications"])
            if (sj::text(n, "type") == QLatin1String("late") && sj::integer(n, "user_id") == 1)
                QCOMPARE(Ist::dateText(Ist::dateOf(Ist::parseIso(sj::text(n, "created_at")))), sj::text(n["data"], "date"));
    }
};
// The guiless main starts a QCoreApplication, which gives the service and the network requests
// their event loop and needs no display.
QTEST_GUILESS_MAIN(StandinTest)
#include "test_standin.moc"
