// The today screen against the test server: loading and its failures, the periodic reload,
// replies that arrive after newer writes, the refill of the work form, and the autosave.
#include "core/clock.h"
#include "support/wine.h"
#include "support/drain.h"
#include "support/screen_fixture.h"
#include "widgets/theme.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "widgets/cards.h"
#include "core/json.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "support/renders.h"
#include "support/settle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The fixture's clock starts here, the same instant as the server_now of officeDay() and
// openDay(). With those replies the offset between the two clocks is therefore zero.
const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(4, 30), Qt::UTC); // 10:00 in India

// A running office session that began at 03:30 UTC, an hour before kNow. The id tells sessions
// apart: the work form's key is built from it, so another id means another session, while a new
// count or summary is new content of the same one.
JsonValue officeDay(int id, int staticPosts, const char *summary)
{
    return {{"server_now", "2024-05-01T04:30:00Z"},
            {"date", "2024-05-01"},
            {"day_type", "workday"},
            {"window", {{"open", true}}},
            {"attendance",
             {{"id", id},
              {"status", "checked_in"},
              {"check_in", "2024-05-01T03:30:00Z"},
              {"counts", {{"static_posts", staticPosts}}},
              {"summary", summary},
              {"notes", ""}}}};
}

// An open workday on which nobody has checked in: the attendance is null, so no session runs and
// there is no work card.
JsonValue openDay()
{
    return {{"server_now", "2024-05-01T04:30:00Z"}, {"date", "2024-05-01"}, {"day_type", "workday"},
            {"window", {{"open", true}}}, {"attendance", nullptr}};
}

// The same body the server sends for a registered reply, for tests that answer a held request by
// hand through its HttpResponder.
QByteArray okBody(const JsonValue &data) { return TestReply::ok(data).body; }

// Keys in the order the object yields them. payload() compares this with a fixed list, so the
// order of the keys counts as well as their names.
QStringList keysOf(const JsonValue &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

// A card that counts what the screen asks of it.
class CountingCard : public TodayCard {
public:
    using TodayCard::TodayCard;
    // Both overrides only count and build nothing, so the numbers say how often the screen asked
    // and nothing else can change them.
    void refresh() override { ++refreshes; }
    void tick() override { ++ticks; }
    int refreshes = 0;
    int ticks = 0;
};

} // namespace

// init() makes a fixture with a server and a clock that can be set. open() puts a TodayScreen with
// shortened timings on a navigator of its own. Tests then change what the server answers, edit
// through form() or the widgets, and check the day held by the screen, the save state and the
// requests sent. To test what happens while a request is under way, they keep its responder and
// answer it later.
class TestToday : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLoadFailsThenLaterLoadFails();
    void offsetFromServerClock();
    void pageFollowsTheDay();
    void shownOnALaterDayLoadsAgain();
    void periodicReload_data();
    void periodicReload();
    void slowServerStillLoads();
    void staleLoadIsDropped_data();
    void staleLoadIsDropped();
    void refill_data();
    void refill();
    void unsavedValuesStayWithTheirDay_data();
    void unsavedValuesStayWithTheirDay();
    void countLimits_data();
    void countLimits();
    void quickEditsSendOnePut();
    void editDuringSaveGoesAfterIt();
    void failedSave();
    void transportFailureEndsInFailed();
    void emptySaveReply_data();
    void emptySaveReply();
    void payload_data();
    void payload();
    void pendingEditLeavesFirst_data();
    void pendingEditLeavesFirst();
    void flushWaitsForSaveInFlight_data();
    void flushWaitsForSaveInFlight();
    void renders_data();
    void renders();

private:
    // A signed-in employee, a root navigator with its message bar, and the screen on it (with
    // a counting stand-in for the hero card unless `ownCards`).
    void open(TodayScreen::Timings timings = {1000ms, 30000ms, 40ms}, bool ownCards = false);
    // Starts a load and waits for its end, so the checks after it need no polling.
    void loadNow();
    // The unchecked cast holds because open() replaces no card but the hero, so the work slot
    // keeps the one from makeTodayCards().
    WorkCard *workCard() const { return static_cast<WorkCard *>(m_screen->card(TodaySlot::work)); }
    qsizetype count(const QByteArray &method, const QByteArray &path) const { return m_env->count(method, path); }
    QString message() const { return MessageHost::find(m_nav)->text(); }
    // PUT /work/today replies kept to be answered by the test.
    void holdSaves();
    void focusSummary();

    std::unique_ptr<ScreenFixture> m_env;
    Navigator *m_nav = nullptr;
    // A child of m_nav and deleted with it; cleanup() only clears the pointer.
    AppLifecycle *m_lifecycle = nullptr;
    // A QPointer, since the screen dies with the navigator. It turns null by itself, which
    // cleanup() and the tests that close the screen depend on.
    QPointer<TodayScreen> m_screen;
    // In order of arrival: m_held[0] is the first save. Its size tells how many saves have reached
    // the server.
    std::vector<std::shared_ptr<HttpResponder>> m_held;
};

void TestToday::initTestCase()
{
    // Set once for all tests. renders() changes the look and puts this one back.
    applyTheme(Brightness::light);
}

void TestToday::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{
        .now = kNow, .user = {{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}}, .navigator = false});
    // Drops what setting up the fixture may have asked for, so the counts in the tests start at
    // zero.
    m_env->server.clearRequests();
    m_held.clear();
}

void TestToday::cleanup()
{
    // An edit left waiting would go out on its own when the screen closes.
    if (m_screen)
        m_screen->autosave().reset();
    // Takes the screen, the message bar and the lifecycle with it. For tests that closed the
    // screen themselves m_nav is already null, and deleting null does nothing.
    delete m_nav;
    m_nav = nullptr;
    m_lifecycle = nullptr;
    // The page's push completes from the event loop.
    QCoreApplication::processEvents();
    // The held responders are released before the fixture and its server go.
    m_held.clear();
    m_env.reset();
}

void TestToday::open(TodayScreen::Timings timings, bool ownCards)
{
    // The three timings are the tick of the clocks, the pause before the next reload and the quiet
    // period before an autosave. {1000ms, 30000ms, 40ms} keeps the periodic reload out of a short
    // test but saves 40 ms after the last edit. Tests shorten the one they are about, or use 60 s
    // for a quiet period that must not run out.
    m_nav = new Navigator;
    MessageHost::install(m_nav);
    // Long enough that a message is still there when message() reads it, even on a slow machine.
    MessageHost::find(m_nav)->setDisplayTime(60s);
    TodayCardSet cards = makeTodayCards();
    // Only the hero is replaced. Its counters show refreshes and ticks without drawing a real
    // card.
    if (!ownCards)
        cards[size_t(TodaySlot::hero)] = [](TodayScreen &s) -> TodayCard * { return new CountingCard(s); };
    m_screen = new TodayScreen(*m_env->ctx, timings, std::move(cards));
    // The window shown and active, as the tests tell it.
    m_lifecycle = new AppLifecycle(m_nav);
    // Joined before the push, so the screen follows the lifecycle from its start. The tests move
    // it with update() and need no real window changes.
    m_screen->followLifecycle(m_lifecycle);
    m_nav->push(m_screen);
    m_nav->resize(1280, 820);
}

void TestToday::loadNow()
{
    // A server error still passes here: the screen deals with it inside load(), so a 503 ends the
    // load normally. Only a load that hangs or ends in some other error fails.
    const Ended end = finish(m_screen->load());
    QVERIFY(end.finished && !end.otherError);
}

void TestToday::holdSaves()
{
    // Each PUT is left open until a test calls respond() on its entry, so a save stays in flight
    // for as long as the test needs.
    m_env->server.onRaw("PUT", "/work/today",
                        [this](const HttpRequest &, std::shared_ptr<HttpResponder> r) { m_held.push_back(r); });
}

void TestToday::focusSummary()
{
    // Keyboard focus needs a window that is shown and active, and open() does not show it. The
    // last check asks the form itself, since that is what a refill goes by.
    m_nav->show();
    QApplication::setActiveWindow(m_nav);
    QVERIFY(QTest::qWaitForWindowActive(m_nav));
    workCard()->summaryEdit()->setFocus();
    QTRY_VERIFY(WorkForm::isFocused());
}

void TestToday::firstLoadFailsThenLaterLoadFails()
{
    m_env->server.on("GET", "/today", TestReply::fail(500, "server_error", "Server is down"));
    open();
    // No events have run since the push, so this is the state before any reply could arrive.
    QCOMPARE(m_screen->bodyState(), QStringLiteral("spinner"));
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("error"));
    QCOMPARE(m_screen->errorView()->message(), QStringLiteral("Server is down"));
    // With nothing on screen yet the failure takes the page's body; the message bar stays empty.
    QVERIFY(message().isEmpty());

    // "Try again" loads again.
    m_env->server.on("GET", "/today", TestReply::ok(openDay()));
    m_screen->errorView()->retryButton()->click();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    QVERIFY(!m_screen->error());

    // Once a day is on screen a failure keeps it and says so.
    m_env->server.on("GET", "/today", TestReply::fail(503, "unavailable", "Try later"));
    loadNow();
    QCOMPARE(m_screen->bodyState(), QStringLiteral("content"));
    // The whole earlier day is compared, so a failed reload may not change even a part of it.
    QCOMPARE(*m_screen->today(), openDay());
    QCOMPARE(message(), QStringLiteral("Try later"));
    QVERIFY(MessageHost::find(m_nav)->isError());

    // A reply that is not an object reads as an empty day.
    m_env->server.on("GET", "/today", TestReply::ok(JsonValue::array()));
    loadNow();
    // Without attendance, extra work or a day type the office card is the one shown.
    QCOMPARE(*m_screen->today(), JsonValue::object());
    QVERIFY(m_screen->showOfficeCard());
    QVERIFY(!m_screen->showExtraCard() && !m_screen->showNotComing());
}

void TestToday::offsetFromServerClock()
{
    // The service's clock runs an hour ahead; the day began ten minutes ago by its clock.
    JsonValue day = officeDay(1, 0, "");
    // 05:30 against the local 04:30 gives an offset of 3,600,000 ms. Check-in at 05:20 is then 600
    // seconds ago by the server's time, though it lies 50 minutes ahead of the local clock.
    day["server_now"] = "2024-05-01T05:30:00Z";
    day["attendance"]["check_in"] = "2024-05-01T05:20:00Z";
    m_env->server.on("GET", "/today", TestReply::ok(day));
    open();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    QCOMPARE(m_screen->clockOffsetMs(), qint64(3600000));
    QCOMPARE(m_screen->workedSeconds(), qint64(600));
    // Two seconds on the local clock add two worked seconds, 602, with no new reply needed.
    m_env->clock->advanceMs(2000);
    QCOMPARE(m_screen->workedSeconds(), qint64(602));

    // Without server_now the offset stays.
    day.erase("server_now");
    m_env->server.on("GET", "/today", TestReply::ok(day));
    loadNow();
    QCOMPARE(m_screen->clockOffsetMs(), qint64(3600000));
}

// The page left open (another page of the shell shown) past midnight, with no reload due:
// shown again, it loads today's day.
void TestToday::shownOnALaterDayLoadsAgain()
{
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(1, 0, "")));
    open({1000ms, 30000ms, 40ms});
    m_nav->show();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    drainDeferredWork();
    // The first load is done, so from here a request can only come from showing the page again.
    m_env->server.clearRequests();
    // Covering the page with another and taking that away hides the screen and shows it again,
    // with no reload due for 30 seconds.
    const auto showAgain = [this] {
        m_nav->push(new QWidget);
        m_nav->pop();
    };
    showAgain();
    drainDeferredWork();
    QCOMPARE(count("GET", "/today"), 0);
    // Only the clock moves. The server keeps answering with the old date, as what matters is that
    // the screen asks.
    m_env->clock->set(kNow.addDays(1));
    showAgain();
    QTRY_COMPARE(count("GET", "/today"), 1);
}

void TestToday::pageFollowsTheDay()
{
    JsonValue day = openDay();
    day["day_type"] = "weekly_off";
    m_env->server.on("GET", "/today", TestReply::ok(day));
    // Ticks every 20 ms, so the checks on a moving and a standing clock need little time; the
    // reload stays far off.
    open({20ms, 30000ms, 40ms});
    // Shown: the clocks of a hidden screen stand still anyway.
    m_nav->show();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    QCOMPARE(m_screen->titleLabel()->text(), QStringLiteral("Good morning, Asha"));
    QCOMPARE(m_screen->dateLabel()->text(), QStringLiteral("Wednesday, 1 May"));
    QCOMPARE(m_screen->banners().size(), 1);
    QCOMPARE(m_screen->banners().first()->findChildren<QLabel *>().at(1)->text(), QStringLiteral("Weekly off"));

    // A weekly off with items shows only the items (non-maps ignored).
    day["calendar_items"] = JsonValue::array({JsonValue{{"kind", "holiday"}, {"title", "Founders' Day"}}, 3});
    m_env->server.on("GET", "/today", TestReply::ok(day));
    loadNow();
    // The weekly off, the holiday and the bare number 3 could each have made a banner; only the
    // holiday does.
    QCOMPARE(m_screen->banners().size(), 1);
    QCOMPARE(m_screen->banners().first()->findChildren<QLabel *>().at(1)->text(), QStringLiteral("Founders' Day"));

    // The hero's slot follows its gate; the cards stand alone until a session runs.
    auto *hero = dynamic_cast<CountingCard *>(m_screen->card(TodaySlot::hero));
    QVERIFY(hero && hero->isVisibleTo(m_screen));
    QVERIFY(!m_screen->isTwoPane());
    // The baseline for both halves: the number must not grow while no session runs, and must grow
    // once one does.
    const int ticksBefore = hero->ticks;
    Settle::nothingMore();
    QCOMPARE(hero->ticks, ticksBefore); // nothing runs, so the clocks do not move

    m_env->server.on("GET", "/today", TestReply::ok(officeDay(1, 0, "")));
    loadNow();
    // The running session brings the work card, and with it the second column.
    QVERIFY(m_screen->isTwoPane());
    QVERIFY(workCard() && workCard()->isVisibleTo(m_screen));
    QVERIFY(hero->refreshes > 0);
    QTRY_VERIFY(hero->ticks > ticksBefore);

    // Checked out: the work card goes and the cards stand alone again.
    JsonValue closed = officeDay(1, 0, "");
    // The status alone ends the session: "present" instead of "checked_in", with the id and
    // check-in time unchanged.
    closed["attendance"]["status"] = "present";
    m_env->server.on("GET", "/today", TestReply::ok(closed));
    loadNow();
    QVERIFY(!m_screen->isTwoPane());
    QVERIFY(!workCard()->isVisibleTo(m_screen));
    QVERIFY(hero->isVisibleTo(m_screen));
}

void TestToday::periodicReload_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("resumed") << "resumed" << true;
    QTest::newRow("inactive") << "inactive" << false;
    QTest::newRow("hidden") << "hidden" << false;
    // With an edit waiting or a save under way the periodic reload holds off.
    QTest::newRow("edit pending") << "pending" << false;
    QTest::newRow("save in flight") << "saving" << false;
    // After a failed save nothing is waiting or under way, so reloads go on. The typed values
    // survive them, as refill() shows.
    QTest::newRow("after a failed save") << "failed" << true;
}

void TestToday::periodicReload()
{
    QFETCH(QString, condition);
    QFETCH(bool, reloads);
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(1, 0, "")));
    // The quiet period is long enough that a pending edit stays pending.
    open({1000ms, 30ms, condition == QLatin1String("pending") ? 60s : 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    if (condition == QLatin1String("inactive"))
        m_lifecycle->update(true, false, false);
    if (condition == QLatin1String("hidden"))
        m_lifecycle->update(false, true, false);
    // Set before the edit below, so the save it causes is already caught.
    if (condition == QLatin1String("saving"))
        holdSaves();
    if (condition == QLatin1String("failed"))
        m_env->server.on("PUT", "/work/today", TestReply::fail(500, "server_error", "No"));
    // Pending, saving and failed all begin with the same edit. They differ in the quiet period, 60
    // s or 10 ms, and in what the server does with the PUT.
    if (condition != QLatin1String("resumed") && condition != QLatin1String("inactive") &&
        condition != QLatin1String("hidden"))
        m_screen->form().changeCount("reels", 1);
    if (condition == QLatin1String("saving"))
        QTRY_COMPARE(m_screen->saveState(), SaveState::saving);
    if (condition == QLatin1String("failed"))
        QTRY_COMPARE(m_screen->saveState(), SaveState::failed);

    // A reload that started before the condition took hold reaches the server first.
    Settle::nothingMoreAfter(30ms);
    // Cleared only after a pause of one interval, so a late request from before does not count
    // against the condition.
    m_env->server.clearRequests();
    if (reloads) {
        // Two requests, so that the reload is shown to repeat and not to happen just once.
        QTRY_VERIFY(count("GET", "/today") >= 2);
    } else {
        // Five intervals without a request. If the condition did not hold reloads back, several
        // would have come in 150 ms.
        Settle::nothingMoreAfter(5 * 30ms);
        QCOMPARE(count("GET", "/today"), 0);
    }

    // Coming back to the window reloads at once.
    if (condition == QLatin1String("hidden")) {
        // The window is shown and active again. One request is enough here, as it comes from the
        // return.
        m_lifecycle->update(true, false, true);
        QTRY_VERIFY(count("GET", "/today") >= 1);
    }
}

// The next reload is due an interval after the last one ended: on a fixed beat every answer
// slower than the interval was dropped for a newer load, and the page never left its spinner.
void TestToday::slowServerStillLoads()
{
    // The answer takes 90 ms against an interval of 30. A cycle is thus 120 ms, and 240 ms hold
    // two loads, or three when one starts right at the edge.
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(1, 0, "")).after(90ms));
    open({1000ms, 30ms, 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    // One reload at a time, each 30 ms after the last answer: at most three start in 240 ms,
    // where a fixed beat would start eight. A loaded machine only stretches the cycle.
    m_env->server.clearRequests();
    Settle::nothingMoreAfter(240ms);
    QVERIFY(count("GET", "/today") <= 3);
}

void TestToday::staleLoadIsDropped_data()
{
    // The two writes that can overtake a load: an attendance set directly, as after a check-in,
    // and the reply to an autosave.
    QTest::addColumn<bool>("bySave");
    QTest::newRow("check-in reply") << false;
    QTest::newRow("save reply") << true;
}

void TestToday::staleLoadIsDropped()
{
    QFETCH(bool, bySave);
    const JsonValue before = bySave ? officeDay(5, 1, "old") : openDay();
    m_env->server.on("GET", "/today", TestReply::ok(before));
    open({1000ms, 30000ms, 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    // A load starts and its reply is held back.
    std::vector<std::shared_ptr<HttpResponder>> loads;
    m_env->server.onRaw("GET", "/today",
                        [&loads](const HttpRequest &, std::shared_ptr<HttpResponder> r) { loads.push_back(r); });
    // launch() starts the load without waiting for it; `finished` turns true when it ends. The
    // request has to be at the server before the write below, or the load would not be the older
    // of the two.
    const auto slow = launch(m_screen->load());
    QTRY_COMPARE(loads.size(), size_t(1));

    // A write is applied meanwhile.
    JsonValue written;
    if (bySave) {
        // Starts from the day's own attendance with one count changed from 1 to 4, so any trace of
        // the older reply shows.
        written = before["attendance"];
        written["counts"] = {{"static_posts", 4}};
        m_env->server.on("PUT", "/work/today", TestReply::ok(written));
        m_screen->form().changeCount("static_posts", 4);
        QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    } else {
        // Set directly on the screen with no request, over a day that had no attendance.
        written = {{"id", 9}, {"status", "checked_in"}, {"check_in", "2024-05-01T04:29:00Z"}};
        m_screen->setAttendance(written);
    }
    QCOMPARE(*m_screen->attendance(), written);

    // The older reply arrives last and changes nothing.
    loads.front()->respond(200, okBody(before));
    // The load still ends normally though its reply is dropped; whoever waits for it is not left
    // hanging.
    QTRY_VERIFY(slow->finished);
    QVERIFY(m_screen->attendance());
    QCOMPARE(*m_screen->attendance(), written);
    if (bySave)
        QCOMPARE(m_screen->form().count("static_posts"), qint64(4));

    // A load that starts after the write takes its reply as usual.
    m_env->server.on("GET", "/today", TestReply::ok(before));
    // The body is the same one that was dropped a moment ago. It is taken now, so what decides is
    // when the load started and not what the reply holds.
    loadNow();
    QCOMPARE(*m_screen->today(), before);
}

void TestToday::refill_data()
{
    // Counts and texts are judged apart. While someone types in a text field of the same session,
    // the counts follow the server and the texts are left alone; unsaved values hold back both.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("next"); // the session of the next load: same, other or none
    QTest::addColumn<bool>("counts");  // the counts were refilled
    QTest::addColumn<bool>("texts");   // the texts were refilled

    QTest::newRow("idle") << "idle" << false << "same" << true << true;
    QTest::newRow("idle, typing") << "idle" << true << "same" << true << false;
    // Focus protects the texts only within one session. With another id everything is refilled,
    // even under the cursor.
    QTest::newRow("idle, typing, other session") << "idle" << true << "other" << true << true;
    QTest::newRow("saved, typing") << "saved" << true << "same" << true << false;
    QTest::newRow("saved") << "saved" << false << "same" << true << true;
    QTest::newRow("pending") << "pending" << false << "same" << false << false;
    // Unsaved values are kept only for the session they were typed for.
    QTest::newRow("pending, other session") << "pending" << false << "other" << true << true;
    QTest::newRow("saving") << "saving" << false << "same" << false << false;
    QTest::newRow("saving, other session") << "saving" << false << "other" << true << true;
    QTest::newRow("failed") << "failed" << false << "same" << false << false;
    QTest::newRow("failed, other session") << "failed" << false << "other" << true << true;
    // With no session there is nothing to refill from. The form keeps its values but loses its
    // key, so they belong to no day any more.
    QTest::newRow("failed, day closed") << "failed" << false << "none" << false << false;
    QTest::newRow("no session") << "idle" << false << "none" << false << false;
}

void TestToday::refill()
{
    QFETCH(QString, state);
    QFETCH(bool, focused);
    QFETCH(QString, next);
    QFETCH(bool, counts);
    QFETCH(bool, texts);

    m_env->server.on("GET", "/today", TestReply::ok(officeDay(11, 1, "first")));
    open({1000ms, 30000ms, state == QLatin1String("pending") ? 60s : 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    QCOMPARE(m_screen->form().summary(), QStringLiteral("first"));
    // The key is "o" and the session's id for an office session, so session 12 later gives "o12".
    QCOMPARE(m_screen->form().formKey(), std::optional<QString>(QStringLiteral("o11")));

    if (state == QLatin1String("saving"))
        holdSaves();
    else if (state == QLatin1String("failed"))
        m_env->server.on("PUT", "/work/today", TestReply::fail(500, "server_error", "No"));
    else
        m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(11, 1, "first")["attendance"]));
    if (state != QLatin1String("idle")) {
        // Both a text and a count are edited, so each of the two refill rules has something to
        // lose. "typed" and 3 differ from the first reply (1, "first") and from the next one (9,
        // "second").
        m_screen->form().editSummary(QStringLiteral("typed"));
        m_screen->form().changeCount("static_posts", 3);
    }
    // Pending needs no wait, as an edit sets it at once. The other three states depend on the save
    // going out or being answered.
    if (state == QLatin1String("saving") || state == QLatin1String("failed") || state == QLatin1String("saved"))
        QTRY_COMPARE(int(m_screen->saveState()), int(state == QLatin1String("saving") ? SaveState::saving
                                                      : state == QLatin1String("failed") ? SaveState::failed
                                                                                          : SaveState::saved));
    if (focused)
        focusSummary();

    // Noted just before the load: these are the values expected wherever the table says that
    // nothing was refilled.
    const QString shownSummary = m_screen->form().summary();
    const qint64 shownCount = m_screen->form().count("static_posts");
    const std::optional<QString> shownKey = m_screen->form().formKey();

    // In the row "saved, typing", for example, the count goes from 3 to 9 while the summary stays
    // "typed".
    JsonValue day = officeDay(next == QLatin1String("other") ? 12 : 11, 9, "second");
    if (next == QLatin1String("none"))
        day["attendance"]["status"] = "present";
    m_env->server.on("GET", "/today", TestReply::ok(day));
    loadNow();

    QCOMPARE(m_screen->form().count("static_posts"), counts ? qint64(9) : shownCount);
    QCOMPARE(m_screen->form().summary(), texts ? QStringLiteral("second") : shownSummary);
    if (next == QLatin1String("none"))
        QVERIFY(!m_screen->form().formKey());
    else if (counts)
        QCOMPARE(*m_screen->form().formKey(), next == QLatin1String("other") ? QStringLiteral("o12") : QStringLiteral("o11"));
    else
        QCOMPARE(m_screen->form().formKey(), shownKey);
    // The card shows what the form holds.
    QCOMPARE(workCard()->isVisibleTo(m_screen), next != QLatin1String("none"));
    if (next != QLatin1String("none"))
        QCOMPARE(workCard()->summaryEdit()->toPlainText(), m_screen->form().summary());
    // A refill is not an edit; values of a session no longer shown are dropped.
    if (state == QLatin1String("idle") || next != QLatin1String("same"))
        QCOMPARE(m_screen->saveState(), SaveState::idle);
    // The answer of the old session's save, arriving now, writes nothing over the new day.
    if (state == QLatin1String("saving") && next != QLatin1String("same")) {
        // The save of session 11 is still open while the screen already shows another day, or a
        // closed one.
        const JsonValue shown = *m_screen->today();
        m_held[0]->respond(200, okBody(officeDay(11, 3, "typed")["attendance"]));
        // The autosave counts that save as in flight until it is answered, although its values
        // were dropped. After the answer the day and the idle state are as before.
        QTRY_VERIFY(!m_screen->autosave().inFlight());
        QCOMPARE(*m_screen->today(), shown);
        QCOMPARE(m_screen->saveState(), SaveState::idle);
    }
}

void TestToday::unsavedValuesStayWithTheirDay_data()
{
    QTest::addColumn<QString>("state");
    // The two ways to a new session: through a load that shows the old one closed, or straight
    // from one id to the next.
    QTest::addColumn<bool>("viaClosedDay"); // the day closes first, then the next one starts
    QTest::newRow("failed, next day's check-in") << "failed" << true;
    QTest::newRow("failed, another session") << "failed" << false;
    QTest::newRow("pending, next day's check-in") << "pending" << true;
    QTest::newRow("pending, another session") << "pending" << false;
}

void TestToday::unsavedValuesStayWithTheirDay()
{
    QFETCH(QString, state);
    QFETCH(bool, viaClosedDay);
    const bool failed = state == QLatin1String("failed");
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(11, 1, "first")));
    // In the failed rows this refuses the save after 10 ms. In the pending rows the quiet period
    // is 60 s, so no save is tried at all.
    m_env->server.on("PUT", "/work/today", TestReply::fail(500, "server_error", "No"));
    open({1000ms, 30000ms, failed ? 10ms : 60s});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    m_screen->form().editSummary(QStringLiteral("old day"));
    m_screen->form().changeCount("static_posts", 3);
    QTRY_COMPARE(int(m_screen->saveState()), int(failed ? SaveState::failed : SaveState::pending));

    if (viaClosedDay) {
        JsonValue closed = officeDay(11, 1, "first");
        closed["attendance"]["status"] = "present";
        m_env->server.on("GET", "/today", TestReply::ok(closed));
        loadNow();
        // Closing the day already drops the unsaved values; there is no session left to save them
        // to.
        QCOMPARE(m_screen->saveState(), SaveState::idle);
    }
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(12, 9, "second")));
    loadNow();
    QCOMPARE(m_screen->saveState(), SaveState::idle);
    QCOMPARE(m_screen->form().summary(), QStringLiteral("second"));
    QCOMPARE(m_screen->form().count("static_posts"), qint64(9));

    // Neither the window going nor the first edit of the new day carries the old values.
    m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(12, 9, "second")["attendance"]));
    // From here the list holds only what is sent after the new session is on screen.
    m_env->server.clearRequests();
    m_lifecycle->update(true, true, false);
    // Hiding the window sends whatever is waiting, and nothing should be. This edit is the first
    // thing of session 12 to save.
    m_screen->form().changeCount("reels", 1);
    QVERIFY(finish(m_screen->flushPendingSave()).finished);
    const QList<HttpRequest> &sent = m_env->server.requests();
    // One request covers both claims: hiding the window sent none, and the edit sent one, holding
    // the server's 9 and "second" beside the new reel.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QByteArray("PUT"));
    const JsonValue body = parsed(sent[0].body);
    QCOMPARE(body["static_posts"], JsonValue(9));
    QCOMPARE(body["reels"], JsonValue(1));
    QCOMPARE(body["summary"], JsonValue("second"));
}

void TestToday::countLimits_data()
{
    QTest::addColumn<QString>("typed"); // "cancel" presses Cancel
    QTest::addColumn<qint64>("result");
    // Typed numbers are cut to the limit: 999 becomes 500.
    QTest::newRow("typed 999") << "999" << qint64(500);
    QTest::newRow("typed 7") << "7" << qint64(7);
    // An empty field is no zero. The count stays at 600, above the limit, and nothing counts as
    // edited.
    QTest::newRow("typed nothing") << "" << qint64(600);
    QTest::newRow("cancelled") << "cancel" << qint64(600);
    // Digits typed on the focused value, without a click: the first opens the editor with it.
    QTest::newRow("keys 4 2") << "keys 42" << qint64(42);
}

void TestToday::countLimits()
{
    QFETCH(QString, typed);
    QFETCH(qint64, result);
    // A count above 500 from the service shows as sent, with the plus step off.
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 600, "")));
    m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(2, 600, "")["attendance"]));
    // With a quiet period of 60 s the pending state is still there to be read after the editor
    // closes.
    open({1000ms, 30000ms, 60s});
    m_nav->show();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    CounterRow *row = workCard()->row("static_posts");
    QCOMPARE(row->value(), qint64(600));
    QVERIFY(!row->plus()->isEnabled());
    QVERIFY(row->minus()->isEnabled());

    QLineEdit *field = nullptr;
    // These rows open the editor from the keyboard, so the window has to be active for the value
    // button to take the focus.
    if (typed.startsWith(QLatin1String("keys "))) {
        QApplication::setActiveWindow(m_nav);
        QVERIFY(QTest::qWaitForWindowActive(m_nav));
        row->valueButton()->setFocus();
        QTest::keyClick(row->valueButton(), Qt::Key_4);
        QTRY_VERIFY((field = m_nav->findChild<QLineEdit *>("qv_count_field")));
        // The first digit is not lost: it opens the editor and replaces the 600. The 2 then goes
        // to the field and makes 42.
        QCOMPARE(field->text(), QStringLiteral("4"));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_2);
        QTest::keyClick(field, Qt::Key_Return);
    } else {
        row->valueButton()->click();
        QTRY_VERIFY((field = m_nav->findChild<QLineEdit *>("qv_count_field")));
        // Opened by a click, the field starts with the current value, uncut even above the limit.
        QCOMPARE(field->text(), QStringLiteral("600"));
        if (typed == QLatin1String("cancel")) {
            m_nav->findChild<QPushButton *>("qv_count_cancel")->click();
        } else {
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
        }
    }
    // The editor may be gone or just hidden; either counts as closed.
    QTRY_VERIFY(!m_nav->findChild<QLineEdit *>("qv_count_field") ||
                !m_nav->findChild<QLineEdit *>("qv_count_field")->isVisible());
    QTRY_COMPARE(row->value(), result);
    // 600 means that nothing was changed, so no save may be waiting. Any other result is an edit.
    QCOMPARE(m_screen->saveState(), result == 600 ? SaveState::idle : SaveState::pending);

    // One step down from above the limit lands on 500.
    if (result == 600) {
        // 599 would still be over the limit, so the step is cut to 500. The plus step stays off
        // there, as 500 is the highest value it can reach.
        QTest::mouseClick(row->minus(), Qt::LeftButton);
        QCOMPARE(row->value(), qint64(500));
        QVERIFY(!row->plus()->isEnabled());
    }
}

void TestToday::quickEditsSendOnePut()
{
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 0, "")));
    m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(2, 3, "")["attendance"]));
    open({1000ms, 30000ms, 60ms});
    m_nav->show();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    WorkCard *card = workCard();
    QCOMPARE(card->header()->subtitleLabel()->text(), QStringLiteral("Saves automatically"));
    // At zero there is no step down.
    QVERIFY(!card->row("static_posts")->minus()->isEnabled());

    // The three clicks follow each other well within one quiet period, and each starts it again.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(card->row("static_posts")->plus(), Qt::LeftButton);
    QCOMPARE(card->row("static_posts")->value(), qint64(3));
    QCOMPARE(card->subTotalLabel()->text(), QStringLiteral("3"));
    QCOMPARE(card->header()->subtitleLabel()->text(), QStringLiteral("Saving..."));
    // No events have run since the clicks that could have sent a save; "Saving..." is shown from
    // the first edit on, before any request.
    QCOMPARE(count("PUT", "/work/today"), 0);

    QTRY_COMPARE(card->header()->subtitleLabel()->text(), QStringLiteral("All changes saved"));
    QVERIFY(card->saveIcon()->isVisibleTo(card));
    // Three more quiet periods, time enough for a second PUT if each click had queued its own.
    Settle::nothingMoreAfter(3 * 60ms);
    QCOMPARE(count("PUT", "/work/today"), 1);
    const JsonValue body = parsed(m_env->server.last().body);
    QCOMPARE(body["static_posts"], JsonValue(3));
    // The reply became the day's attendance without a refill or a reload.
    QCOMPARE(Json::i(Json::obj(*m_screen->attendance(), "counts"), "static_posts"), qint64(3));
    // Just the first load: a save takes its result from its own reply.
    QCOMPARE(count("GET", "/today"), 1);
}

void TestToday::editDuringSaveGoesAfterIt()
{
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 0, "")));
    holdSaves();
    open({1000ms, 30000ms, 20ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    m_screen->form().changeCount("reels", 1);
    // The first save has reached the server and stays open there.
    QTRY_COMPARE(m_held.size(), size_t(1));
    m_screen->form().changeCount("reels", 2);
    // The newer edit decides the state, even with a save in flight.
    QCOMPARE(m_screen->saveState(), SaveState::pending);
    // The edit's quiet period passes several times over; nothing goes out beside the first.
    Settle::nothingMoreAfter(5 * 20ms);
    QCOMPARE(m_held.size(), size_t(1));
    QCOMPARE(workCard()->header()->subtitleLabel()->text(), QStringLiteral("Saving..."));

    JsonValue first = officeDay(2, 0, "")["attendance"];
    first["counts"] = {{"reels", 1}};
    m_held[0]->respond(200, okBody(first));
    // The answer to the first save releases the second by itself, without another edit.
    QTRY_COMPARE(m_held.size(), size_t(2));
    // The first reply is applied to the day, while the form keeps the newer 2, which the second
    // request then carries.
    QCOMPARE(*m_screen->attendance(), first);
    QCOMPARE(m_screen->saveState(), SaveState::saving);
    const JsonValue body = parsed(m_env->server.last().body);
    QCOMPARE(body["reels"], JsonValue(2));

    JsonValue second = first;
    second["counts"] = {{"reels", 2}};
    m_held[1]->respond(200, okBody(second));
    QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    QCOMPARE(*m_screen->attendance(), second);
}

void TestToday::failedSave()
{
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 1, "server")));
    m_env->server.on("PUT", "/work/today", TestReply::fail(500, "server_error", "Could not save"));
    open({1000ms, 30000ms, 20ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    // A text differing from both the server's summary and the next try, so the checks can tell
    // whose value is shown.
    m_screen->form().editSummary(QStringLiteral("mine"));
    QTRY_COMPARE(m_screen->saveState(), SaveState::failed);
    QCOMPARE(message(), QStringLiteral("Could not save"));
    QVERIFY(MessageHost::find(m_nav)->isError());
    QCOMPARE(workCard()->header()->subtitleLabel()->text(), QStringLiteral("Not saved. Change something to try again."));
    QVERIFY(workCard()->saveIcon()->isVisibleTo(workCard()));
    QCOMPARE(count("PUT", "/work/today"), 1);

    // A reload keeps what the employee typed, and nothing is retried by itself.
    loadNow();
    QCOMPARE(m_screen->form().summary(), QStringLiteral("mine"));
    QCOMPARE(workCard()->summaryEdit()->toPlainText(), QStringLiteral("mine"));
    Settle::nothingMoreAfter(3 * 20ms);
    QCOMPARE(count("PUT", "/work/today"), 1);

    // The next edit tries again.
    m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(2, 1, "mine!")["attendance"]));
    // The retry carries the form's current values, so the text that failed is not lost but
    // replaced by the newer one.
    m_screen->form().editSummary(QStringLiteral("mine!"));
    QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    QCOMPARE(count("PUT", "/work/today"), 2);
}

void TestToday::transportFailureEndsInFailed()
{
    if (runningUnderWine())
        QSKIP("wine's schannel waits for more of a short plain answer and then reports the close, not a failed handshake");
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 1, "server")));
    open({1000ms, 30000ms, 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    // TLS spoken to a plain HTTP server: a failed handshake, which the client reports as a
    // network failure of its own.
    m_env->ctx->api->saveBase(QStringLiteral("https://127.0.0.1:%1").arg(m_env->server.port()));
    m_screen->form().editSummary(QStringLiteral("mine"));
    QTRY_COMPARE(m_screen->saveState(), SaveState::failed);
    QCOMPARE(message(), QStringLiteral("A secure connection to the server could not be made."));
}

void TestToday::emptySaveReply_data()
{
    // Replies that succeed but hold no attendance to take over: an empty object, a list, a text
    // and null.
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("list") << QByteArray("[]");
    QTest::newRow("text") << QByteArray("\"ok\"");
    QTest::newRow("null") << QByteArray("null");
}

void TestToday::emptySaveReply()
{
    QFETCH(QByteArray, data);
    const JsonValue day = officeDay(2, 1, "server");
    m_env->server.on("GET", "/today", TestReply::ok(day));
    // The value sits inside the usual success reply, so the save itself counts as done.
    m_env->server.on("PUT", "/work/today", TestReply::ok(parsed(data)));
    open({1000ms, 30000ms, 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    m_screen->form().changeCount("reels", 2);
    QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    // The day stays as loaded. Taking such a reply would have wiped the running attendance.
    QCOMPARE(*m_screen->today(), day);
}

void TestToday::payload_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("keys");
    // In the order they are sent. A day in report mode sends the two texts alone, without a zero
    // for each count.
    const QStringList counts{"static_posts",       "carousel_posts", "reels",       "case_studies", "promo_static_posts",
                             "promo_reels",        "promo_carousel_posts", "promo_other", "summary",      "notes"};
    const QStringList report{"summary", "notes"};
    // Three promotions of which one is a reel: the form has to work out the two others.
    const char *office = R"({"work_mode":"counts","attendance":{"id":3,"status":"checked_in",
        "counts":{"static_posts":1,"promotions":3,"promo_reels":1}}})";
    const char *officeReport = R"({"work_mode":"report","attendance":{"id":3,"status":"checked_in"}})";
    // The office day is over and an extra session, id 8, is open. The edit therefore goes to
    // /extra/work, and the reply belongs under extra.open.
    const char *extra = R"({"attendance":{"id":3,"status":"present","check_in":"2024-05-01T03:30:00Z"},
        "extra":{"open":{"id":8,"kind":"after_hours"},"sessions":[{"id":6}],"can_start":false}})";
    QTest::newRow("counts, office") << QByteArray(office) << QByteArray("/work/today") << counts;
    QTest::newRow("report, office") << QByteArray(officeReport) << QByteArray("/work/today") << report;
    QTest::newRow("counts, extra") << QByteArray(extra) << QByteArray("/extra/work") << counts;
}

void TestToday::payload()
{
    QFETCH(QByteArray, day);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, keys);
    const JsonValue today = parsed(day);
    // An id found in none of the days, so the place where the reply lands is easy to see.
    const JsonValue reply = {{"id", 99}, {"summary", "  two words  "}};
    m_env->server.on("GET", "/today", TestReply::ok(today));
    m_env->server.on("PUT", path, TestReply::ok(reply));
    open({1000ms, 30000ms, 10ms});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    m_screen->form().editSummary(QStringLiteral("  two words  "));
    QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    const HttpRequest put = m_env->server.last();
    QCOMPARE(put.path, path);
    const JsonValue body = parsed(put.body);
    QCOMPARE(keysOf(body), keys);
    // Blanks at the ends are sent as typed.
    QCOMPARE(body["summary"], JsonValue("  two words  "));
    // The days here have no notes; the field is sent all the same, as an empty text.
    QCOMPARE(body["notes"], JsonValue(""));
    // More than two keys means the day is in counts mode.
    if (keys.size() > 2) {
        // Promotions travel as their split only: 1 reel and 2 without a type.
        QCOMPARE(body["promo_reels"], JsonValue(path == "/work/today" ? 1 : 0));
        QCOMPARE(body["promo_other"], JsonValue(path == "/work/today" ? 2 : 0));
    }

    // The reply replaces the running session only.
    JsonValue expected = today;
    if (path == "/extra/work")
        expected["extra"]["open"] = reply;
    else
        expected["attendance"] = reply;
    // Comparing the whole day shows that the rest, such as the closed attendance beside an extra
    // session, was left alone.
    QCOMPARE(*m_screen->today(), expected);
}

void TestToday::pendingEditLeavesFirst_data()
{
    QTest::addColumn<QString>("way");
    // A failed save leaves no edit waiting, yet its values are still unsaved, so each way out has
    // to send them too.
    QTest::addColumn<bool>("failedFirst"); // the values' last save failed
    for (bool failed : {false, true}) {
        const char *tag = failed ? ", after a failed save" : "";
        QTest::addRow("sign-out flush%s", tag) << "flush" << failed;
        QTest::addRow("quit flush of every screen%s", tag) << "flushAll" << failed;
        QTest::addRow("window hidden%s", tag) << "paused" << failed;
        QTest::addRow("screen closed%s", tag) << "closed" << failed;
    }
}

void TestToday::pendingEditLeavesFirst()
{
    QFETCH(QString, way);
    QFETCH(bool, failedFirst);
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 0, "")));
    // Refuses the first try in the rows that start with a failed save. In the others nothing is
    // sent before the answer is changed below.
    m_env->server.on("PUT", "/work/today", TestReply::fail(500, "server_error", "No"));
    open({1000ms, 30000ms, 60s});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    m_screen->form().editSummary(QStringLiteral("bye"));
    QCOMPARE(m_screen->saveState(), SaveState::pending);
    if (failedFirst) {
        // Sends at once instead of after 60 seconds, and ends normally although the server
        // refuses.
        QVERIFY(finish(m_screen->flushSave()).finished);
        QCOMPARE(m_screen->saveState(), SaveState::failed);
    }
    m_env->server.on("PUT", "/work/today", TestReply::ok(officeDay(2, 0, "bye")["attendance"]));
    // The refused try counts too: two requests with it, one without.
    const qsizetype puts = failedFirst ? 2 : 1;

    // "flush" asks the screen itself. "flushAll" goes through the context's pendingWork, so it
    // also shows that the screen has signed up there.
    if (way == QLatin1String("flush") || way == QLatin1String("flushAll")) {
        const Ended end =
            finish(way == QLatin1String("flush") ? m_screen->flushPendingSave() : m_env->ctx->pendingWork.flushAll());
        QVERIFY(end.finished);
        // Answered before the flush completed.
        QCOMPARE(count("PUT", "/work/today"), puts);
        QCOMPARE(m_screen->saveState(), SaveState::saved);
    } else if (way == QLatin1String("paused")) {
        // Minimised: inactive, hidden, then paused, which sends the values.
        m_lifecycle->update(true, true, false);
        QTRY_COMPARE(m_screen->saveState(), SaveState::saved);
    } else {
        // The screen is gone after this, so only the server can tell that the save still went out.
        delete m_nav;
        m_nav = nullptr;
        QTRY_COMPARE(count("PUT", "/work/today"), puts);
    }
    QCOMPARE(count("PUT", "/work/today"), puts);
    QCOMPARE(parsed(m_env->server.last().body)["summary"], JsonValue("bye"));
    // The request still carries the session's token, so it left while the user counted as signed
    // in.
    QCOMPARE(m_env->server.last().header("Authorization"), QByteArray("Bearer t1"));
}

void TestToday::flushWaitsForSaveInFlight_data()
{
    QTest::addColumn<bool>("closed"); // the screen goes instead of the sign-out flush
    QTest::newRow("sign-out flush") << false;
    QTest::newRow("screen closed") << true;
}

void TestToday::flushWaitsForSaveInFlight()
{
    QFETCH(bool, closed);
    m_env->server.on("GET", "/today", TestReply::ok(officeDay(2, 0, "")));
    holdSaves();
    open({1000ms, 30000ms, 60s});
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));

    m_screen->form().editSummary(QStringLiteral("a"));
    // Sends "a" without waiting for the quiet period of 60 s; the server holds the answer.
    launch(m_screen->flushSave());
    QTRY_COMPARE(m_held.size(), size_t(1));
    m_screen->form().editSummary(QStringLiteral("ab"));
    std::shared_ptr<Ended> flush;
    if (closed) {
        delete m_nav;
        m_nav = nullptr;
        // Deleting the navigator deleted the screen as well, so what follows must work without it.
        QVERIFY(!m_screen);
    } else {
        flush = launch(m_screen->flushPendingSave());
    }
    Settle::nothingMore();
    // Neither way sends "ab" beside the open request: two saves at once could reach the server in
    // the wrong order.
    QCOMPARE(m_held.size(), size_t(1));

    m_held[0]->respond(200, okBody(officeDay(2, 0, "a")["attendance"]));
    // The answer to "a" lets "ab" go out, also when the screen no longer exists.
    QTRY_COMPARE(m_held.size(), size_t(2));
    const QList<HttpRequest> &sent = m_env->server.requests();
    QCOMPARE(parsed(sent[sent.size() - 2].body)["summary"], JsonValue("a"));
    QCOMPARE(parsed(sent.last().body)["summary"], JsonValue("ab"));
    // The flush waits for the second answer too. Ending earlier would let a sign-out overtake the
    // last edit.
    if (!closed)
        QVERIFY(!flush->finished);
    m_held[1]->respond(200, okBody(officeDay(2, 0, "ab")["attendance"]));
    // No screen and no flush are left to ask in this row.
    if (closed)
        return;
    QTRY_VERIFY(flush->finished);
    QCOMPARE(m_screen->saveState(), SaveState::saved);
}

void TestToday::renders_data()
{
    // A wide and a narrow window, each in light and dark. The row name later becomes part of the
    // picture's name.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("1280-light") << QSize(1280, 820) << false;
    QTest::newRow("1280-dark") << QSize(1280, 820) << true;
    QTest::newRow("420-light") << QSize(420, 800) << false;
    QTest::newRow("420-dark") << QSize(420, 800) << true;
}

// The screen with its own cards at both sizes in both looks; with QV_RENDER_DIR set the
// pictures are kept.
void TestToday::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    m_env->server.on("GET", "/today", TestReply::ok(openDay()));
    // `true` keeps the real hero card, whose width is checked below.
    open({1000ms, 30000ms, 40ms}, true);
    m_nav->resize(size);
    m_nav->show();
    QTRY_COMPARE(m_screen->bodyState(), QStringLiteral("content"));
    QCoreApplication::processEvents();
    // The hero card shows, no wider than the window.
    QWidget *hero = m_screen->card(TodaySlot::hero);
    QVERIFY(hero && hero->isVisible());
    // The left edge is taken in the navigator's coordinates, so both ends of the card are measured
    // against the window: 420 px in the narrow rows.
    const int left = hero->mapTo(m_nav, QPoint(0, 0)).x();
    QVERIFY(left >= 0 && left + hero->width() <= size.width());
    const QImage picture = m_nav->grab().toImage();
    // Put back before the checks, since a failing one returns at once and would leave the dark
    // look to the tests that follow.
    applyTheme(Brightness::light);
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keepAs(picture, QStringLiteral("today-") + QTest::currentDataTag()));
}

// Supplies main(). The test class is declared in a .cpp file, so its moc code has to be included
// after it.
QTEST_MAIN(TestToday)
#include "test_today.moc"
