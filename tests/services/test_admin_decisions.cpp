// The administrators' requests service against the test server: lists of each kind and their
// shapes, decisions and deletions sent, ids that cannot name a path, and failures.
#include "core/services/services.h"
#include "services/service_suite.h"
#include "support/tasks.h"

#include <QtTest>

using Kind = AdminRequestsService::Kind;

// A new session and server for every test and data row. No request compared here carries a date,
// so the clock is not held as it is in the attendance tests.
class TestAdminDecisions : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<SessionEnv>(); }
    void cleanup() { m_env.reset(); }
    void lists_data();
    void lists();
    void writes();
    void refusedIds();
    void failureSurfaces();

private:
    const AdminRequestsService &service() const { return m_env->ctx->services->adminRequests; }

    std::unique_ptr<SessionEnv> m_env;
};

void TestAdminDecisions::lists_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("read");
    // The list passes through whole, even the 2 that is not a record; the attendance log, by
    // contrast, drops such entries.
    QTest::newRow("leaves") << QByteArray("/admin/leaves") << QByteArray(R"([{"id":1},2])") << QByteArray(R"([{"id":1},2])");
    QTest::newRow("leaves not a list") << QByteArray("/admin/leaves") << QByteArray(R"({"items":[{"id":1}]})") << QByteArray("[]");
    QTest::newRow("corrections") << QByteArray("/admin/corrections") << QByteArray(R"([{"id":3}])") << QByteArray(R"([{"id":3}])");
    QTest::newRow("corrections null") << QByteArray("/admin/corrections") << QByteArray("null") << QByteArray("[]");
    // Deletion requests come wrapped in a record under "items", while leaves and corrections come
    // as a bare list. Each reader takes its own shape and gives an empty list for the other's.
    QTest::newRow("deletions") << QByteArray("/admin/deletion-requests") << QByteArray(R"({"items":[{"user_id":4}]})")
                               << QByteArray(R"([{"user_id":4}])");
    QTest::newRow("deletions a bare list") << QByteArray("/admin/deletion-requests") << QByteArray(R"([{"user_id":4}])") << QByteArray("[]");
    QTest::newRow("deletions items not a list") << QByteArray("/admin/deletion-requests") << QByteArray(R"({"items":{"user_id":4}})")
                                                << QByteArray("[]");
}

void TestAdminDecisions::lists()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, read);
    m_env->server.on("GET", path, TestReply::ok(parsed(reply)));
    // The path picks the call as well as the route: whatever is neither leaves nor corrections
    // goes to deletionRequests(), so a row with a new path needs its own branch here.
    const Outcome<JsonValue> got = finish(path == "/admin/leaves"        ? service().list(Kind::leave)
                                          : path == "/admin/corrections" ? service().list(Kind::correction)
                                                                         : service().deletionRequests());
    QVERIFY2(got.ok(), qPrintable(got.error));
    QCOMPARE(*got.value, parsed(read));
    QCOMPARE(m_env->server.last().path, path);
}

void TestAdminDecisions::writes()
{
    m_env->server.setFallback(TestReply::ok(JsonValue()));
    // The slash in the id is encoded so that it stays one segment, 7%2F8, and the note keeps its
    // outer spaces.
    QVERIFY(finish(service().decide(Kind::leave, JsonValue("7/8"), false, QStringLiteral(" not now "))).ok());
    QVERIFY(finish(service().decide(Kind::correction, JsonValue(3), true, std::nullopt)).ok());
    // A whole number held as a double is a valid id and is written as 4, without a fraction. The
    // empty note is sent as "", whereas the missing one above is sent as null.
    QVERIFY(finish(service().decide(Kind::leave, JsonValue(4.0), false, QString())).ok());
    QVERIFY(finish(service().deleteAccount(42)).ok());
    QCOMPARE(ServiceSuite::lines(m_env->server), QStringList({QStringLiteral(R"(POST /admin/leaves/7%2F8/decide {"approve":false,"note":" not now "})"),
                                QStringLiteral(R"(POST /admin/corrections/3/decide {"approve":true,"note":null})"),
                                QStringLiteral(R"(POST /admin/leaves/4/decide {"approve":false,"note":""})"),
                                QStringLiteral("POST /admin/employees/42/delete-account {}")}));
}

void TestAdminDecisions::refusedIds()
{
    for (const JsonValue &id : {JsonValue(), JsonValue(""), JsonValue("."), JsonValue(2.5), JsonValue(true)}) {
        const Ended end = finish(service().decide(Kind::correction, id, true, std::nullopt));
        // The id is printed on failure because all five share this one check.
        QVERIFY2(end.apiError && end.apiError->code == QStringLiteral("bad_request"), qPrintable(QString::fromStdString(id.dump())));
    }
    // The same rule can be asked without sending: a space can be encoded, but ".." is refused.
    QVERIFY(AdminRequestsService::canAddress(JsonValue("a b")));
    QVERIFY(!AdminRequestsService::canAddress(JsonValue("..")));
    // Requests add up over the whole test, so this covers all the refused ids at once.
    QVERIFY(m_env->server.requests().isEmpty());
}

void TestAdminDecisions::failureSurfaces()
{
    // Another administrator may have decided first; the server's code and wording must reach the
    // caller as they were sent.
    m_env->server.on("POST", "/admin/leaves/9/decide", TestReply::fail(409, QStringLiteral("decided"), QStringLiteral("Already decided.")));
    const Ended end = finish(service().decide(Kind::leave, JsonValue(9), true, std::nullopt));
    QVERIFY(end.apiError);
    QCOMPARE(end.apiError->code, QStringLiteral("decided"));
    QCOMPARE(end.apiError->message, QStringLiteral("Already decided."));
}

QTEST_MAIN(TestAdminDecisions)
#include "test_admin_decisions.moc"
