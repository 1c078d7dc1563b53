// The office day's actions against the test server: the office check before check-in and
// resume, check-in, break start and resume writing the reply into the day, a second press
// while a break request runs, and not coming in.
#include "support/cards_fixture.h"
#include "support/settle.h"
#include "screens/employee/attendance_actions.h"
#include "screens/employee/card_parts.h"
#include "core/day_records.h"
#include "screens/employee/hero_card.h"
#include "screens/employee/not_coming_card.h"
#include "screens/employee/requests_screen.h"
#include "core/json.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Builds the reply the screen is opened with. The clock reads 04:30Z and the window closes at
// 06:30Z, so check-in is open for two more hours. Left at its default, attendance is JSON null,
// which the screen treats as a day without a record. The three location flags steer the office
// check: check turns it on, pcCheckin says whether this PC may do it, atOffice whether the PC is
// at the office.
JsonValue day(bool check, bool pcCheckin, bool atOffice, JsonValue attendance = nullptr)
{
    return {{"server_now", "2024-05-01T04:30:00Z"},
            {"date", "2024-05-01"},
            {"day_type", "workday"},
            {"window", {{"open", true}, {"closes_at", "2024-05-01T06:30:00Z"}}},
            {"rules", {{"standard_minutes", 480}}},
            {"location", {{"check", check}, {"pc_checkin", pcCheckin}, {"pc_at_office", atOffice}}},
            {"attendance", attendance}};
}

// An attendance record begun at 03:30Z, one hour before the server_now of day(). The same shape
// serves as the stored record and as the server's reply, so a test can compare the screen's
// attendance with the reply as a whole.
JsonValue running(bool onBreak)
{
    return {{"id", 5}, {"status", "checked_in"}, {"check_in", "2024-05-01T03:30:00Z"}, {"on_break", onBreak}};
}

} // namespace

// Qt Test runs each private slot by itself, and a slot with a _data partner once per row. The
// tests drive either the cards' buttons or the AttendanceActions coroutines directly, then look at
// three places: the requests the server counted, the message shown, and the day the screen holds.
class TestAttendance : public QObject {
    Q_OBJECT

private slots:
    // Called before each slot and each data row, so the request counts, network.forced and
    // tracker.syncs start afresh and the tests can compare them with absolute numbers.
    void init() { m_env = std::make_unique<CardsEnv>(); }
    void cleanup() { m_env.reset(); }

    void officeCheck_data();
    void officeCheck();
    void checkInWritesTheDay();
    void breakStartAndResume();
    void breakDialogCancelled();
    void secondBreakPressIgnored();
    void breakRefused_data();
    void breakRefused();
    void notComing();
    void notComingRefusedKeepsTheSheet();
    void askForLeaveInstead();

private:
    std::unique_ptr<CardsEnv> m_env;
};

void TestAttendance::officeCheck_data()
{
    QTest::addColumn<bool>("resume");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("pcCheckin");
    QTest::addColumn<bool>("sent");
    // How often the network check is forced. In these rows it is 1 exactly where check is true,
    // the refused ones included, because the check comes before the decision to refuse.
    QTest::addColumn<int>("forced");
    QTest::addColumn<QString>("refusal");
    const QString in = QStringLiteral("Office check-in is done from your phone, at the office.");
    const QString back = QStringLiteral("Resuming office time is done from your phone, at the office.");
    QTest::newRow("check-in, no check") << false << false << false << true << 0 << QString();
    QTest::newRow("check-in, allowed") << false << true << true << true << 1 << QString();
    // This row differs from the one above only in pcCheckin, which alone turns a sent request into
    // a refusal that never reaches the server.
    QTest::newRow("check-in, from the phone") << false << true << false << false << 1 << in;
    QTest::newRow("resume, no check") << true << false << false << true << 0 << QString();
    QTest::newRow("resume, from the phone") << true << true << false << false << 1 << back;
}

// Runs one action per row: checkIn on an empty day, or toggleBreak on a day that is on a break.
// Starting on a break matters, since toggleBreak then resumes without the reason dialog and
// finish() can run it to its end with no input.
void TestAttendance::officeCheck()
{
    QFETCH(bool, resume);
    QFETCH(bool, check);
    QFETCH(bool, pcCheckin);
    QFETCH(bool, sent);
    QFETCH(int, forced);
    QFETCH(QString, refusal);
    const QByteArray path = resume ? "/attendance/break/end" : "/attendance/check-in";
    m_env->server().on("POST", path, TestReply::ok(running(false)));
    // pc_at_office is true in all rows, so a refusal can only come from pcCheckin. JsonValue() is
    // null, meaning no attendance yet.
    m_env->open(day(check, pcCheckin, true, resume ? running(true) : JsonValue()));
    const Ended end = finish(resume ? AttendanceActions::toggleBreak(*m_env->screen)
                                    : AttendanceActions::checkIn(*m_env->screen));
    QVERIFY(end.finished && !end.otherError);
    QCOMPARE(m_env->network.forced, forced);
    QCOMPARE(m_env->count("POST", path), sent ? 1 : 0);
    if (sent) {
        // The request carries an empty JSON object, not an empty body.
        QCOMPARE(m_env->body("POST", path), JsonValue::object());
    } else {
        QCOMPARE(m_env->message(), refusal);
        QVERIFY(m_env->messageIsError());
        // The day is as it was.
        const JsonValue *a = m_env->screen->attendance();
        // Reads as resume ? (a && on_break) : !a. A refused resume must leave the record in place
        // and still on a break; a refused check-in must leave the day with no record, for which
        // attendance() gives a null pointer.
        QVERIFY(resume ? a && DayRecords::flag(*a, "on_break") : !a);
    }
}

void TestAttendance::checkInWritesTheDay()
{
    // The reply gets a field that running() lacks, so comparing the whole record later proves that
    // the server's answer was stored, and the Office chip has something to come from.
    JsonValue reply = running(false);
    reply["work_location"] = "office";
    m_env->server().on("POST", "/attendance/check-in", TestReply::ok(reply));
    m_env->open(day(false, false, false));
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QVERIFY(hero);
    QCOMPARE(hero->face(), HeroCard::Face::notStarted);
    hero->checkInButton()->click();
    // The click only starts the request; the reply arrives through the event loop, so this line
    // waits. The checks below can then be immediate, because the day is already written when the
    // message shows.
    QTRY_COMPARE(m_env->message(), QStringLiteral("Checked in at the office. Have a good day!"));
    QVERIFY(!m_env->messageIsError());
    QCOMPARE(*m_env->screen->attendance(), reply);
    QCOMPARE(m_env->tracker.syncs, 1);
    QCOMPARE(hero->face(), HeroCard::Face::working);
    QVERIFY(hero->chips().contains(QStringLiteral("Office")));
    // The work form is there for the running day.
    QVERIFY(m_env->screen->card(TodaySlot::work));

    // A refusal changes nothing and says so.
    m_env->server().clearRequests();
    // Takes the record away so that the second check-in starts from an empty day. Without it the
    // last check could not tell a refusal that changed nothing from the record of the first half.
    m_env->screen->setAttendance(nullptr);
    m_env->server().on("POST", "/attendance/check-in", TestReply::fail(409, "window_closed", "Check-in is closed"));
    const Ended end = finish(AttendanceActions::checkIn(*m_env->screen));
    // The action deals with the refusal itself and shows the server's text, so no API error comes
    // out to the caller.
    QVERIFY(end.finished && !end.apiError);
    QCOMPARE(m_env->message(), QStringLiteral("Check-in is closed"));
    QVERIFY(m_env->messageIsError());
    QVERIFY(!m_env->screen->attendance());
}

void TestAttendance::breakStartAndResume()
{
    JsonValue onBreak = running(true);
    onBreak["break_minutes"] = 0;
    m_env->server().on("POST", "/attendance/break/start", TestReply::ok(onBreak));
    m_env->server().on("POST", "/attendance/break/end", TestReply::ok(running(false)));
    // Checked in and not on a break, so the first toggleBreak starts one and the second, reading
    // the on_break flag written by the first reply, ends it.
    m_env->open(day(false, false, false, running(false)));

    // The reason goes as typed, blanks included.
    const auto started = launch(AttendanceActions::toggleBreak(*m_env->screen));
    // launch() returns while the action is still waiting on its dialog, which finish() could not
    // do here: the test has to fill in the field and press the button before the action can end.
    QTRY_VERIFY(m_env->inOverlay<QLineEdit>("qv_break_reason"));
    m_env->inOverlay<QLineEdit>("qv_break_reason")->setText(QStringLiteral("  "));
    QVERIFY(m_env->click("qv_break_start"));
    QTRY_VERIFY(started->finished);
    // Two blanks go in and two blanks are sent: the break reason is neither trimmed nor refused
    // when blank, unlike the reason for not coming in.
    QCOMPARE(m_env->body("POST", "/attendance/break/start"), (JsonValue{{"reason", "  "}}));
    QVERIFY(DayRecords::flag(*m_env->screen->attendance(), "on_break"));
    // A started break is silent; only the resume below greets the user.
    QVERIFY(m_env->message().isEmpty());
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QCOMPARE(hero->breakButton()->text(), QStringLiteral("Resume"));
    QCOMPARE(hero->title(), QStringLiteral("On a break"));

    const Ended resumed = finish(AttendanceActions::toggleBreak(*m_env->screen));
    QVERIFY(resumed.finished && !resumed.otherError);
    QCOMPARE(m_env->message(), QStringLiteral("Welcome back"));
    QVERIFY(!DayRecords::flag(*m_env->screen->attendance(), "on_break"));
    // One sync for the start and one for the end, since both replies change the running record.
    QCOMPARE(m_env->tracker.syncs, 2);
    QCOMPARE(hero->breakButton()->text(), QStringLiteral("Break"));
}

void TestAttendance::breakDialogCancelled()
{
    m_env->open(day(false, false, false, running(false)));
    // The second round also proves that the first cancel released the action. Had it still counted
    // as running, the next toggleBreak would be ignored and no overlay would open.
    for (const char *way : {"cancel", "escape"}) {
        const auto asked = launch(AttendanceActions::toggleBreak(*m_env->screen));
        QTRY_VERIFY(m_env->overlay());
        if (QByteArray(way) == "cancel")
            QVERIFY(m_env->click("qv_break_cancel"));
        else
            QTest::keyClick(m_env->overlay(), Qt::Key_Escape);
        QTRY_VERIFY(asked->finished);
        // The action may finish before its overlay is gone. Waiting here keeps the next round from
        // mistaking the old overlay for its own.
        QTRY_VERIFY(!m_env->overlay());
    }
    QCOMPARE(m_env->count("POST", "/attendance/break/start"), 0);
}

void TestAttendance::secondBreakPressIgnored()
{
    // Keeping the responder leaves the request unanswered, so the break action stays in flight for
    // as long as the test needs.
    std::shared_ptr<HttpResponder> held;
    m_env->server().onRaw("POST", "/attendance/break/end",
                          [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = r; });
    m_env->open(day(false, false, false, running(true)));
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    hero->breakButton()->click();
    QTRY_VERIFY(held);
    QVERIFY(!hero->breakButton()->isEnabled());
    // QAbstractButton::click() does nothing on a disabled button, so this press only covers the
    // button's state. The direct toggleBreak call below goes past the button and covers the
    // action's own guard, which must end at once without a request.
    hero->breakButton()->click();
    const Ended again = finish(AttendanceActions::toggleBreak(*m_env->screen));
    QVERIFY(again.finished);
    // A stray second request would need a moment to reach the server; counting without this pause
    // could pass too early.
    Settle::nothingMore();
    QCOMPARE(m_env->count("POST", "/attendance/break/end"), 1);
    held->respond(200, TestReply::ok(running(false)).body);
    QTRY_COMPARE(m_env->message(), QStringLiteral("Welcome back"));
    QTRY_VERIFY(hero->breakButton()->isEnabled());
    QCOMPARE(hero->breakButton()->text(), QStringLiteral("Break"));
}

void TestAttendance::notComing()
{
    // The absence route answers with a whole day, where the check-in and break routes answer with
    // the attendance record alone. That is why today() is compared further down and not
    // attendance().
    JsonValue absent = day(false, false, false, JsonValue{{"status", "absent"}, {"reason", "Fever"}});
    m_env->server().on("POST", "/attendance/absence", TestReply::ok(absent));
    m_env->open(day(false, false, false));
    auto *card = m_env->card<NotComingCard>(TodaySlot::notComing);
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->title(), QStringLiteral("Not coming in today?"));
    QCOMPARE(card->action(), QStringLiteral("Tell admin"));

    card->tap();
    QTRY_VERIFY(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason"));
    auto *field = m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason");
    // A reason of blanks is stopped before any request. The hint is not marked as an error and the
    // sheet stays open, so the same field can be filled again.
    field->setPlainText(QStringLiteral("   "));
    QVERIFY(m_env->click("qv_not_coming_send"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Write a short reason first"));
    QVERIFY(!m_env->messageIsError());
    QVERIFY(m_env->overlay());
    QCOMPARE(m_env->count("POST", "/attendance/absence"), 0);

    // Blanks and the line break are trimmed at both ends: "  Fever \n" is sent as "Fever".
    field->setPlainText(QStringLiteral("  Fever \n"));
    QVERIFY(m_env->click("qv_not_coming_send"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Sent to your admin"));
    QCOMPARE(m_env->body("POST", "/attendance/absence"), (JsonValue{{"reason", "Fever"}}));
    QCOMPARE(*m_env->screen->today(), absent);
    // The whole day follows the reply; the tracker is not asked.
    QCOMPARE(m_env->tracker.syncs, 0);
    // The card found before the request is still the one on the screen; it changes its texts in
    // place.
    QCOMPARE(card->title(), QStringLiteral("Your admin knows you are not coming"));
    QCOMPARE(card->line(), QStringLiteral("Fever"));
    QCOMPARE(card->action(), QStringLiteral("Change"));
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QCOMPARE(hero->title(), QStringLiteral("Not coming in today"));
    QCOMPARE(hero->line(), QStringLiteral("Fever"));

    // Opened again, the sheet holds the stored reason.
    card->tap();
    QTRY_VERIFY(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason"));
    QCOMPARE(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason")->toPlainText(), QStringLiteral("Fever"));
}

void TestAttendance::breakRefused_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("break start") << false;
    QTest::newRow("resume") << true;
}

// Both directions of the toggle against a 409. running(resume) puts the day on a break exactly
// when the resume is under test, so toggleBreak picks the route in path.
void TestAttendance::breakRefused()
{
    QFETCH(bool, resume);
    const QByteArray path = resume ? "/attendance/break/end" : "/attendance/break/start";
    m_env->server().on("POST", path, TestReply::fail(409, "not_allowed", "Not now"));
    m_env->open(day(false, false, false, running(resume)));
    // A copy, not the pointer, so that it still holds the old record if the screen's own one is
    // changed.
    const JsonValue before = *m_env->screen->attendance();
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    const QString label = hero->breakButton()->text();

    const auto done = launch(AttendanceActions::toggleBreak(*m_env->screen));
    if (!resume) {
        QTRY_VERIFY(m_env->inOverlay<QLineEdit>("qv_break_reason"));
        m_env->inOverlay<QLineEdit>("qv_break_reason")->setText(QStringLiteral("lunch"));
        QVERIFY(m_env->click("qv_break_start"));
    }
    QTRY_VERIFY(done->finished);
    QVERIFY(!done->otherError);
    QCOMPARE(m_env->count("POST", path), 1);
    QCOMPARE(m_env->message(), QStringLiteral("Not now"));
    QVERIFY(m_env->messageIsError());
    QCOMPARE(*m_env->screen->attendance(), before);
    QCOMPARE(m_env->tracker.syncs, 0);
    QCOMPARE(hero->breakButton()->text(), label);
    // A failure must release the running mark too, otherwise each later press would be ignored as
    // a second one.
    QVERIFY(!AttendanceActions::breakRunning(*m_env->screen));
}

void TestAttendance::notComingRefusedKeepsTheSheet()
{
    const JsonValue open = day(false, false, false);
    m_env->server().on("POST", "/attendance/absence", TestReply::fail(500, "server_error", "Could not send"));
    m_env->open(open);
    auto *card = m_env->card<NotComingCard>(TodaySlot::notComing);
    card->tap();
    QTRY_VERIFY(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason"));
    auto *field = m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason");
    field->setPlainText(QStringLiteral("Fever"));
    QVERIFY(m_env->click("qv_not_coming_send"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Could not send"));
    QVERIFY(m_env->messageIsError());
    // Still open with the text, and the day as it was.
    QVERIFY(m_env->overlay());
    // The very same field object, so the sheet was kept and not closed and rebuilt with the text
    // copied over.
    QCOMPARE(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason"), field);
    QCOMPARE(field->toPlainText(), QStringLiteral("Fever"));
    QCOMPARE(*m_env->screen->today(), open);

    // Pressed again once the service takes it.
    const JsonValue absent = day(false, false, false, JsonValue{{"status", "absent"}, {"reason", "Fever"}});
    m_env->server().on("POST", "/attendance/absence", TestReply::ok(absent));
    auto *send = m_env->inOverlay<QAbstractButton>("qv_not_coming_send");
    // The button comes back after the failed request has ended, and a click on it while disabled
    // would be lost.
    QTRY_VERIFY(send->isEnabled());
    send->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("Sent to your admin"));
    // Checked without waiting: the sheet is already gone when the success message appears.
    QVERIFY(!m_env->overlay());
    // The refused request and the accepted one.
    QCOMPARE(m_env->count("POST", "/attendance/absence"), 2);
    QCOMPARE(*m_env->screen->today(), absent);
}

void TestAttendance::askForLeaveInstead()
{
    m_env->open(day(false, false, false));
    m_env->card<NotComingCard>(TodaySlot::notComing)->tap();
    QTRY_VERIFY(m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason"));
    m_env->inOverlay<QPlainTextEdit>("qv_not_coming_reason")->setPlainText(QStringLiteral("Fever"));
    QVERIFY(m_env->click("qv_not_coming_leave"));
    // The requests screen with its leave form open, not the correction form a day would open.
    RequestsScreen *requests = nullptr;
    // The assignment sits inside the retried condition. While another page is current the cast
    // gives null and the loop polls on; once the requests screen is there, the pointer is kept for
    // the checks below.
    QTRY_VERIFY((requests = qobject_cast<RequestsScreen *>(m_env->nav->currentPage())) != nullptr);
    QCOMPARE(requests->date(), QString());
    QVERIFY(requests->leave());
    QCOMPARE(requests->tab(), QStringLiteral("leave"));
    QTRY_VERIFY(m_env->inOverlay<QWidget>("qv_leave_form"));
    QVERIFY(!m_env->inOverlay<QWidget>("qv_correction_form"));
    QVERIFY(m_env->message().isEmpty());
    // Changing over to leave abandons the absence: the typed reason is not posted.
    QCOMPARE(m_env->count("POST", "/attendance/absence"), 0);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output must be included below it, or the
// meta-object functions would be undefined when linking.
QTEST_MAIN(TestAttendance)
#include "test_attendance.moc"
