// The administrators' attendance service against the test server: what each call sends, ids
// that cannot name a path, replies of another shape and failures.
#include "core/services/services.h"
#include "services/service_suite.h"
#include "support/tasks.h"

#include <QtTest>
#include <functional>
#include <vector>

using ServiceSuite::dropValue;

namespace {

using Call = std::function<QCoro::Task<>(const AdminAttendanceService &)>;

// One row of sends(): the tag names it in the test output, the call is run on the service, and the
// line is the whole request expected, as ServiceSuite::line() writes it. Paths there stay
// percent-encoded while queries are decoded, hence "a%2Fb%20c" in a path but "Sales & Ops" in a
// query.
struct Sent {
    const char *tag;
    Call call;
    QString line;
};

// Built once on first use and kept for the whole run, so the reference and the tags stay valid and
// an index taken in sends_data() still names the same row in sends().
const std::vector<Sent> &sentCases()
{
    // Periods end on the held clock's day in India, 17 December, and count that day: 7 days run
    // from the 11th to the 17th, 1 day is the 17th alone. In the log calls the page number is not
    // sent; limit and offset are, and an empty status is left out of the query.
    static const std::vector<Sent> cases = {
        {"log page", [](const AdminAttendanceService &s) { return dropValue(s.log(7, QStringLiteral("late"), 2, 30, 30)); },
         QStringLiteral("GET /admin/attendance?from=2026-12-11&to=2026-12-17&status=late&limit=30&offset=30")},
        {"log of every status", [](const AdminAttendanceService &s) { return dropValue(s.log(1, QString(), 1, 30, 0)); },
         QStringLiteral("GET /admin/attendance?from=2026-12-17&to=2026-12-17&limit=30&offset=0")},
        {"one day", [](const AdminAttendanceService &s) { return dropValue(s.day(5, QStringLiteral("2026-12-01"))); },
         QStringLiteral("GET /admin/attendance?user_id=5&from=2026-12-01&to=2026-12-01&limit=1")},
        {"save day", [](const AdminAttendanceService &s) { return s.saveDay(JsonValue::parse(R"({"user_id":5,"status":"auto","check_in":null})")); },
         QStringLiteral(R"(POST /admin/attendance {"user_id":5,"status":"auto","check_in":null})")},
        {"check in at a time", [](const AdminAttendanceService &s) { return s.checkIn(7, QTime(9, 5)); },
         QStringLiteral(R"(POST /admin/attendance/check-in {"user_id":7,"time":"09:05"})")},
        {"check in now", [](const AdminAttendanceService &s) { return s.checkIn(7, std::nullopt); },
         QStringLiteral(R"(POST /admin/attendance/check-in {"user_id":7,"time":null})")},
        {"check out, id encoded", [](const AdminAttendanceService &s) { return s.checkOut(JsonValue("a/b c"), std::nullopt, QStringLiteral("  left early ")); },
         QStringLiteral(R"(POST /admin/attendance/a%2Fb%20c/check-out {"time":null,"reason":"left early"})")},
        {"register of a department", [](const AdminAttendanceService &s) { return dropValue(s.monthRegister(QDate(2026, 3, 15), QStringLiteral("Sales & Ops"))); },
         QStringLiteral("GET /admin/register?month=2026-03&department=Sales & Ops")},
        {"register of everyone", [](const AdminAttendanceService &s) { return dropValue(s.monthRegister(QDate(2026, 12, 1), std::nullopt)); },
         QStringLiteral("GET /admin/register?month=2026-12")},
        {"live board", [](const AdminAttendanceService &s) { return dropValue(s.live()); }, QStringLiteral("GET /admin/live")},
        {"extra time of a day", [](const AdminAttendanceService &s) {
             // With a period of 1 the chosen date is both ends of the range. The next row passes
             // the same date with a period of 7, and there the date is ignored: the range is the
             // last seven days, 11 to 17 December. A missing person and an empty kind are left out
             // of the query.
             return dropValue(s.extraTime(ExtraWork::Filters{QStringLiteral("2026-12-02"), 1, 9, QStringLiteral("wfh")}));
         }, QStringLiteral("GET /admin/extra?from=2026-12-02&to=2026-12-02&user_id=9&kind=wfh")},
        {"extra time of a period", [](const AdminAttendanceService &s) { return dropValue(s.extraTime(ExtraWork::Filters{QStringLiteral("2026-12-02"), 7, std::nullopt, QString()})); },
         QStringLiteral("GET /admin/extra?from=2026-12-11&to=2026-12-17")},
        {"end extra time", [](const AdminAttendanceService &s) { return dropValue(s.endExtra(JsonValue(12))); },
         QStringLiteral("POST /admin/extra/12/stop {}")},
        {"remove extra time", [](const AdminAttendanceService &s) { return dropValue(s.removeExtra(JsonValue("x y"))); },
         QStringLiteral("DELETE /admin/extra/x%20y")},
    };
    return cases;
}

// Ids that must be refused before anything is sent. The id becomes one segment of the path, so
// null, a blank string, a fraction or an object cannot name a record, and ".." would mean the
// parent path. Compare "a/b c" in sentCases(), which is accepted because encoding keeps it a
// single segment.
const std::vector<std::pair<const char *, Call>> &refusedCases()
{
    static const std::vector<std::pair<const char *, Call>> cases = {
        {"check out without id", [](const AdminAttendanceService &s) { return s.checkOut(JsonValue(), QTime(17, 0), QString()); }},
        {"check out of '..'", [](const AdminAttendanceService &s) { return s.checkOut(JsonValue(".."), std::nullopt, QString()); }},
        {"end a fraction", [](const AdminAttendanceService &s) { return dropValue(s.endExtra(JsonValue(1.5))); }},
        {"remove a blank id", [](const AdminAttendanceService &s) { return dropValue(s.removeExtra(JsonValue("  "))); }},
        {"remove a record id", [](const AdminAttendanceService &s) { return dropValue(s.removeExtra(JsonValue::object())); }},
    };
    return cases;
}

} // namespace

// QtTest calls init() and cleanup() around each data row as well as each plain test, so every row
// starts with a new server, an empty request list and the clock at kNow.
class TestAdminAttendance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sends_data();
    void sends();
    void refusedIds_data();
    void refusedIds();
    void logPages_data();
    void logPages();
    void otherShapes();
    void failureSurfaces();

private:
    // Refers into m_env, so it is usable only between init() and cleanup().
    const AdminAttendanceService &service() const { return m_env->env.ctx->services->adminAttendance; }
    TestServer &server() { return m_env->env.server; }

    // Its destruction order matters: the session goes first, then the clock is uninstalled, then
    // the clock itself is destroyed, so the installed pointer never outlives its clock.
    std::unique_ptr<ServiceSuite::ClockedEnv> m_env;
};

void TestAdminAttendance::init()
{
    m_env = std::make_unique<ServiceSuite::ClockedEnv>();
    // Answers requests that have no reply of their own, which lets sends() run every row without
    // registering a route for each.
    server().setFallback(TestReply::ok());
}

void TestAdminAttendance::cleanup() { m_env.reset(); }

void TestAdminAttendance::sends_data()
{
    // The column carries an index into sentCases(); the call itself stays in that table. Both
    // functions must therefore read the same table in the same order.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(sentCases().size()); ++i)
        QTest::newRow(sentCases()[std::size_t(i)].tag) << i;
}

void TestAdminAttendance::sends()
{
    QFETCH(int, row);
    const Sent &c = sentCases()[std::size_t(row)];
    const Ended end = finish(c.call(service()));
    QVERIFY2(end.ok(), qPrintable(end.error));
    // Exactly one request, so a call that asks twice fails here, and last() below is surely the
    // request meant.
    QCOMPARE(server().requests().size(), 1);
    QCOMPARE(ServiceSuite::line(server().last()), c.line);
}

void TestAdminAttendance::refusedIds_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(refusedCases().size()); ++i)
        QTest::newRow(refusedCases()[std::size_t(i)].first) << i;
}

void TestAdminAttendance::refusedIds()
{
    QFETCH(int, row);
    const Ended end = finish(refusedCases()[std::size_t(row)].second(service()));
    QVERIFY(end.apiError);
    QCOMPARE(end.apiError->code, QStringLiteral("bad_request"));
    // Lets the event loop run once, so that a request started in spite of the refusal has a chance
    // to arrive before the list is checked.
    QTest::qWait(0);
    QVERIFY(server().requests().isEmpty());
}

// Each row gives the reply's data, the offset asked for, and then the ids, total and "more" flag
// the page must end up with.
void TestAdminAttendance::logPages_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("more");
    QTest::newRow("rows that are not records dropped") << QByteArray(R"({"rows":[{"id":1},5,null,{"id":2}],"total":9})") << qsizetype(0)
                                                       << QList<qint64>{1, 2} << qint64(9) << true;
    // Offset 30 plus one row reaches the total of 31, so nothing follows. In the row above, 0 plus
    // the rows received stays below 9, so more follows.
    QTest::newRow("last page") << QByteArray(R"({"rows":[{"id":3}],"total":31})") << qsizetype(30) << QList<qint64>{3} << qint64(31) << false;
    // Offset 30 is below 40, yet an empty page must end the paging, or a caller could go on asking
    // for more without getting any.
    QTest::newRow("no rows though total says more") << QByteArray(R"({"rows":[],"total":40})") << qsizetype(30) << QList<qint64>{}
                                                    << qint64(40) << false;
    // A total that is not a number is read as 0, and the rows are still kept.
    QTest::newRow("unreadable total") << QByteArray(R"({"rows":[{"id":4}],"total":"many"})") << qsizetype(0) << QList<qint64>{4}
                                      << qint64(0) << false;
    QTest::newRow("a list, not a record") << QByteArray(R"([{"id":5}])") << qsizetype(0) << QList<qint64>{} << qint64(0) << false;
}

void TestAdminAttendance::logPages()
{
    QFETCH(QByteArray, reply);
    QFETCH(qsizetype, offset);
    QFETCH(QList<qint64>, ids);
    QFETCH(qint64, total);
    QFETCH(bool, more);
    server().on("GET", "/admin/attendance", TestReply::ok(parsed(reply)));
    const Outcome<ReplyPage> got = finish(service().log(30, QString(), 2, 30, offset));
    QVERIFY2(got.ok(), qPrintable(got.error));
    QList<qint64> shown;
    for (const JsonValue &row : got.value->rows)
        shown << row.at("id").get<qint64>();
    QCOMPARE(shown, ids);
    // The -1 tells a missing total from a real 0: the rows that expect 0 need the total to be
    // present.
    QCOMPARE(got.value->total.value_or(-1), total);
    QCOMPARE(got.value->hasMore, more);
    // The page comes back as it was asked for, not worked out from the offset: several rows ask
    // for page 2 with offset 0.
    QCOMPARE(got.value->page, 2);
}

void TestAdminAttendance::otherShapes()
{
    // A day never recorded opens blank for that person and date; a found one as it came.
    server().on("GET", "/admin/attendance", TestReply::ok(parsed(R"({"rows":"none"})")));
    // "rows" is not a list here, which counts as no record found, so the blank day is built from
    // the arguments.
    QCOMPARE(*finish(service().day(5, QStringLiteral("2026-12-01"))).value,
             parsed(R"({"user_id":5,"work_date":"2026-12-01","counts":{}})"));
    server().on("GET", "/admin/attendance", TestReply::ok(parsed(R"({"rows":[7,{"id":3,"status":"leave"},{"id":4}]})")));
    // The first entry that is a record wins: 7 is skipped, id 3 is taken and id 4 ignored. Nothing
    // from the blank day is merged into it.
    QCOMPARE(*finish(service().day(5, QStringLiteral("2026-12-01"))).value, parsed(R"({"id":3,"status":"leave"})"));

    // Boards, registers and periods that are not records read as empty ones, not failures.
    server().on("GET", "/admin/live", TestReply::ok(parsed("[1,2]")));
    // The three replies are a list, a null and a string, so each reader meets a different wrong
    // shape.
    server().on("GET", "/admin/register", TestReply::ok(JsonValue()));
    server().on("GET", "/admin/extra", TestReply::ok(parsed(R"("busy")")));
    QCOMPARE(*finish(service().live()).value, JsonValue::object());
    QCOMPARE(*finish(service().monthRegister(QDate(2026, 12, 1), std::nullopt)).value, JsonValue::object());
    QCOMPARE(*finish(service().extraTime(ExtraWork::Filters{})).value, JsonValue::object());

    // An end without data gives null: the page then shows its message and does not reload.
    server().on("POST", "/admin/extra/3/stop", TestReply::ok(JsonValue()));
    // The call succeeded, so the value is present and holds a JSON null.
    QVERIFY(finish(service().endExtra(JsonValue(3))).value->is_null());
}

void TestAdminAttendance::failureSurfaces()
{
    // This route takes precedence over the fallback set in init(). The server's code, message and
    // HTTP status must all reach the caller unchanged.
    server().on("POST", "/admin/attendance/check-in", TestReply::fail(409, QStringLiteral("already_in"), QStringLiteral("Already checked in.")));
    const Ended end = finish(service().checkIn(7, std::nullopt));
    QVERIFY(end.apiError);
    QCOMPARE(end.apiError->code, QStringLiteral("already_in"));
    QCOMPARE(end.apiError->message, QStringLiteral("Already checked in."));
    QCOMPARE(end.apiError->status, 409);
}

QTEST_MAIN(TestAdminAttendance)
#include "test_admin_attendance.moc"
