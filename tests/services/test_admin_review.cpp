// The daily review, analytics and overview service against the test server: what each call
// sends, the overview's three requests together, replies of another shape and failures.
#include "core/services/services.h"
#include "services/service_suite.h"
#include "support/tasks.h"

#include <QtTest>

class TestAdminReview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dayAndPeriod();
    void overviewAsksThreeTogether();
    void overviewFailsWithTheFirstFailure();

private:
    const AdminReviewService &service() const { return m_env->env.ctx->services->adminReview; }
    TestServer &server() { return m_env->env.server; }

    std::unique_ptr<ServiceSuite::ClockedEnv> m_env;
};

void TestAdminReview::init() { m_env = std::make_unique<ServiceSuite::ClockedEnv>(); }
void TestAdminReview::cleanup() { m_env.reset(); }

void TestAdminReview::dayAndPeriod()
{
    server().on("GET", "/admin/daily", TestReply::ok(parsed(R"({"tiles":1})")));
    server().on("GET", "/admin/analytics", TestReply::ok(parsed("[3]")));
    QCOMPARE(*finish(service().daily(QStringLiteral("2026-12-02"))).value, parsed(R"({"tiles":1})"));
    // A period reply that is not a record is an empty one.
    QCOMPARE(*finish(service().analytics(7)).value, JsonValue::object());
    QCOMPARE(ServiceSuite::lines(server()),
             QStringList({QStringLiteral("GET /admin/daily?date=2026-12-02"), QStringLiteral("GET /admin/analytics?from=2026-12-11&to=2026-12-17")}));
}

void TestAdminReview::overviewAsksThreeTogether()
{
    // The live board is held unanswered: the other two are asked for without waiting for it.
    std::shared_ptr<HttpResponder> live;
    server().onRaw("GET", "/admin/live", [&live](const HttpRequest &, std::shared_ptr<HttpResponder> responder) { live = std::move(responder); });
    server().on("GET", "/admin/analytics", TestReply::ok(parsed(R"({"kpis":{}})")));
    server().on("GET", "/leaderboard", TestReply::ok(parsed("null")));
    const auto got = launch(service().overview(30));
    QTRY_COMPARE(server().requests().size(), 3);
    QVERIFY(!got->finished);
    QStringList sent = ServiceSuite::lines(server());
    sent.sort();
    QCOMPARE(sent, QStringList({QStringLiteral("GET /admin/analytics?from=2026-11-18&to=2026-12-17"), QStringLiteral("GET /admin/live"),
                                QStringLiteral("GET /leaderboard?period=month")}));
    live->respond(200, R"({"ok":true,"data":{"summary":{"total":4}}})");
    QTRY_VERIFY(got->finished);
    QVERIFY2(got->ok(), qPrintable(got->error));
    // Each part as its own reader gives it: a board that is not a record reads as an empty one.
    QCOMPARE(*got->value, parsed(R"({"live":{"summary":{"total":4}},"analytics":{"kpis":{}},"board":{}})"));
}

void TestAdminReview::overviewFailsWithTheFirstFailure()
{
    server().on("GET", "/admin/live", TestReply::ok());
    server().on("GET", "/admin/analytics", TestReply::fail(403, QStringLiteral("forbidden"), QStringLiteral("Administrators only.")));
    server().on("GET", "/leaderboard", TestReply::fail(500, QStringLiteral("server"), QStringLiteral("Later.")));
    const Outcome<JsonValue> got = finish(service().overview(7));
    QVERIFY(got.apiError);
    QCOMPARE(got.apiError->code, QStringLiteral("forbidden"));
    QCOMPARE(got.apiError->message, QStringLiteral("Administrators only."));
    QCOMPARE(server().requests().size(), 3);
}

QTEST_MAIN(TestAdminReview)
#include "test_admin_review.moc"
