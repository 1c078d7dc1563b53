/*
 * Checks the company service: reading and saving the settings, deciding on an office network, and
 * one call that joins the day and the performance into a single result. Replies are set on the
 * environment's server first, then the call is run and both its value and its request are
 * compared. In the joined call a null expected value marks the rows that must fail, which works
 * because success gives a list.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <memory>

// Qt Test columns store their values through the meta-type system, so the optional is declared to
// it before addColumn uses it.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCompanyService : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void rules();
    void networkDecision_data();
    void networkDecision();
    void employeeRules_data();
    void employeeRules();

private:
    std::unique_ptr<ServiceEnv> m_env;
};

// Both rules calls read as records, even when the service sends no data.
void TestCompanyService::rules()
{
    m_env->server.on("GET", "/admin/settings", TestReply::ok(nullptr));
    m_env->server.on("PUT", "/admin/settings", TestReply::ok(JsonValue::array()));
    const CompanyService company = m_env->services().company;
    QCOMPARE(finish(company.settings()).value, std::optional<JsonValue>(JsonValue::object()));
    const JsonValue rules = {{"work_start", "09:30"}, {"grace_minutes", 10}};
    // The result is what the server answered, here a list read as {}, and not an echo of the rules
    // that were saved.
    QCOMPARE(finish(company.saveSettings(rules)).value, std::optional<JsonValue>(JsonValue::object()));
    QCOMPARE(m_env->sent(), (QStringList{"GET /admin/settings", "PUT /admin/settings"}));
    // Index 1 is the PUT, as the GET was recorded first at 0.
    QCOMPARE(m_env->body(1), rules);
}

void TestCompanyService::networkDecision_data()
{
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<JsonValue>("sent");
    QTest::newRow("labelled") << std::optional<QString>(QStringLiteral("Floor 2"))
                              << JsonValue{{"mac", "aa:bb"}, {"status", "office"}, {"label", "Floor 2"}};
    // Without a label the key is still sent, with null as its value, rather than left out.
    QTest::newRow("no label: null") << std::optional<QString>() << JsonValue{{"mac", "aa:bb"}, {"status", "office"}, {"label", nullptr}};
}

void TestCompanyService::networkDecision()
{
    QFETCH(std::optional<QString>, label);
    QFETCH(JsonValue, sent);
    const JsonValue items = {{"items", JsonValue::array({{{"mac", "aa:bb"}}})}};
    m_env->server.on("PUT", "/admin/office-networks", TestReply::ok(items));
    // The whole reply record is handed back, items key included.
    const auto done = finish(m_env->services().company.decideNetwork(QStringLiteral("aa:bb"), QStringLiteral("office"), label));
    QCOMPARE(done.value, std::optional<JsonValue>(items));
    QCOMPARE(m_env->body(), sent);
}

void TestCompanyService::employeeRules_data()
{
    QTest::addColumn<TestReply>("today");
    QTest::addColumn<TestReply>("performance");
    QTest::addColumn<JsonValue>("read"); // null: it fails
    // The result is a list with the day first and the performance second, here
    // [{"settings":{"grace":5}},{"score":7}]. The day's reply is kept whole, not cut down to its
    // settings.
    QTest::newRow("both") << TestReply::ok({{"settings", {{"grace", 5}}}}) << TestReply::ok({{"score", 7}})
                          << JsonValue::array({{{"settings", {{"grace", 5}}}}, {{"score", 7}}});
    // Null and a list become {} one by one, so the result still has two places.
    QTest::newRow("neither a record") << TestReply::ok(nullptr) << TestReply::ok(JsonValue::array())
                                      << JsonValue::array({JsonValue::object(), JsonValue::object()});
    // The performance answers well here, but its score is not handed out as half a result.
    QTest::newRow("the day fails") << TestReply::fail(500, "server_error", "Down") << TestReply::ok({{"score", 7}}) << JsonValue();
    QTest::newRow("the performance fails") << TestReply::ok(JsonValue::object()) << TestReply::fail(500, "server_error", "Down")
                                           << JsonValue();
}

// The two are asked for together (both sent before either answers); either failing fails it.
void TestCompanyService::employeeRules()
{
    QFETCH(TestReply, today);
    QFETCH(TestReply, performance);
    QFETCH(JsonValue, read);
    m_env->server.on("GET", "/today", today);
    m_env->server.on("GET", "/performance/me", performance);
    const auto done = finish(m_env->services().company.employeeRules());
    // A failing half can end the call before the other request has been recorded. Waiting for both
    // keeps the comparison below from depending on timing.
    QVERIFY(m_env->server.waitForRequests(2));
    QStringList sent = m_env->sent();
    // The two may arrive in either order, so the list is sorted before it is compared.
    sent.sort();
    QCOMPARE(sent, (QStringList{"GET /performance/me", "GET /today"}));
    // Both failing rows use the message "Down", so one check serves whichever half failed.
    if (read.is_null())
        QCOMPARE(done.apiError->message, QStringLiteral("Down"));
    else
        QCOMPARE(done.value, std::optional<JsonValue>(read));
}

QTEST_GUILESS_MAIN(TestCompanyService)
#include "test_company_service.moc"
