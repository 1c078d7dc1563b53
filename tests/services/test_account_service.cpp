/*
 * Runs the account and activity services against a local test server and checks both what was sent
 * and how the reply is read. Each test builds its own environment, registers a reply for a method
 * and path, runs the service call to its end with finish(), then looks at the outcome and at the
 * last request received. Replies must be registered before the call that needs them, and a later
 * registration for another method on the same path stands beside the earlier one.
 */
#include <QtTest>

#include "core/services/account.h"
#include "core/services/activity.h"
#include "support/service_env.h"
#include "support/tasks.h"

// The account's own calls, and the administrators' activity reads (both small).
class TestAccountService : public QObject {
    Q_OBJECT
private slots:
    void deletionRequest();
    void serverAddressKeepsTheAddressRule();
    void activityDays();
};

void TestAccountService::deletionRequest()
{
    ServiceEnv env;
    const AccountService service = env.services().account;
    env.server.on("GET", "/me/deletion", TestReply::ok(JsonValue::array()));
    const Outcome<JsonValue> status = finish(service.deletionStatus());
    QVERIFY(status.ok());
    // The reply was a list, and the status is still read as an empty record, not as a failure.
    QCOMPARE(status.value->dump(), std::string("{}"));

    env.server.on("POST", "/me/deletion", TestReply::ok(JsonValue()));
    QVERIFY(finish(service.requestDeletion(QStringLiteral("p\u00e4ss"), QStringLiteral("moving on"))).ok());
    QCOMPARE(env.server.last().method, QByteArray("POST"));
    // Both sides are parsed and dumped again, so the escaped and the plain form of the same letter
    // compare equal.
    QCOMPARE(parsed(env.server.last().body).dump(), parsed(R"({"password":"p\u00e4ss","reason":"moving on"})").dump());

    env.server.on("DELETE", "/me/deletion", TestReply::fail(404, QStringLiteral("not_found"), QStringLiteral("No request")));
    const Ended withdrawn = finish(service.withdrawDeletion());
    QCOMPARE(env.server.last().method, QByteArray("DELETE"));
    QVERIFY(withdrawn.apiError);
    QCOMPARE(withdrawn.apiError->code, QStringLiteral("not_found"));
}

void TestAccountService::serverAddressKeepsTheAddressRule()
{
    ServiceEnv env;
    const AccountService service = env.services().account;
    QCOMPARE(service.serverAddress(), env.server.base());
    try {
        service.setServerAddress(QStringLiteral("http://example.com"));
        QFAIL("a plain http address to another host was taken");
    } catch (const ApiException &e) {
        QCOMPARE(e.code, QStringLiteral("bad_address"));
    }
    // A refused address must leave the previous one in use.
    QCOMPARE(service.serverAddress(), env.server.base());
    service.setServerAddress(QStringLiteral("https://work.example.com"));
    QCOMPARE(service.serverAddress(), env.ctx->api->base());
    QVERIFY(service.serverAddress().startsWith(QStringLiteral("https://work.example.com")));
}

void TestAccountService::activityDays()
{
    ServiceEnv env;
    const ActivityService service = env.services().activity;
    JsonValue day = JsonValue::object();
    day["enabled"] = true;
    env.server.on("GET", "/admin/activity", TestReply::ok(day));
    // A list where a record belongs, for the fallback to {} checked at the end.
    env.server.on("GET", "/admin/activity/42", TestReply::ok(JsonValue::array()));
    const Outcome<JsonValue> everyone = finish(service.everyone(QStringLiteral("2026-12-17")));
    QVERIFY(everyone.ok());
    QCOMPARE(env.server.last().rawQuery, QByteArray("date=2026-12-17"));
    QCOMPARE(everyone.value->dump(), day.dump());
    const Outcome<JsonValue> person = finish(service.person(42, QStringLiteral("2026-12-16")));
    QVERIFY(person.ok());
    QCOMPARE(env.server.last().path, QByteArray("/admin/activity/42"));
    QCOMPARE(env.server.last().rawQuery, QByteArray("date=2026-12-16"));
    QCOMPARE(person.value->dump(), std::string("{}"));
}

QTEST_GUILESS_MAIN(TestAccountService)
#include "test_account_service.moc"
