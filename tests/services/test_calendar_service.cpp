/*
 * Checks the calendar service's month reads and its adding and removing of entries. A table covers
 * two reads, the admin calendar and the employee's own month, with a proper record and with data
 * that is not one. One test body serves both reads and picks the call by a flag, while a separate
 * test covers the writes.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <QDate>
#include <memory>

class TestCalendarService : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void months_data();
    void months();
    void addAndRemove();

private:
    std::unique_ptr<ServiceEnv> m_env;
};

void TestCalendarService::months_data()
{
    QTest::addColumn<bool>("employee");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<JsonValue>("read");
    const JsonValue month = {{"days", JsonValue::array()}};
    QTest::newRow("entries") << false << QByteArray("/admin/calendar") << TestReply::ok(month) << month;
    // The empty list must come back as an empty record, so the caller can look up keys in either
    // case.
    QTest::newRow("entries, no record") << false << QByteArray("/admin/calendar") << TestReply::ok(JsonValue::array()) << JsonValue::object();
    QTest::newRow("own month") << true << QByteArray("/work/month") << TestReply::ok(month) << month;
    QTest::newRow("own month, no data") << true << QByteArray("/work/month") << TestReply::ok(nullptr) << JsonValue::object();
}

// Any day of a month asks for that month.
void TestCalendarService::months()
{
    QFETCH(bool, employee);
    QFETCH(QByteArray, path);
    QFETCH(TestReply, reply);
    QFETCH(JsonValue, read);
    m_env->server.on("GET", path, reply);
    const CalendarService calendar = m_env->services().calendar;
    // A leap day at the very end of a month: the query must drop the day and ask for 2024-02.
    const QDate day(2024, 2, 29);
    const auto done = finish(employee ? calendar.workMonth(day) : calendar.entries(day));
    // Compared as an optional, so a call that gave no value is a mismatch rather than a read of
    // nothing.
    QCOMPARE(done.value, std::optional<JsonValue>(read));
    // The route was registered without a query, so this line is what pins the month parameter.
    QCOMPARE(m_env->sent(), QStringList{QString::fromLatin1("GET " + path + "?month=2024-02")});
}

void TestCalendarService::addAndRemove()
{
    const CalendarService calendar = m_env->services().calendar;
    // A fraction is refused as an id before a request goes out.
    QV_VERIFY_REFUSED(*m_env, finish(calendar.remove(JsonValue(2.5))));

    m_env->server.on("POST", "/admin/calendar", TestReply::ok(nullptr));
    m_env->server.on("DELETE", "/admin/calendar/12", TestReply::fail(404, "not_found", "Gone."));
    const JsonValue entry = {{"day", "2024-03-08"}, {"kind", "holiday"}, {"title", "Holi"}, {"notify", true}};
    // The reply carries no data, and the add still counts as done.
    QVERIFY(finish(calendar.add(entry)).ok());
    QCOMPARE(m_env->body(0), entry);
    // A text of digits goes into the path as it stands, giving /admin/calendar/12.
    const auto removed = finish(calendar.remove(JsonValue("12")));
    QCOMPARE(removed.apiError->code, QStringLiteral("not_found"));
    QCOMPARE(m_env->sent(), (QStringList{"POST /admin/calendar", "DELETE /admin/calendar/12"}));
}

QTEST_GUILESS_MAIN(TestCalendarService)
#include "test_calendar_service.moc"
