/*
 * Runs the team and export services against a local test server and checks both the requests that
 * go out and the values that come back. Each test takes its service from m_env, which is built
 * before and dropped after every data row, so the list of sent requests starts empty each time.
 * Where a request is expected, the test registers the reply first, runs the service's task to its
 * end through finish(), and then compares the recorded method, path, query and body with what the
 * row wants.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <QDate>
#include <memory>

// QTest::addColumn() and QFETCH carry column values in QVariant, so the optional types used as
// columns in exports_data() have to be declared as metatypes.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTeamService : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void accountWrites_data();
    void accountWrites();
    void refusedIds_data();
    void refusedIds();
    void detail_data();
    void detail();
    void listWithOrg();
    void exports_data();
    void exports();

private:
    std::unique_ptr<ServiceEnv> m_env;
};

void TestTeamService::accountWrites_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<JsonValue>("id");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<JsonValue>("body");
    const JsonValue profile = {{"name", "Asha"}, {"email", "asha@acme.test"}};
    // `create` takes no id, so this row leaves it null; accountWrites() does not read it for that
    // call.
    QTest::newRow("create") << "create" << JsonValue() << "POST /admin/employees" << profile;
    // The id "07" stays text on its way into the path. Turned into a number it would become 7 and
    // address another record.
    QTest::newRow("update, numeric text id kept") << "update" << JsonValue("07") << "PUT /admin/employees/07" << profile;
    QTest::newRow("update, text id encoded") << "update" << JsonValue("x/1") << "PUT /admin/employees/x%2F1" << profile;
    QTest::newRow("reset password") << "reset" << JsonValue(7) << "POST /admin/employees/7/reset-password" << JsonValue::object();
    QTest::newRow("deactivate") << "deactivate" << JsonValue(7) << "POST /admin/employees/7/active" << JsonValue{{"active", false}};
    QTest::newRow("delete account") << "delete" << JsonValue(7) << "POST /admin/employees/7/delete-account" << JsonValue::object();
}

// The replies come back as they were, also a reply with no data.
void TestTeamService::accountWrites()
{
    QFETCH(QString, call);
    QFETCH(JsonValue, id);
    QFETCH(QString, sent);
    QFETCH(JsonValue, body);
    // `sent` serves twice: split at its blank it gives the method and path to register, here "PUT"
    // and "/admin/employees/07", and whole it is compared with the recorded request further down.
    const QByteArray method = sent.section(QLatin1Char(' '), 0, 0).toLatin1();
    m_env->server.on(method, sent.section(QLatin1Char(' '), 1).toLatin1(), TestReply::ok(nullptr));
    const TeamService team = m_env->services().team;
    const JsonValue profile = {{"name", "Asha"}, {"email", "asha@acme.test"}};
    // A call name that matches none of the four compared falls through to setActive(id, false).
    // The "deactivate" row relies on that, and so would a misspelt name in a new row.
    QCoro::Task<JsonValue> task = call == QLatin1String("create")   ? team.create(profile)
                                  : call == QLatin1String("update") ? team.update(id, profile)
                                  : call == QLatin1String("reset")  ? team.resetPassword(id)
                                  : call == QLatin1String("delete") ? team.deleteAccount(id)
                                                                    : team.setActive(id, false);
    const auto done = finish(std::move(task));
    // The optional has to hold a value, and that value has to be JSON null. An empty optional
    // would mean that the call failed.
    QCOMPARE(done.value, std::optional<JsonValue>(JsonValue()));
    QCOMPARE(m_env->sent(), QStringList{sent});
    QCOMPARE(m_env->body(), body);
}

void TestTeamService::refusedIds_data()
{
    QTest::addColumn<JsonValue>("id");
    QTest::newRow("none") << JsonValue();
    QTest::newRow("a fraction") << JsonValue(7.5);
    QTest::newRow("dot") << JsonValue(".");
}

void TestTeamService::refusedIds()
{
    QFETCH(JsonValue, id);
    const TeamService team = m_env->services().team;
    QV_VERIFY_REFUSED(*m_env, finish(team.update(id, JsonValue::object())));
    QV_VERIFY_REFUSED(*m_env, finish(team.resetPassword(id)));
    QV_VERIFY_REFUSED(*m_env, finish(team.setActive(id, true)));
    QV_VERIFY_REFUSED(*m_env, finish(team.deleteAccount(id)));
}

void TestTeamService::detail_data()
{
    QTest::addColumn<TestReply>("user");
    QTest::addColumn<TestReply>("recent");
    QTest::addColumn<JsonValue>("read"); // null: it fails
    QTest::newRow("both records") << TestReply::ok({{"user", {{"id", 7}}}}) << TestReply::ok({{"rows", JsonValue::array()}})
                                  << JsonValue{{"user", {{"id", 7}}}, {"recent", {{"rows", JsonValue::array()}}}};
    // A reply that is no record is dealt with per part: the list sent for the user leaves the
    // "user" key out, while the null sent for the days becomes an empty object under "recent".
    QTest::newRow("neither a record") << TestReply::ok(JsonValue::array()) << TestReply::ok(nullptr)
                                      << JsonValue{{"recent", JsonValue::object()}};
    QTest::newRow("the days fail") << TestReply::ok({{"user", {{"id", 7}}}}) << TestReply::fail(500, "server_error", "Down")
                                   << JsonValue();
}

// The record and the period's days are asked for together, with the period's range on both.
void TestTeamService::detail()
{
    QFETCH(TestReply, user);
    QFETCH(TestReply, recent);
    QFETCH(JsonValue, read);
    m_env->server.on("GET", "/admin/employees/7", user);
    m_env->server.on("GET", "/admin/attendance", recent);
    QueryItems range{{QStringLiteral("from"), "2024-03-04"}, {QStringLiteral("to"), "2024-03-10"}};
    const auto done = finish(m_env->services().team.detail(7, range, 15));
    QStringList sent = m_env->sent();
    sent.sort();
    // The limit of 15 and the user id go to the attendance request alone; the range is on both.
    // The two texts are in sorted order, to match the sort above.
    QCOMPARE(sent, (QStringList{"GET /admin/attendance?from=2024-03-04&to=2024-03-10&user_id=7&limit=15",
                                "GET /admin/employees/7?from=2024-03-04&to=2024-03-10"}));
    if (read.is_null()) {
        QCOMPARE(done.apiError->message, QStringLiteral("Down"));
        return;
    }
    QCOMPARE(done.value, std::optional<JsonValue>(read));
}

// The org lists come from the shared holder, so lists already held are not asked again;
// either failing fails the whole.
void TestTeamService::listWithOrg()
{
    const JsonValue org = {{"departments", JsonValue::array({{{"name", "Ops"}}})}};
    m_env->server.on("GET", "/admin/org", TestReply::ok(org));
    m_env->server.on("GET", "/admin/employees", TestReply::ok(JsonValue::array()));
    Services &services = m_env->services();
    // The employees reply is an empty list, yet the merged value holds an empty object in its
    // place; the org reply is passed on as it came.
    QCOMPARE(finish(services.team.listWithOrg(services.org)).value,
             std::optional<JsonValue>(JsonValue{{"org", org}, {"employees", JsonValue::object()}}));
    // Both go out together, so either may reach the server first.
    QStringList sent = m_env->sent();
    sent.sort();
    QCOMPARE(sent, (QStringList{"GET /admin/employees", "GET /admin/org"}));

    m_env->server.on("GET", "/admin/employees", TestReply::fail(403, "forbidden", "No."));
    const auto failed = finish(services.team.listWithOrg(services.org));
    QCOMPARE(failed.apiError->code, QStringLiteral("forbidden"));
    // Two requests from the first call and one from the second: employees was asked again and
    // failed, while the org lists were already held.
    QCOMPARE(m_env->sent().size(), 3);
}

void TestTeamService::exports_data()
{
    QTest::addColumn<std::optional<qint64>>("userId");
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<JsonValue>("body");
    QTest::addColumn<std::optional<QString>>("link");
    const auto everyone = JsonValue{{"kind", "employees"}, {"from", ""}, {"to", "2024-03-10"}};
    // With a user id the kind is "employee" and the id is in the body; without one it is
    // "employees" and there is no user_id key. The null QString passed as the start date goes out
    // as "".
    QTest::newRow("one employee") << std::optional<qint64>(7) << TestReply::ok({{"url", "https://f.test/a.csv"}})
                                  << JsonValue{{"kind", "employee"}, {"user_id", 7}, {"from", ""}, {"to", "2024-03-10"}}
                                  << std::optional<QString>("https://f.test/a.csv");
    QTest::newRow("no link") << std::optional<qint64>() << TestReply::ok(nullptr) << everyone << std::optional<QString>();
    QTest::newRow("a blank link") << std::optional<qint64>() << TestReply::ok({{"url", ""}}) << everyone << std::optional<QString>();
    QTest::newRow("a link that is no text") << std::optional<qint64>() << TestReply::ok({{"url", 5}}) << everyone
                                            << std::optional<QString>();
}

void TestTeamService::exports()
{
    QFETCH(std::optional<qint64>, userId);
    QFETCH(TestReply, reply);
    QFETCH(JsonValue, body);
    QFETCH(std::optional<QString>, link);
    m_env->server.on("POST", "/admin/exports", reply);
    const auto done = finish(m_env->services().exports.create(userId, QString(), QStringLiteral("2024-03-10")));
    // The outer optional tells whether the call succeeded, the inner one whether there is a link.
    // A reply without a usable link is therefore a success that holds an empty inner optional, not
    // an error.
    QCOMPARE(done.value, std::optional<std::optional<QString>>(link));
    QCOMPARE(m_env->sent(), QStringList{"POST /admin/exports"});
    QCOMPARE(m_env->body(), body);
}

QTEST_GUILESS_MAIN(TestTeamService)
#include "test_team_service.moc"
