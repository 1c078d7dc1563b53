/*
 * Checks the targets service: listing, saving and removing targets, and a ranking that joins the
 * board with the user's own performance when asked. Saving picks between create and update by
 * whether an id is given. The ranking table lists the requests expected as well as the result,
 * because one kind of refusal becomes a normal result while another fails the call.
 */
#include <QtTest>
#include "core/json.h"
#include "support/service_env.h"

#include <memory>

// Lets an optional text be a Qt Test column, where no value means no department.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTargetsService : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<ServiceEnv>(); }
    void cleanup() { m_env.reset(); }

    void writes();
    void ranking_data();
    void ranking();

private:
    std::unique_ptr<ServiceEnv> m_env;
};

void TestTargetsService::writes()
{
    const TargetsService targets = m_env->services().targets;
    // An id that is given but null is refused and must not turn into a create; std::nullopt, used
    // below, is what asks for a new target.
    QV_VERIFY_REFUSED(*m_env, finish(targets.save(JsonValue(), JsonValue::object())));
    QV_VERIFY_REFUSED(*m_env, finish(targets.remove(JsonValue(".."))));

    m_env->server.on("GET", "/targets", TestReply::ok(JsonValue::array()));
    m_env->server.on("POST", "/admin/targets", TestReply::ok(nullptr));
    m_env->server.on("PUT", "/admin/targets/5", TestReply::ok(nullptr));
    m_env->server.on("DELETE", "/admin/targets/t%201", TestReply::ok({{"removed", true}}));
    const JsonValue target = {{"kind", "work"}, {"title", "Ten reels"}};
    // The server answers with a list, which is not a record, so it reads as {}.
    QCOMPARE(finish(targets.list()).value, std::optional<JsonValue>(JsonValue::object()));
    // Without an id the target goes out as a POST, with id 5 as a PUT to /admin/targets/5.
    QVERIFY(finish(targets.save(std::nullopt, target)).ok());
    QVERIFY(finish(targets.save(JsonValue(5), target)).ok());
    QCOMPARE(finish(targets.remove(JsonValue("t 1"))).value, std::optional<JsonValue>(JsonValue{{"removed", true}}));
    QCOMPARE(m_env->sent(), (QStringList{"GET /targets", "POST /admin/targets", "PUT /admin/targets/5", "DELETE /admin/targets/t%201"}));
    // Requests 1 and 2 are the create and the update. Both carry the target as given; the id stays
    // in the path and is not added to the body.
    QCOMPARE(m_env->body(1), target);
    QCOMPARE(m_env->body(2), target);
}

void TestTargetsService::ranking_data()
{
    QTest::addColumn<std::optional<QString>>("department");
    QTest::addColumn<bool>("withOwn");
    QTest::addColumn<TestReply>("board");
    // Written in sorted order, because ranking() sorts what arrived before comparing.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<JsonValue>("read"); // null: it fails
    const JsonValue rows = {{"rows", JsonValue::array()}};
    QTest::newRow("with the own performance") << std::optional<QString>() << true << TestReply::ok(rows)
                                              << QStringList{"GET /leaderboard?period=week", "GET /performance/me?period=week"}
                                              << JsonValue{{"board", rows}, {"me", {{"score", 4}}}};
    // A bare & would end the department at "R" and start another parameter, so it goes out as %26.
    // Without the own performance the result has no "me" key.
    QTest::newRow("a department, encoded") << std::optional<QString>(QStringLiteral("R&D")) << false << TestReply::ok(rows)
                                           << QStringList{"GET /leaderboard?period=week&department=R%26D"} << JsonValue{{"board", rows}};
    // A refusal with the code "hidden" becomes a board that says so, with empty rows and range, so
    // a reader finds the same keys as usual.
    QTest::newRow("a hidden board") << std::optional<QString>() << false << TestReply::fail(403, "hidden", "Hidden.")
                                    << QStringList{"GET /leaderboard?period=week"}
                                    << JsonValue{{"board", {{"hidden", true}, {"rows", JsonValue::array()}, {"range", JsonValue::object()}}}};
    // The status is 403 again, so it is the code and not the status that decides. The own
    // performance is still asked for, though the board fails.
    QTest::newRow("another refusal") << std::optional<QString>() << true << TestReply::fail(403, "forbidden", "No.")
                                     << QStringList{"GET /leaderboard?period=week", "GET /performance/me?period=week"} << JsonValue();
}

void TestTargetsService::ranking()
{
    QFETCH(std::optional<QString>, department);
    QFETCH(bool, withOwn);
    QFETCH(TestReply, board);
    QFETCH(QStringList, sent);
    QFETCH(JsonValue, read);
    m_env->server.on("GET", "/leaderboard", board);
    // Registered for the rows that leave it out too; there the list of sent requests shows that it
    // was not asked for.
    m_env->server.on("GET", "/performance/me", TestReply::ok({{"score", 4}}));
    const auto done = finish(m_env->services().targets.ranking(QStringLiteral("week"), department, withOwn));
    // The call may fail on the board before the second request is recorded, so the count is waited
    // for first.
    QVERIFY(m_env->server.waitForRequests(sent.size()));
    QStringList got = m_env->sent();
    got.sort();
    QCOMPARE(got, sent);
    // A null expected value marks the failing row; the hidden board must not end up here.
    if (read.is_null())
        QCOMPARE(done.apiError->code, QStringLiteral("forbidden"));
    else
        QCOMPARE(done.value, std::optional<JsonValue>(read));
}

QTEST_GUILESS_MAIN(TestTargetsService)
#include "test_targets_service.moc"
