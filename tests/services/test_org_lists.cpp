/*
 * Checks a holder that reads the department and designation lists from the server and keeps them
 * for later readers. held() shows the kept lists, or nothing when there are none; refresh() reads
 * anew, while a successful write or another sign-in leaves nothing held. The changed signal
 * follows what is held. The tests mostly count requests and signals, since a reader gets the same
 * value whether it came from memory or from the server.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <QSignalSpy>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds a reply with the given departments and no designations. The same names give an equal
// record, so it serves both as the server's reply and as the expected value.
JsonValue org(std::initializer_list<const char *> departments)
{
    JsonValue list = JsonValue::array();
    // Ids run from 1 in the order given: org({"Design", "Video"}) makes Design 1 and Video 2.
    int id = 0;
    for (const char *name : departments)
        list.push_back({{"id", ++id}, {"name", name}, {"people", 0}});
    return {{"departments", list}, {"designations", JsonValue::array()}};
}

} // namespace

class TestOrgLists : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void heldUntilRefreshed();
    void replyShapes_data();
    void replyShapes();
    void failureHoldsNothing();
    void anotherSignInReadsItsOwn();
    void writes_data();
    void writes();
    void refusedIds_data();
    void refusedIds();
    void names_data();
    void names();

private:
    // Hands out the environment's own holder by reference, so what one call leaves held is there
    // for the next.
    OrgLists &lists() { return m_env->services().org; }
    std::unique_ptr<ServiceEnv> m_env;
};

// One read serves every later reader; refresh reads anew and signals only a real change.
void TestOrgLists::heldUntilRefreshed()
{
    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Design"})));
    // The spy is set up before the first read, so going from nothing to a list counts as the first
    // signal.
    QSignalSpy changed(&lists(), &OrgLists::changed);
    QCOMPARE(finish(lists().lists()).value, std::optional<JsonValue>(org({"Design"})));
    QCOMPARE(finish(lists().lists()).value, std::optional<JsonValue>(org({"Design"})));
    QCOMPARE(m_env->sent(), QStringList{"GET /admin/org"});
    QCOMPARE(changed.count(), 1);

    // The server still answers with the same lists: a second request goes out, but no signal.
    QVERIFY(finish(lists().refresh()).ok());
    QCOMPARE(m_env->sent().size(), 2);
    QCOMPARE(changed.count(), 1);

    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Design", "Video"})));
    QVERIFY(finish(lists().refresh()).ok());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(finish(lists().lists()).value, std::optional<JsonValue>(org({"Design", "Video"})));
    // One first read and two refreshes make three; the read just above came from memory.
    QCOMPARE(m_env->sent().size(), 3);
}

void TestOrgLists::replyShapes_data()
{
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<JsonValue>("held");
    QTest::newRow("a record") << TestReply::ok(org({"Ops"})) << org({"Ops"});
    // A list where a record belongs is not an error, and its entries are dropped.
    QTest::newRow("a list") << TestReply::ok(JsonValue::array({1, 2})) << JsonValue::object();
    QTest::newRow("no data") << TestReply::ok(nullptr) << JsonValue::object();
}

// A reply that is not a record reads as empty lists, and counts as read.
void TestOrgLists::replyShapes()
{
    QFETCH(TestReply, reply);
    QFETCH(JsonValue, held);
    m_env->server.on("GET", "/admin/org", reply);
    QCOMPARE(finish(lists().lists()).value, std::optional<JsonValue>(held));
    // An empty record is held here, which is not the same as std::nullopt for nothing read.
    QCOMPARE(lists().held(), std::optional<JsonValue>(held));
    QVERIFY(finish(lists().lists()).ok());
    // The second reader was served from the held {}. Taking an empty record for "not read yet"
    // would make this 2.
    QCOMPARE(m_env->sent().size(), 1);
}

// An error reaches the reader and is not kept, so the next reader asks again instead of getting
// the old failure or an empty list.
void TestOrgLists::failureHoldsNothing()
{
    m_env->server.on("GET", "/admin/org", TestReply::fail(500, "server_error", "Down"));
    const auto failed = finish(lists().lists());
    QVERIFY(failed.apiError);
    QCOMPARE(failed.apiError->message, QStringLiteral("Down"));
    // Nothing is held, rather than {}, which would pass for a finished read.
    QCOMPARE(lists().held(), std::nullopt);

    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Ops"})));
    QCOMPARE(finish(lists().lists()).value, std::optional<JsonValue>(org({"Ops"})));
    QCOMPARE(m_env->sent().size(), 2);
}

// Lists read for one sign-in never serve the next, not even a read that answers after it.
void TestOrgLists::anotherSignInReadsItsOwn()
{
    // A change of token stands for another sign-in.
    m_env->ctx->api->setToken(QStringLiteral("t1"));
    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Ops"})));
    QVERIFY(finish(lists().lists()).ok());
    m_env->ctx->api->setToken(QStringLiteral("t2"));
    // The lists read under t1 are gone as soon as the token changes, before a new read is made.
    QCOMPARE(lists().held(), std::nullopt);

    // The delay leaves time to change the token while the answer is still on its way.
    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Late"})).after(100ms));
    // launch() starts the read without waiting for its end, which finish() would do.
    const auto late = launch(lists().lists());
    // The read under t1 was the first request, so two means this one has left under t2. Changing
    // the token sooner would test a different order.
    QVERIFY(m_env->server.waitForRequests(2));
    m_env->ctx->api->setToken(QStringLiteral("t3"));
    QTRY_VERIFY(late->finished);
    // The reader that asked still gets its late answer; it is just not kept for t3.
    QCOMPARE(late->value, std::optional<JsonValue>(org({"Late"})));
    QCOMPARE(lists().held(), std::nullopt);
}

// The call text picks the branch in writes(), and a text that matches none of the others ends up
// as a remove.
void TestOrgLists::writes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<JsonValue>("id");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<JsonValue>("body");
    QTest::addColumn<bool>("fails");
    const JsonValue named = {{"name", "Video Team"}};
    QTest::newRow("add a department") << "add department" << JsonValue() << "POST /admin/org/department" << named << false;
    QTest::newRow("add a designation") << "add designation" << JsonValue() << "POST /admin/org/designation" << named << false;
    // The slash must become %2F, or the id "a b/c" would add a segment to the path.
    QTest::newRow("rename, text id encoded") << "rename" << JsonValue("a b/c") << "PUT /admin/org/designation/a%20b%2Fc" << named << false;
    // The null body stands for a request sent without one.
    QTest::newRow("remove") << "remove" << JsonValue(4) << "DELETE /admin/org/department/4" << JsonValue() << false;
    QTest::newRow("remove refused") << "remove" << JsonValue(4) << "DELETE /admin/org/department/4" << JsonValue() << true;
}

// A write that went through drops the held lists (the next reader asks again); one that
// failed keeps them.
void TestOrgLists::writes()
{
    QFETCH(QString, call);
    QFETCH(JsonValue, id);
    QFETCH(QString, sent);
    QFETCH(JsonValue, body);
    QFETCH(bool, fails);
    m_env->server.on("GET", "/admin/org", TestReply::ok(org({"Ops"})));
    QVERIFY(finish(lists().lists()).ok());
    // Forgets the read that filled the lists, so the write is the one request compared below. The
    // lists stay held.
    m_env->server.clearRequests();
    // Splits at the first space: "PUT /admin/org/designation/a%20b%2Fc" gives PUT and the path
    // after it.
    const QByteArray method = sent.section(QLatin1Char(' '), 0, 0).toLatin1();
    const QByteArray path = sent.section(QLatin1Char(' '), 1).toLatin1();
    m_env->server.on(method, path, fails ? TestReply::fail(409, "in_use", "Still in use.") : TestReply::ok({{"id", 9}}));
    // Set up after the first read, so that read's signal is not counted and a failed write must
    // leave 0.
    QSignalSpy changed(&lists(), &OrgLists::changed);

    const QString name = QStringLiteral("Video Team");
    QCoro::Task<JsonValue> task = call == QLatin1String("add department")    ? lists().add(OrgLists::Kind::department, name)
                                  : call == QLatin1String("add designation") ? lists().add(OrgLists::Kind::designation, name)
                                  : call == QLatin1String("rename")          ? lists().rename(OrgLists::Kind::designation, id, name)
                                                                             : lists().remove(OrgLists::Kind::department, id);
    // A QCoro task can be moved but not copied, so it is handed over here.
    const auto written = finish(std::move(task));
    QCOMPARE(m_env->sent(), QStringList{sent});
    QCOMPARE(m_env->body(), body);
    if (fails) {
        QCOMPARE(written.apiError->message, QStringLiteral("Still in use."));
        // The server changed nothing, so the lists read earlier still hold good.
        QVERIFY(lists().held());
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(written.value, std::optional<JsonValue>(JsonValue{{"id", 9}}));
        QCOMPARE(lists().held(), std::nullopt);
        // Dropping the lists counts as a change, which tells listeners to ask again.
        QCOMPARE(changed.count(), 1);
    }
}

void TestOrgLists::refusedIds_data()
{
    QTest::addColumn<JsonValue>("id");
    QTest::newRow("none") << JsonValue();
    QTest::newRow("a fraction") << JsonValue(1.5);
    QTest::newRow("blank text") << JsonValue(" ");
    // As a path segment ".." goes up a level, so /admin/org/department/.. would point at
    // /admin/org.
    QTest::newRow("dot-dot") << JsonValue("..");
    QTest::newRow("a record") << JsonValue::object();
}

void TestOrgLists::refusedIds()
{
    QFETCH(JsonValue, id);
    // canAddress() lets a caller find out beforehand what rename() and remove() would refuse; this
    // test holds them to the same answer.
    QVERIFY(!OrgLists::canAddress(id));
    QV_VERIFY_REFUSED(*m_env, finish(lists().rename(OrgLists::Kind::department, id, QStringLiteral("X"))));
    QV_VERIFY_REFUSED(*m_env, finish(lists().remove(OrgLists::Kind::designation, id)));
}

void TestOrgLists::names_data()
{
    QTest::addColumn<JsonValue>("lists");
    QTest::addColumn<QStringList>("names");
    // Five entries give two names, in their order: the empty name, the record without a name and
    // the loose text fall out.
    QTest::newRow("blank and odd entries left out")
        << JsonValue::parse(R"({"departments":[{"name":"Ops"},{"name":""},{"id":3},"Loose",{"name":"Art"}]})")
        << QStringList{"Ops", "Art"};
    // A single record under the key is not taken as a list of one.
    QTest::newRow("not a list") << JsonValue::parse(R"({"departments":{"name":"Ops"}})") << QStringList{};
    QTest::newRow("not a record") << JsonValue::array({"Ops"}) << QStringList{};
}

void TestOrgLists::names()
{
    // The fetched lists and names hide this class's methods of the same name here, so the function
    // under test is called as OrgLists::names.
    QFETCH(JsonValue, lists);
    QFETCH(QStringList, names);
    QCOMPARE(OrgLists::names(lists, "departments"), names);
}

QTEST_GUILESS_MAIN(TestOrgLists)
#include "test_org_lists.moc"
