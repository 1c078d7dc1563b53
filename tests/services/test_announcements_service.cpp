/*
 * Drives the announcements service against a scripted server. A test registers replies on the
 * environment's server, runs a call to its end with finish(), then checks the decoded value or
 * error and the requests that went out. Qt Test runs init and cleanup around every data row, so
 * replies and recorded requests do not leak from one case into the next.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <memory>

class TestAnnouncementsService : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void listShapes_data();
    void listShapes();
    void sendAndCancel();

private:
    std::unique_ptr<ServiceEnv> m_env;
};

void TestAnnouncementsService::listShapes_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("count");
    // The bare 2 is dropped, which leaves two of the three entries.
    QTest::newRow("a list, records only") << R"([{"id":1},2,{"id":3}])" << 2;
    // With both keys there, items wins: one record, not the two under rows.
    QTest::newRow("under items") << R"({"items":[{"id":1}],"rows":[{"id":2},{"id":3}]})" << 1;
    QTest::newRow("items null: rows") << R"({"items":null,"rows":[{"id":2},{"id":3}]})" << 2;
    QTest::newRow("a record without either") << R"({"id":1})" << 0;
    QTest::newRow("no data") << "null" << 0;
}

void TestAnnouncementsService::listShapes()
{
    QFETCH(QString, reply);
    QFETCH(int, count);
    m_env->server.on("GET", "/admin/announcements", TestReply::ok(parsed(reply.toUtf8())));
    const auto done = finish(m_env->services().announcements.list());
    // The type is checked first because a record has a size too, so a matching count would not
    // prove a list.
    QVERIFY(done.value && done.value->is_array());
    QCOMPARE(int(done.value->size()), count);
    QCOMPARE(m_env->sent(), QStringList{"GET /admin/announcements"});
}

// A send answered without data still reads as a record; a cancel's id is encoded or refused.
void TestAnnouncementsService::sendAndCancel()
{
    const AnnouncementsService announcements = m_env->services().announcements;
    // No route is registered yet, and neither a null nor an empty text can name an announcement.
    QV_VERIFY_REFUSED(*m_env, finish(announcements.cancel(JsonValue())));
    QV_VERIFY_REFUSED(*m_env, finish(announcements.cancel(JsonValue(""))));

    m_env->server.on("POST", "/admin/announcements", TestReply::ok(nullptr));
    const JsonValue message = {{"title", "Hello"}, {"audience", "all"}};
    QCOMPARE(finish(announcements.send(message)).value, std::optional<JsonValue>(JsonValue::object()));
    QCOMPARE(m_env->body(0), message);

    // The question mark has to travel as %3F, or the id would end at "a" and the rest would become
    // a query.
    m_env->server.on("DELETE", "/admin/announcements/a%3Fb", TestReply::fail(409, "sent", "Already sent."));
    const auto cancelled = finish(announcements.cancel(JsonValue("a?b")));
    QCOMPARE(cancelled.apiError->message, QStringLiteral("Already sent."));
    // The full list also shows that the two refused cancels sent nothing.
    QCOMPARE(m_env->sent(), (QStringList{"POST /admin/announcements", "DELETE /admin/announcements/a%3Fb"}));
}

QTEST_GUILESS_MAIN(TestAnnouncementsService)
#include "test_announcements_service.moc"
