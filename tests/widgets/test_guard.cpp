/*
 * Runs guard() around coroutine actions that succeed, throw ApiException or throw something else,
 * and checks what the caller gets back and what message the navigator shows. A Screen supplies the
 * navigator, its message host and the page. A Later holds an action back until the test completes
 * it, so the page can be closed in between. launch() starts the guarded task and exposes its value
 * or error, which the tests poll while the event loop runs.
 */
#include <QtTest>

#include "support/drain.h"
#include "support/tasks.h"

#include "core/api.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QCoro/QCoroTimer>
#include <stdexcept>

namespace {

// An action whose answer the test gives when it likes.
struct Later {
    PendingResult ready;
    std::function<JsonValue()> give = [] { return JsonValue{{"ok", true}}; };
};

// Taking the shared pointer by value lets the coroutine frame keep the Later alive across the
// wait. give() runs after the wait, so one that throws fails the action midway, not at the call.
QCoro::Task<JsonValue> answer(std::shared_ptr<Later> later)
{
    co_await later->ready.wait();
    co_return later->give();
}

struct Screen {
    Navigator root;
    // Turns null when the page is deleted, so a test may delete it early without leaving a
    // dangling pointer here.
    QPointer<QWidget> page = new QLabel("page");
    Screen()
    {
        MessageHost::install(&root);
        root.push(new QLabel("home"));
        root.push(page);
        // An hour keeps a message from timing out before the test reads it.
        MessageHost::find(&root)->setDisplayTime(std::chrono::hours(1));
    }
    ~Screen() = default;
    MessageHost *messages() { return MessageHost::find(&root); }
};

} // namespace

class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainDeferredWork(); }
    void outcomes_data();
    void outcomes();
    void otherErrorsReachTheCaller();
    void closedScreenGetsNoMessage_data();
    void closedScreenGetsNoMessage();
    void actionWithoutValue();
};

void GuardTest::outcomes_data()
{
    QTest::addColumn<QString>("answer");  // ok, null, api, api-at-start
    QTest::addColumn<QString>("success");
    QTest::addColumn<bool>("hasResult");
    QTest::addColumn<QString>("message"); // empty: none shown
    QTest::addColumn<bool>("error");

    QTest::newRow("success with text") << "ok" << "Saved" << true << "Saved" << false;
    QTest::newRow("success without text") << "ok" << "" << true << "" << false;
    // A null JSON answer still counts as success: the text is shown, but the inner optional comes
    // back empty.
    QTest::newRow("success with nothing") << "null" << "Saved" << false << "Saved" << false;
    QTest::newRow("service error") << "api" << "Saved" << false << "Check-in is closed" << true;
    QTest::newRow("service error as it starts") << "api-at-start" << "Saved" << false
                                                << "Check-in is closed" << true;
}

void GuardTest::outcomes()
{
    QFETCH(QString, answer);
    QFETCH(QString, success);
    QFETCH(bool, hasResult);
    QFETCH(QString, message);
    QFETCH(bool, error);

    Screen screen;
    auto later = std::make_shared<Later>();
    if (answer == "null")
        later->give = [] { return JsonValue(); };
    if (answer == "api")
        later->give = []() -> JsonValue { throw ApiException("closed", "Check-in is closed", 422); };
    // This lambda is not a coroutine, as it has no co_await or co_return. The api-at-start throw
    // therefore leaves the call itself, before a task exists, and guard() has to turn that into a
    // message too.
    auto action = [later, answer]() -> QCoro::Task<JsonValue> {
        if (answer == "api-at-start")
            throw ApiException("closed", "Check-in is closed", 422);
        // The :: is needed because the local QString hides the function of the same name.
        return ::answer(later);
    };
    auto out = launch(guard(screen.page, action, success));
    if (answer != "api-at-start")
        QVERIFY(!out->value); // waits for the action
    later->ready.complete();
    QTRY_VERIFY(out->value.has_value() || !out->error.isEmpty());
    QVERIFY(out->error.isEmpty());
    // The outer optional says that the task finished, the inner one whether the action gave a
    // result.
    QCOMPARE(out->value->has_value(), hasResult);
    if (hasResult)
        QCOMPARE(**out->value, (JsonValue{{"ok", true}}));
    QCOMPARE(screen.messages()->text(), message);
    if (!message.isEmpty())
        QCOMPARE(screen.messages()->isError(), error);
}

void GuardTest::otherErrorsReachTheCaller()
{
    Screen screen;
    auto action = []() -> QCoro::Task<JsonValue> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("handshake failed");
    };
    auto out = launch(guard(screen.page, action, "Saved"));
    QTRY_COMPARE(out->error, QStringLiteral("handshake failed"));
    QVERIFY(!out->value);
    QVERIFY(!screen.messages()->bar());
}

void GuardTest::closedScreenGetsNoMessage_data()
{
    QTest::addColumn<bool>("deleted"); // deleted, or only popped (deleted later)
    QTest::addColumn<bool>("fails");
    QTest::newRow("deleted, success") << true << false;
    QTest::newRow("deleted, service error") << true << true;
    QTest::newRow("popped, success") << false << false;
    QTest::newRow("popped, service error") << false << true;
}

void GuardTest::closedScreenGetsNoMessage()
{
    QFETCH(bool, deleted);
    QFETCH(bool, fails);
    Screen screen;
    auto later = std::make_shared<Later>();
    if (fails)
        later->give = []() -> JsonValue { throw ApiException("x", "Nope"); };
    auto out = launch(guard(screen.page, [later] { return answer(later); }, "Saved"));
    if (deleted)
        delete screen.page;
    else
        screen.root.pop();
    later->ready.complete();
    QTRY_VERIFY(out->value.has_value());
    // The outcome still comes back; nothing is shown.
    QCOMPARE(out->value->has_value(), !fails);
    QVERIFY(!screen.messages()->bar());
}

void GuardTest::actionWithoutValue()
{
    Screen screen;
    auto ok = launch(guard(screen.page, []() -> QCoro::Task<> { co_return; }, "Done"));
    QTRY_VERIFY(ok->value.has_value());
    QCOMPARE(*ok->value, true);
    QCOMPARE(screen.messages()->text(), QStringLiteral("Done"));

    // For an action without a value the result is a bool, so a service error arrives as a finished
    // false, not as an empty optional. Its message must take the place of "Done", which is still
    // within its display time.
    auto failed = launch(guard(screen.page, []() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw ApiException("x", "Not allowed");
    }));
    QTRY_VERIFY(failed->value.has_value());
    QCOMPARE(*failed->value, false);
    QCOMPARE(screen.messages()->text(), QStringLiteral("Not allowed"));
    QVERIFY(screen.messages()->isError());
}

QTEST_MAIN(GuardTest)
#include "test_guard.moc"
