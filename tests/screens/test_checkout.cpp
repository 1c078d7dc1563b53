// Check-out: what the sheet says the day counts as, the early reason and the report check,
// then the whole flow against the test server: the pending edit saved first, the position
// when the day asks for an office check, and the two refusals the sheet must answer.
#include "support/cards_fixture.h"
#include "screens/employee/card_parts.h"
#include "screens/employee/checkout_sheet.h"
#include "screens/employee/hero_card.h"
#include "support/fake_position_source.h"
#include "support/settle.h"
#include "widgets/pills.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLineEdit>

namespace {

// Builds the input of a sheet that stands alone, with no server or screen behind it. The default
// rules argument is null, not an object, so it is replaced by the usual 8 h day with a 4 h half
// day. An empty object counts as given and is kept, which is how a row can test a day without
// rules.
CheckOutSheet::Values values(const char *dayType, qint64 worked, JsonValue rules = {})
{
    CheckOutSheet::Values v;
    v.dayType = QString::fromLatin1(dayType);
    v.workedMinutes = worked;
    v.rules = rules.is_object() ? rules
                                : JsonValue{{"full_day_minutes", 480}, {"half_day_minutes", 240}, {"standard_minutes", 480}};
    // Finishes at once and sends nothing, so a sheet built from these values can be inspected
    // without a check-out behind it.
    v.onSubmit = [](QString) -> QCoro::Task<> { co_return; };
    return v;
}

// A day that is still open: checked in at 03:30Z and now 12:30Z, which makes 540 minutes. That is
// over the 480 of a full day, so the sheet asks for no early reason unless a test moves the time.
// The position check is off too; tests that need it replace the location part before opening the
// day.
JsonValue runningDay(bool report = false)
{
    return {{"server_now", "2024-05-01T12:30:00Z"},
            {"date", "2024-05-01"},
            {"day_type", "workday"},
            {"work_mode", report ? "report" : "counts"},
            {"window", {{"open", true}}},
            {"rules", {{"full_day_minutes", 480}, {"half_day_minutes", 240}, {"standard_minutes", 480}}},
            {"location", {{"check", false}}},
            {"attendance",
             {{"id", 5},
              {"status", "checked_in"},
              {"check_in", "2024-05-01T03:30:00Z"},
              {"counts", {{"static_posts", 1}}},
              {"summary", ""},
              {"notes", ""}}}};
}

// Serves both as the reply to a check-out and as the value the screen must hold afterwards, so the
// screen has to take the reply over unchanged. The id and check-in match runningDay(), and 540
// minutes is the span from 03:30Z to 12:30Z.
JsonValue closedAttendance()
{
    return {{"id", 5}, {"status", "present"}, {"status_label", "Present"}, {"check_in", "2024-05-01T03:30:00Z"},
            {"check_out", "2024-05-01T12:30:00Z"}, {"worked_minutes", 540}};
}

// A positioning service that answers only when the time limit runs out, as the system's does
// when no fix comes; on the context while it lives.
class SlowPositioning {
public:
    // Shared by the test, the factory on the context and the sources it makes, so a test can
    // change the behaviour after the factory is installed and read back what a source was asked.
    struct State {
        bool waits = true; // else it reports the time-out at once
        // The limit the latest request was given; zero until a position is asked for.
        std::chrono::milliseconds limit{0};
    };
    // The factory holds its own share of the state and not a pointer to this object, so a source
    // it has made does not depend on where this object lives.
    explicit SlowPositioning(AppContext &ctx) : m_state(std::make_shared<State>()), m_ctx(ctx)
    {
        ContextSetup(ctx).setLocationSources([state = m_state]() -> std::unique_ptr<PositionSource> {
            return std::make_unique<Source>(state);
        });
    }
    // Takes the factory off the context again. The context must therefore outlive this object,
    // which holds when it is a local of a test, since cleanup() runs after the test function has
    // returned.
    ~SlowPositioning() { ContextSetup(m_ctx).setLocationSources(nullptr); }
    State *operator->() const { return m_state.get(); }

private:
    class Source : public PositionSource {
    public:
        explicit Source(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        // Notes the limit before any waiting, so it can be read even while the request is still
        // running. The reading that comes back carries the time-out error and no position, with or
        // without the wait.
        QCoro::Task<PositionReading> requestFix(std::chrono::milliseconds limit) override
        {
            // This copy lives in the coroutine's frame. If the source is destroyed during the
            // sleep, the state is still there when the coroutine resumes.
            std::shared_ptr<State> state = m_state;
            state->limit = limit;
            if (state->waits)
                co_await QCoro::sleepFor(limit);
            PositionReading timedOut;
            timedOut.error = QGeoPositionInfoSource::UpdateTimeoutError;
            co_return timedOut;
        }
        // Services count as switched on, so the time-out is the one failure this source reports.
        bool servicesEnabled() const override { return true; }

    private:
        std::shared_ptr<State> m_state;
    };
    std::shared_ptr<State> m_state;
    // Needed again in the destructor, so it must stay valid until then.
    AppContext &m_ctx;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, so the rows share no server, clock or
// screen. The _data functions run before init() and must not touch m_env.
class TestCheckOut : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<CardsEnv>(); }
    void cleanup() { m_env.reset(); }

    void dayResult_data();
    void dayResult();
    void report_data();
    void report();
    void counts();
    void pendingEditGoesFirst();
    void earlyReason_data();
    void earlyReason();
    void refusals_data();
    void refusals();
    void positionWhenAsked();
    void slowPosition_data();
    void slowPosition();
    void dismissedSheetSendsNothing_data();
    void dismissedSheetSendsNothing();
    void saveInFlightDoesNotUndoCheckOut_data();
    void saveInFlightDoesNotUndoCheckOut();

private:
    // Opens the sheet from the hero card and waits for it.
    CheckOutSheet *openSheet();
    // The requests that carry the day's work (saves and check-outs), in the order they came.
    QList<HttpRequest> workRequests() const
    {
        // Picks by path alone and leaves the method to the caller, who compares it where it
        // matters.
        QList<HttpRequest> out;
        for (const HttpRequest &r : m_env->server().requests()) {
            if (r.path == "/work/today" || r.path == "/attendance/check-out")
                out.append(r);
        }
        return out;
    }
    std::unique_ptr<CardsEnv> m_env;
};

// The rows sit on the edges of the rules: 481 and 480 minutes are both a full day, 240 is still a
// half day and 239 is not. The last column stands for both the early flag and the reason field.
void TestCheckOut::dayResult_data()
{
    QTest::addColumn<QByteArray>("dayType");
    QTest::addColumn<int>("worked");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("reasonField");
    const QByteArray std8 = R"({"full_day_minutes": 480, "half_day_minutes": 240, "standard_minutes": 480})";
    QTest::newRow("day off") << QByteArray("holiday") << 30 << 0 << std8 << "Day off work" << int(Tone::info)
                             << "All of it counts as extra time, because today is a day off" << false;
    // 481 worked less the standard 480 leaves the 1 minute named in the line.
    QTest::newRow("present, 1 minute extra") << QByteArray("workday") << 481 << 0 << std8 << "Present" << int(Tone::good)
                                             << "Includes 1m of extra time" << false;
    QTest::newRow("present exactly") << QByteArray("workday") << 480 << 0 << std8 << "Present" << int(Tone::good)
                                     << "Worked today" << false;
    // Worked minutes are already net of breaks: 480 with 30 of breaks is still a full day, and the
    // breaks change the wording alone.
    QTest::newRow("present after breaks") << QByteArray("workday") << 480 << 30 << std8 << "Present" << int(Tone::good)
                                          << "Worked today, after 30m of breaks" << false;
    QTest::newRow("half day") << QByteArray("workday") << 240 << 0 << std8 << "Half day" << int(Tone::warn)
                              << "Worked today" << true;
    QTest::newRow("short day") << QByteArray("workday") << 239 << 0 << std8 << "Short day" << int(Tone::warn)
                               << "Worked today" << true;
    // Without a full-day limit even 10 minutes count as present, and without standard minutes the
    // whole 10 are extra.
    QTest::newRow("no full-day rule") << QByteArray("workday") << 10 << 0 << QByteArray("{}") << "Present"
                                      << int(Tone::good) << "Includes 10m of extra time" << false;
}

void TestCheckOut::dayResult()
{
    QFETCH(QByteArray, dayType);
    QFETCH(int, worked);
    QFETCH(int, breaks);
    QFETCH(QByteArray, rules);
    QFETCH(QString, result);
    QFETCH(int, tone);
    QFETCH(QString, line);
    QFETCH(bool, reasonField);
    CheckOutSheet::Values v = values(dayType.constData(), worked, parsed(rules));
    // Must be set before the sheet is built, because the sheet gets its values through the
    // constructor.
    v.breakMinutes = breaks;
    CheckOutSheet sheet(v);
    QCOMPARE(sheet.result(), result);
    QCOMPARE(int(sheet.resultPill()->spec().tone), tone);
    QVERIFY(sheet.texts().contains(line));
    QCOMPARE(sheet.reasonShown(), reasonField);
    // On a fresh sheet the reason field and the early flag go together. They can part later, when
    // the server asks for a reason on a day the sheet did not count as early; see refusals().
    QCOMPARE(sheet.early(), reasonField);
    // 8h is the 480 of the rules, and the result is repeated in lower case within the sentence:
    // "Half day" becomes "half day".
    if (reasonField)
        QVERIFY(sheet.texts().contains(QStringLiteral("A present day needs 8h, so checking out now counts as: ") +
                                       result.toLower() + QStringLiteral(". You and your admin will be notified.")));
}

void TestCheckOut::report_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("wordsRow");
    QTest::addColumn<bool>("missing");
    QTest::newRow("nothing") << QString() << 0 << "Report: Not written" << true;
    // Spaces and line breaks alone are no report, so this row must behave like the empty one.
    QTest::newRow("blanks only") << QStringLiteral("  \n ") << 0 << "Report: Not written" << true;
    // One photo is enough to check out, although the words row still says that nothing is written.
    QTest::newRow("photo, no text") << QString() << 1 << "Report: Not written" << false;
    QTest::newRow("one word") << QStringLiteral(" done ") << 0 << "Report: 1 word" << false;
    // A run of blanks or a line break separates words once, so this text has 3 words and not more.
    QTest::newRow("three words") << QStringLiteral("met   the\nclient") << 0 << "Report: 3 words" << false;
}

void TestCheckOut::report()
{
    QFETCH(QString, text);
    QFETCH(int, photos);
    QFETCH(QString, wordsRow);
    QFETCH(bool, missing);
    // 500 minutes is past the full day, so no early reason comes into play and the report check
    // alone decides whether the button is enabled.
    CheckOutSheet::Values v = values("workday", 500);
    v.reportMode = true;
    v.reportText = text;
    v.photoCount = photos;
    CheckOutSheet sheet(v);
    QVERIFY(sheet.texts().contains(wordsRow));
    QVERIFY(sheet.texts().contains(QStringLiteral("Photos: %1").arg(photos)));
    QCOMPARE(sheet.missingReport(), missing);
    QCOMPARE(sheet.texts().contains(QStringLiteral("Write your report or add a photo of it before you check out.")),
             missing);
    QCOMPARE(sheet.confirmButton()->isEnabled(), !missing);
}

void TestCheckOut::counts()
{
    CheckOutSheet::Values v = values("workday", 500);
    // The promo_ counts break down the promotions and are not added again: 2 + 0 + 1 + 3 + 0 gives
    // the sub total of 6, while adding the 1 and 2 as well would give 9.
    v.counts = {{"static_posts", 2}, {"carousel_posts", 0}, {"reels", 1}, {"promotions", 3}, {"case_studies", 0},
                {"promo_static_posts", 1}, {"promo_reels", 2}, {"promo_carousel_posts", 0}, {"promo_other", 0}};
    CheckOutSheet sheet(v);
    const QStringList texts = sheet.texts();
    QVERIFY(texts.contains(QStringLiteral("Static posts: 2")));
    // Kinds with a count of zero are left out of the brackets, and a count of one takes the
    // singular.
    QVERIFY(texts.contains(QStringLiteral("Promotions: 3 (1 static post, 2 reels)")));
    QVERIFY(texts.contains(QStringLiteral("Sub total: 6")));
    QVERIFY(!texts.contains(QStringLiteral("You haven't added any work today. You can go back and add it first.")));

    // No counts at all: the sheet shows a zero total and a hint, but lets the person check out.
    // Missing work blocks the button in report mode, not here.
    CheckOutSheet empty(values("workday", 500));
    QVERIFY(empty.texts().contains(QStringLiteral("Sub total: 0")));
    QVERIFY(empty.texts().contains(QStringLiteral("You haven't added any work today. You can go back and add it first.")));
    QVERIFY(empty.confirmButton()->isEnabled());
}

// Needs a day opened with m_env->open() first. It reports failure by returning null, since the
// QVERIFY macros use a plain return and cannot stand in a function with a result; callers check
// the pointer themselves.
CheckOutSheet *TestCheckOut::openSheet()
{
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    if (!hero || !hero->checkOutButton())
        return nullptr;
    hero->checkOutButton()->click();
    // The sheet does not appear within the click: a pending edit is saved first, which takes a
    // round trip to the server.
    if (!QTest::qWaitFor([this] { return m_env->inOverlay<CheckOutSheet>("qv_checkout_sheet") != nullptr; }, 5000))
        return nullptr;
    return m_env->inOverlay<CheckOutSheet>("qv_checkout_sheet");
}

void TestCheckOut::pendingEditGoesFirst()
{
    // This reply knows nothing of the reels edited below; it lists one static post. The 4 reels
    // expected in the check-out body therefore cannot come from it.
    m_env->server().on("PUT", "/work/today", TestReply::ok(runningDay()["attendance"]));
    m_env->server().on("POST", "/attendance/check-out", TestReply::ok(closedAttendance()));
    m_env->open(runningDay());
    m_env->screen->autosave().setDelay(3600s); // the edit waits; only the flush sends it
    m_env->screen->form().changeCount(QStringLiteral("reels"), 4);
    QCOMPARE(m_env->screen->saveState(), SaveState::pending);

    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet);
    // The save has already reached the server by the time the sheet is up, before anything is
    // confirmed.
    QCOMPARE(m_env->count("PUT", "/work/today"), 1);
    QCOMPARE(m_env->body("PUT", "/work/today")["reels"], JsonValue(4));
    // The hero's button stays busy while the sheet is open.
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QVERIFY(!hero->checkOutButton()->isEnabled());

    sheet->confirmButton()->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("Checked out. See you tomorrow!"));
    QVERIFY(!m_env->overlay());
    const QList<HttpRequest> &all = m_env->server().requests();
    // Each index ends on the last match, so post > put also proves that no save followed the
    // check-out. With -1 for not found, the first condition guards against a missing save.
    qsizetype put = -1, post = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].method == "PUT")
            put = i;
        if (all[i].path == "/attendance/check-out")
            post = i;
    }
    QVERIFY(put >= 0 && post > put);
    const JsonValue body = m_env->body("POST", "/attendance/check-out");
    QCOMPARE(body["reels"], JsonValue(4));
    // No reason, because nine hours is not early, and no position, because this day does not ask
    // for one.
    QVERIFY(!body.contains("promotions") && !body.contains("reason") && !body.contains("lat"));
    QCOMPARE(*m_env->screen->attendance(), closedAttendance());
    // Idle and not saved: closing the day also clears the state of the edit that was saved on the
    // way.
    QCOMPARE(m_env->screen->saveState(), SaveState::idle);
    QCOMPARE(hero->face(), HeroCard::Face::closed);
    QVERIFY(m_env->tracker.syncs >= 1);
}

void TestCheckOut::earlyReason_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("reason"); // JSON of the body's reason; "null" for none
    // The sheet refuses this one itself. The reason column stays empty because the test returns
    // before reading it.
    QTest::newRow("required, blank") << true << QStringLiteral("   ") << false << QByteArray();
    QTest::newRow("required, trimmed") << true << QStringLiteral("  doctor  ") << true << QByteArray(R"("doctor")");
    // A parsed null equals the empty JsonValue the test puts in place of a missing key, so the row
    // passes when the body has no reason.
    QTest::newRow("not required, empty") << false << QString() << true << QByteArray("null");
}

void TestCheckOut::earlyReason()
{
    QFETCH(bool, required);
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    QFETCH(QByteArray, reason);
    JsonValue day = runningDay();
    day["server_now"] = "2024-05-01T05:30:00Z"; // two hours in: a short day
    day["rules"]["require_early_reason"] = required;
    // Set to the same moment as server_now and before the day opens, so that the screen's clock
    // and the server's time both give two hours of work, 120 minutes against the 240 of a half
    // day.
    m_env->clock.set(QDateTime(QDate(2024, 5, 1), QTime(5, 30), Qt::UTC));
    m_env->server().on("POST", "/attendance/check-out", TestReply::ok(closedAttendance()));
    m_env->open(day);
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet && sheet->early() && sheet->reasonShown());
    sheet->reasonEdit()->setText(typed);
    // Calling submit() directly lets the test wait for its end. A count of zero afterwards then
    // means that nothing was sent, not that the request is still to come.
    const Ended end = finish(sheet->submit());
    QVERIFY(end.finished && !end.otherError);
    QCOMPARE(m_env->count("POST", "/attendance/check-out"), sent ? 1 : 0);
    if (!sent) {
        QCOMPARE(sheet->error(), QStringLiteral("Please say why you are leaving early"));
        // Typing clears it.
        QTest::keyClick(sheet->reasonEdit(), Qt::Key_A);
        QCOMPARE(sheet->error(), QString());
        return;
    }
    const JsonValue body = m_env->body("POST", "/attendance/check-out");
    QCOMPARE(body.contains("reason") ? body["reason"] : JsonValue(), parsed(reason));
}

// The three ways a refusal ends: under the reason field with the sheet open, as an error message
// with the sheet closed, or as a message over a sheet that stays open for another try.
void TestCheckOut::refusals_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("underField");
    QTest::newRow("reason_required") << QByteArray("reason_required") << true << true;
    QTest::newRow("report_required") << QByteArray("report_required") << false << false;
    QTest::newRow("other") << QByteArray("server_error") << true << false;
}

void TestCheckOut::refusals()
{
    QFETCH(QByteArray, code);
    QFETCH(bool, open);
    QFETCH(bool, underField);
    const QString said = QStringLiteral("Refused: ") + QString::fromLatin1(code);
    // The rows share the status 422, so the code in the body is what must steer the sheet.
    m_env->server().on("POST", "/attendance/check-out", TestReply::fail(422, QString::fromLatin1(code), said));
    m_env->open(runningDay()); // nine hours in: not early, so no reason field to begin with
    // A copy, not a reference, so the later comparison shows that the refusal left the attendance
    // as it was.
    const JsonValue before = *m_env->screen->attendance();
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet && !sheet->reasonShown());
    QPointer<CheckOutSheet> alive(sheet);
    sheet->confirmButton()->click();
    QTRY_COMPARE(m_env->count("POST", "/attendance/check-out"), 1);
    if (open) {
        // The message is looked for in one place per row: on the sheet for a missing reason,
        // otherwise in the screen's message.
        QTRY_VERIFY(underField ? !sheet->error().isEmpty() : !m_env->message().isEmpty());
        QVERIFY(m_env->overlay());
    } else {
        QTRY_VERIFY(!m_env->overlay());
        QTRY_COMPARE(m_env->message(), said);
        QVERIFY(m_env->messageIsError());
    }
    if (underField) {
        // Shown where it can be answered, even though the sheet did not count the day as early.
        QCOMPARE(sheet->error(), said);
        QVERIFY(sheet->reasonShown());
    }
    QCOMPARE(*m_env->screen->attendance(), before);
    Settle::nothingMore();
    QVERIFY(m_env->message() != QStringLiteral("Checked out. See you tomorrow!"));
}

void TestCheckOut::positionWhenAsked()
{
    FakePositioning positioning(*m_env->env->ctx);
    // 12.5 and 77.25 are exact in binary, so the body can be compared for equality without a
    // tolerance.
    positioning->reading = FakePositioning::fix(12.5, 77.25, 8.0);
    JsonValue day = runningDay();
    // The check flag is what makes the check-out ask for a position; runningDay() has it off, and
    // its check-outs carry no coordinates.
    day["location"] = {{"check", true}, {"pc_at_office", true}};
    m_env->server().on("POST", "/attendance/check-out", TestReply::ok(closedAttendance()));
    m_env->open(day);
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet);
    QVERIFY(finish(sheet->submit()).finished);
    JsonValue body = m_env->body("POST", "/attendance/check-out");
    QCOMPARE(body["lat"], JsonValue(12.5));
    QCOMPARE(body["lng"], JsonValue(77.25));

    // No position: sent without one.
    QTRY_VERIFY(!CheckOut::running(*m_env->screen));
    // Puts the day back to running so that the hero card offers its button again. The wait above
    // comes first, because the first check-out has to be over before its result is replaced.
    m_env->screen->setAttendance(runningDay()["attendance"]);
    positioning->present = false;
    // Drops the first check-out, so that the body read below can come from the second one alone.
    m_env->server().clearRequests();
    sheet = openSheet();
    QVERIFY(sheet);
    QVERIFY(finish(sheet->submit()).finished);
    body = m_env->body("POST", "/attendance/check-out");
    // The object test matters: contains() is false on a null value too, so the other two
    // conditions would hold without any body.
    QVERIFY(body.is_object() && !body.contains("lat") && !body.contains("accuracy"));
}

void TestCheckOut::slowPosition_data()
{
    QTest::addColumn<int>("limitMs"); // 0: the limit as shipped
    QTest::addColumn<bool>("waits");
    // This source reports the time-out at once, so the 10 s limit is checked without spending 10
    // s.
    QTest::newRow("the shipped limit is 10 s") << 0 << false;
    QTest::newRow("a slow position runs into the limit") << 80 << true;
}

void TestCheckOut::slowPosition()
{
    QFETCH(int, limitMs);
    QFETCH(bool, waits);
    SlowPositioning positioning(*m_env->env->ctx);
    positioning->waits = waits;
    // Zero leaves the limit untouched, so that row measures the default.
    if (limitMs)
        CheckOut::setPositionLimit(std::chrono::milliseconds(limitMs));
    JsonValue day = runningDay();
    day["location"] = {{"check", true}, {"pc_at_office", true}};
    m_env->server().on("POST", "/attendance/check-out", TestReply::ok(closedAttendance()));
    m_env->open(day);
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet);
    QElapsedTimer waited;
    // Started before the click, so the measured time includes the whole wait for the position.
    waited.start();
    sheet->confirmButton()->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("Checked out. See you tomorrow!"));
    // The limit is set without naming a screen or environment, so a fresh environment is no reason
    // for it to change back; the next row would otherwise run with 80 ms.
    CheckOut::setPositionLimit(CheckOut::kPositionLimit);
    // The 10000 is written out and not taken from kPositionLimit, so that a change of the constant
    // makes this row fail.
    QCOMPARE(positioning->limit, limitMs ? std::chrono::milliseconds(limitMs) : std::chrono::milliseconds(10000));
    if (waits)
        QVERIFY(waited.elapsed() >= limitMs);
    // Sent without a position, and nothing said about it.
    QCOMPARE(m_env->count("POST", "/attendance/check-out"), 1);
    const JsonValue body = m_env->body("POST", "/attendance/check-out");
    QVERIFY(!body.contains("lat") && !body.contains("lng") && !body.contains("accuracy"));
    QVERIFY(!m_env->messageIsError());
    QCOMPARE(*m_env->screen->attendance(), closedAttendance());
}

void TestCheckOut::dismissedSheetSendsNothing_data()
{
    QTest::addColumn<bool>("escape"); // else a click outside the sheet
    QTest::newRow("escape") << true;
    QTest::newRow("click outside") << false;
}

void TestCheckOut::dismissedSheetSendsNothing()
{
    QFETCH(bool, escape);
    // The save is answered with the same attendance the day was opened with, so the comparison
    // with the earlier copy holds once the reply is taken in and fails if the day is closed.
    m_env->server().on("PUT", "/work/today", TestReply::ok(runningDay()["attendance"]));
    m_env->open(runningDay());
    m_env->screen->autosave().setDelay(3600s);
    m_env->screen->form().changeCount(QStringLiteral("reels"), 2);
    const JsonValue before = *m_env->screen->attendance();
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet);
    Overlay *o = m_env->overlay();
    // The overlay receives the input, not the sheet. The click goes to its top left corner, at 3,
    // 3, which is outside the sheet.
    if (escape)
        QTest::keyClick(o, Qt::Key_Escape);
    else
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!m_env->overlay());
    // The sheet disappears before the flow behind it has ended, so both are waited for before the
    // requests are counted.
    QTRY_VERIFY(!CheckOut::running(*m_env->screen));
    // Only the save that went before the sheet; the day runs on.
    const QList<HttpRequest> sent = workRequests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method + " " + sent[0].path, QByteArray("PUT /work/today"));
    QCOMPARE(*m_env->screen->attendance(), before);
    QCOMPARE(m_env->screen->saveState(), SaveState::saved);
    QVERIFY(m_env->message().isEmpty());
    auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QCOMPARE(hero->face(), HeroCard::Face::working);
    // The button was kept busy while the sheet was open and must come back for another attempt.
    QTRY_VERIFY(hero->checkOutButton()->isEnabled());
}

void TestCheckOut::saveInFlightDoesNotUndoCheckOut_data()
{
    QTest::addColumn<bool>("saveRefused");
    QTest::newRow("save answered after the check-out") << false;
    QTest::newRow("save refused after the check-out") << true;
}

void TestCheckOut::saveInFlightDoesNotUndoCheckOut()
{
    QFETCH(bool, saveRefused);
    // Keeps the server's answer in the test's hands: until respond() is called the save stays in
    // flight, so the check-out can be made to overtake it.
    std::shared_ptr<HttpResponder> held;
    m_env->server().onRaw("PUT", "/work/today",
                          [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = r; });
    m_env->server().on("POST", "/attendance/check-out", TestReply::ok(closedAttendance()));
    m_env->open(runningDay());
    m_env->screen->autosave().setDelay(3600s);
    m_env->screen->form().changeCount(QStringLiteral("reels"), 4);
    // Started without waiting for its end, since the reply is held back and a wait here would not
    // finish. The next step waits until the request has arrived.
    launch(m_env->screen->flushSave());
    QTRY_VERIFY(held);
    QCOMPARE(m_env->screen->saveState(), SaveState::saving);

    // The sheet opens at once; the check-out carries the same work.
    CheckOutSheet *sheet = openSheet();
    QVERIFY(sheet);
    sheet->confirmButton()->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("Checked out. See you tomorrow!"));
    QCOMPARE(*m_env->screen->attendance(), closedAttendance());

    // The late reply describes a day that is still checked in. If the screen took it over, the
    // finished check-out would be undone.
    JsonValue open = runningDay()["attendance"];
    open["counts"] = {{"reels", 4}};
    if (saveRefused)
        held->respond(500, TestReply::fail(500, "server_error", "Could not save").body);
    else
        held->respond(200, TestReply::ok(open).body);
    // The checks below mean something only once the late reply has been handled; before that they
    // would hold anyway.
    QTRY_VERIFY(!m_env->screen->autosave().inFlight());
    QCOMPARE(*m_env->screen->attendance(), closedAttendance());
    QCOMPARE(m_env->screen->saveState(), SaveState::idle);
    // The refused save is not reported either: the check-out carried the same 4 reels, so nothing
    // was lost.
    QCOMPARE(m_env->message(), QStringLiteral("Checked out. See you tomorrow!"));
    QCOMPARE(m_env->card<HeroCard>(TodaySlot::hero)->face(), HeroCard::Face::closed);

    const QList<HttpRequest> sent = workRequests();
    // Exactly two, so the refused save is not tried again after the day has closed.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method + " " + sent[0].path, QByteArray("PUT /work/today"));
    QCOMPARE(sent[1].method + " " + sent[1].path, QByteArray("POST /attendance/check-out"));
    QCOMPARE(parsed(sent[0].body)["reels"], JsonValue(4));
    QCOMPARE(parsed(sent[1].body)["reels"], JsonValue(4));
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestCheckOut)
#include "test_checkout.moc"
