/*
 * Checks attendance calls for the exact request they send and for how the reply is read. A table
 * pairs a call with its expected method, path and body, and one loop runs the rows. Bodies and
 * replies are compared as dumped text, so key order and the form of a number count as well as the
 * values. Two more tests cover replies that are not records and an error reply.
 */
#include <QtTest>

#include "core/services/attendance.h"
#include "support/service_env.h"
#include "support/tasks.h"

#include <functional>

namespace {

using Call = std::function<QCoro::Task<JsonValue>(const AttendanceService &)>;

// One expected exchange. The name doubles as the failure message, since these rows are looped over
// by hand and Qt Test has no row label to print.
struct Row {
    const char *name;
    Call call;
    QByteArray method;
    QByteArray path;
    // The body as sent, key order included; null for none.
    JsonValue body;
};

// Assigns the keys in the order given, and that order is what dump() shows. A key listed twice
// keeps its first place and takes the later value.
JsonValue object(std::initializer_list<std::pair<const char *, JsonValue>> items)
{
    JsonValue out = JsonValue::object();
    for (const auto &[key, value] : items)
        out[key] = value;
    return out;
}

} // namespace

class TestAttendanceService : public QObject {
    Q_OBJECT
private slots:
    void callsSendTheirRequestAndReadTheMap();
    void repliesThatAreNoRecordReadEmpty();
    void refusalsThrow();
};

void TestAttendanceService::callsSendTheirRequestAndReadTheMap()
{
    const JsonValue position = object({{"lat", 12.5}, {"lng", 77.0}, {"accuracy", 9}});
    // The form has a lat of its own, so the check-out rows show what a clash does: with a position
    // it becomes 12.5 in its old place, without one it stays "stale".
    const JsonValue work = object({{"summary", "posters"}, {"lat", "stale"}, {"counts", object({{"reel", 2}})}});
    // The lambdas hold copies of position and work, and the table outlives the loop, so the
    // captured values are still there while finish() runs the task.
    const std::vector<Row> rows = {
        {"today", [](const AttendanceService &s) { return s.today(); }, "GET", "/today", JsonValue()},
        {"check-in", [position](const AttendanceService &s) { return s.checkIn(position); }, "POST",
         "/attendance/check-in", position},
        {"break start", [](const AttendanceService &s) { return s.startBreak(QStringLiteral("tea \u2615")); }, "POST",
         "/attendance/break/start", object({{"reason", "tea \u2615"}})},
        {"break start, no reason", [](const AttendanceService &s) { return s.startBreak(QString()); }, "POST",
         "/attendance/break/start", object({{"reason", ""}})},
        {"break end", [](const AttendanceService &s) { return s.endBreak(JsonValue::object()); }, "POST",
         "/attendance/break/end", JsonValue::object()},
        // The position's fields win over the form's, after its own keys; no reason, no key.
        {"check-out", [work, position](const AttendanceService &s) { return s.checkOut(work, position, QString()); },
         "POST", "/attendance/check-out",
         object({{"summary", "posters"}, {"lat", 12.5}, {"counts", object({{"reel", 2}})}, {"lng", 77.0}, {"accuracy", 9}})},
        {"check-out early", [work](const AttendanceService &s) { return s.checkOut(work, JsonValue::object(), QStringLiteral("doctor")); },
         "POST", "/attendance/check-out",
         object({{"summary", "posters"}, {"lat", "stale"}, {"counts", object({{"reel", 2}})}, {"reason", "doctor"}})},
        {"not coming", [](const AttendanceService &s) { return s.notComing(QStringLiteral("fever")); }, "POST",
         "/attendance/absence", object({{"reason", "fever"}})},
        {"extra start", [](const AttendanceService &s) { return s.startExtra(); }, "POST", "/extra/start",
         JsonValue::object()},
        {"extra stop", [work](const AttendanceService &s) { return s.stopExtra(work); }, "POST", "/extra/stop", work},
    };
    const JsonValue reply = object({{"status", "present"}, {"worked_minutes", 5.0}});
    for (const Row &row : rows) {
        // A new server per row keeps the request count at one and stops an earlier row's reply
        // from answering; check-out and break start both appear twice with the same path.
        ServiceEnv env;
        env.server.on(row.method, row.path, TestReply::ok(reply));
        const Outcome<JsonValue> got = finish(row.call(env.services().attendance));
        // A failed check returns from the whole function, so the rows after it do not run, and
        // got.value is not read below without a result.
        QVERIFY2(got.ok(), row.name);
        QCOMPARE(env.server.requests().size(), 1);
        const HttpRequest sent = env.server.last();
        QVERIFY2(sent.method == row.method && sent.path == row.path, row.name);
        QVERIFY2(!sent.hasQuery, row.name);
        // A null body means no bytes at all, which is not the same as an empty record: today sends
        // nothing, while extra start sends {}.
        if (row.body.is_null())
            QVERIFY2(sent.body.isEmpty(), row.name);
        else
            QCOMPARE(parsed(sent.body).dump(), row.body.dump());
        // 5.0 stays a real: the record is the reply's own.
        QCOMPARE(got.value->dump(), reply.dump());
    }
}

void TestAttendanceService::repliesThatAreNoRecordReadEmpty()
{
    // Null, a list, a text and a number: four kinds of data that are not a record. None of them
    // makes the call fail.
    const std::vector<JsonValue> replies = {JsonValue(), JsonValue::array({1, 2}), JsonValue("checked in"), JsonValue(3)};
    for (const JsonValue &data : replies) {
        ServiceEnv env;
        env.server.on("GET", "/today", TestReply::ok(data));
        env.server.on("POST", "/attendance/check-in", TestReply::ok(data));
        const AttendanceService service = env.services().attendance;
        const Outcome<JsonValue> day = finish(service.today());
        const Outcome<JsonValue> attendance = finish(service.checkIn(JsonValue::object()));
        QVERIFY(day.ok() && attendance.ok());
        // Comparing with the text {} also rules out null and [], which an emptiness check could
        // let through.
        QCOMPARE(day.value->dump(), std::string("{}"));
        QCOMPARE(attendance.value->dump(), std::string("{}"));
    }
}

void TestAttendanceService::refusalsThrow()
{
    ServiceEnv env;
    // The server's own code, message and status have to reach the caller unchanged.
    env.server.on("POST", "/attendance/check-out",
                  TestReply::fail(422, QStringLiteral("report_required"), QStringLiteral("Write your report first")));
    const Outcome<JsonValue> got = finish(env.services().attendance.checkOut(JsonValue::object(), JsonValue::object(), QString()));
    // This stops the test when there is no error, before the lines below look inside it.
    QVERIFY(got.apiError);
    QCOMPARE(got.apiError->code, QStringLiteral("report_required"));
    QCOMPARE(got.apiError->message, QStringLiteral("Write your report first"));
    QCOMPARE(got.apiError->status, 422);
}

QTEST_GUILESS_MAIN(TestAttendanceService)
#include "test_attendance_service.moc"
