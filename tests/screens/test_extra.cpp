// Extra time on the today screen against the test server: the card's faces and place notes,
// start and stop with the day's work carried and the reply written back, "Check again", and
// the promotion breakdown's steps and editor keeping the promotions count equal to the split.
#include "support/cards_fixture.h"
#include "screens/employee/card_parts.h"
#include "screens/employee/extra_card.h"
#include "screens/employee/promo_breakdown.h"
#include "screens/employee/work_form.h"
#include "widgets/action.h"
#include "core/json.h"

#include <QLabel>

namespace {

// Builds a whole /today reply around the three parts a test varies. The server time is fixed at
// 12:30 UTC, so elapsed times can be worked out by hand: a session begun at 12:00 has run 30
// minutes. Without a location argument the place check is off.
JsonValue day(JsonValue attendance, JsonValue extra, JsonValue location = {{"check", false}})
{
    return {{"server_now", "2024-05-01T12:30:00Z"},
            {"date", "2024-05-01"},
            {"day_type", "workday"},
            {"window", {{"open", false}}},
            {"rules", {{"standard_minutes", 480}}},
            {"location", location},
            {"attendance", attendance},
            {"extra", extra}};
}

// An office day with both check-in and check-out, so the card offers extra time and not work from
// home. A null attendance gives the work-from-home wording instead.
JsonValue closedOffice()
{
    return {{"id", 5}, {"status", "present"}, {"check_in", "2024-05-01T03:30:00Z"}, {"check_out", "2024-05-01T12:00:00Z"}};
}

// A running session as the server would send it, with two reels already counted and empty notes. A
// test that types notes can therefore tell its own edit from what the session held. The default
// start is 5:30 PM on the card, which shows times five and a half hours ahead of UTC.
JsonValue openSession(const char *kind, const char *started = "2024-05-01T12:00:00Z")
{
    return {{"id", 9}, {"kind", kind}, {"started_at", started}, {"counts", {{"reels", 2}}}, {"summary", ""}, {"notes", ""}};
}

// The block with nothing running: it has no "open" entry, and starting is allowed.
JsonValue canStart() { return {{"can_start", true}, {"sessions", JsonValue::array()}}; }

} // namespace

// Drives the card, the form and the overlays through the widgets a user would click, or through
// the ExtraTime and PromoBreakdown calls where a second or direct call is needed. What was sent is
// then checked on the test server, and what was kept is checked on the screen.
class TestExtra : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so server
    // routes, recorded requests, the sync count and the forced-check count start fresh. Expected
    // counts such as one PUT rely on that.
    void init() { m_env = std::make_unique<CardsEnv>(); }
    void cleanup() { m_env.reset(); }

    void faces_data();
    void faces();
    void startWritesTheBlock();
    void stopCarriesTheWork_data();
    void stopCarriesTheWork();
    void refusedStopKeepsTheSession();
    void saveInFlightDoesNotUndoTheStop_data();
    void saveInFlightDoesNotUndoTheStop();
    void recheck();
    void promotionSteps();
    void promotionEditor();

private:
    // Looks the card up again on each call. Saves and replies rebuild the card, so a pointer kept
    // across one of them could be stale.
    ExtraCard *card() const { return m_env->card<ExtraCard>(TodaySlot::extra); }
    std::unique_ptr<CardsEnv> m_env;
};

void TestExtra::faces_data()
{
    QTest::addColumn<QByteArray>("dayJson");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("intro");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("recheck");
    QTest::addColumn<QString>("startLabel");
    QTest::addColumn<QStringList>("sessions");
    const QString away = QStringLiteral("Working away from the office? Start here, then add what you made. Office time is only at the office.");
    const QString after = QStringLiteral("Worked more after checking out? Start extra time, then add what you made.");
    // The day travels through the table as JSON text, and faces() parses it back before opening
    // the screen.
    const auto dump = [](const JsonValue &v) { return QByteArray::fromStdString(v.dump()); };
    // The three away rows differ just in location flags. With pc_checkin set but no
    // office_networks_ready, the note says the network still has to be learned from a phone
    // check-in.
    QTest::newRow("away, network not learned")
        << dump(day(nullptr, canStart(), {{"check", true}, {"pc_checkin", true}, {"pc_at_office", false}})) << "Work from home"
        << away
        << "This computer cannot confirm it is at the office yet. Check in from your phone at the office; the office network is learned from that."
        << true << "Start work from home" << QStringList();
    // Adding office_networks_ready changes the advice to joining the office network, and "Check
    // again" stays on offer.
    QTest::newRow("away, networks ready")
        << dump(day(nullptr, canStart(),
                    {{"check", true}, {"pc_checkin", true}, {"pc_at_office", false}, {"office_networks_ready", true}}))
        << "Work from home" << away
        << "This computer is not on the office network. At the office? Connect to the office Wi-Fi or cable, or check in from your phone."
        << true << "Start work from home" << QStringList();
    // Without pc_checkin this computer can't be used for check-in, so checking its network again
    // would not help and the button is absent.
    QTest::newRow("away, phone only")
        << dump(day(nullptr, canStart(), {{"check", true}, {"pc_at_office", false}})) << "Work from home" << away
        << "Office check-in is from your phone, at the office." << false << "Start work from home" << QStringList();
    QTest::newRow("after check-out") << dump(day(closedOffice(), canStart())) << "Extra time" << after << QString()
                                     << false << "Start extra time" << QStringList();
    // Covers the edges of a session line. 60 minutes reads "1h"; a session with no ended_at shows
    // "-" as its end; 15.7 minutes is cut to "15m", not rounded up; zero content drops the pieces
    // part; and an entry that is not an object gives no line.
    QTest::newRow("sessions, cannot start")
        << dump(day(closedOffice(),
                    {{"can_start", false},
                     {"sessions",
                      {{{"started_at", "2024-05-01T12:00:00Z"}, {"ended_at", "2024-05-01T13:00:00Z"},
                        {"kind_label", "Extra time"}, {"minutes", 60}, {"total_content", 12}},
                       {{"started_at", "2024-05-01T14:00:00Z"}, {"kind_label", "Extra time"}, {"minutes", 15.7},
                        {"total_content", 0}},
                       "not a session"}}}))
        << "Extra time" << after << QString() << false << QString()
        << QStringList{"5:30 PM to 6:30 PM \u00B7 Extra time | 1h  \u00B7  12 pcs", "7:30 PM to - \u00B7 Extra time | 15m"};
}

void TestExtra::faces()
{
    QFETCH(QByteArray, dayJson);
    QFETCH(QString, title);
    QFETCH(QString, intro);
    QFETCH(QString, note);
    QFETCH(bool, recheck);
    QFETCH(QString, startLabel);
    QFETCH(QStringList, sessions);
    m_env->open(parsed(dayJson));
    QVERIFY(card() && card()->isVisible());
    QCOMPARE(card()->title(), title);
    QCOMPARE(card()->subtitle(), QStringLiteral("Counts as extra time, like office work"));
    QCOMPARE(card()->intro(), intro);
    QCOMPARE(card()->note(), note);
    QCOMPARE(card()->recheckButton() != nullptr, recheck);
    // A missing start button is read as an empty label, which is how the row that cannot start
    // expects it.
    QCOMPARE(card()->startButton() ? card()->startButton()->text() : QString(), startLabel);
    QCOMPARE(card()->sessionLines(), sessions);
}

void TestExtra::startWritesTheBlock()
{
    // This reply has to become the screen's whole extra block, replacing the one that allowed a
    // start. Its session brings the two reels that the form must show afterwards.
    const JsonValue block = {{"open", openSession("wfh")}, {"sessions", JsonValue::array()}, {"can_start", false}};
    m_env->server().on("POST", "/extra/start", TestReply::ok(block));
    m_env->open(day(nullptr, canStart()));
    card()->startButton()->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("Work from home started"));
    QCOMPARE(m_env->body("POST", "/extra/start"), JsonValue::object());
    // Starting sends an empty object and forces no network check, unlike "Check again", which
    // forces one.
    QCOMPARE(m_env->network.forced, 0);
    QCOMPARE(m_env->screen->extra(), block);
    QCOMPARE(m_env->tracker.syncs, 1);
    // The running face, whatever the check-in says; the form follows the session.
    QCOMPARE(card()->title(), QStringLiteral("Work from home running"));
    QCOMPARE(card()->subtitle(), QStringLiteral("Started 5:30 PM \u00B7 counts as extra time"));
    QCOMPARE(card()->stopButton()->text(), QStringLiteral("Stop work from home"));
    // Server time 12:30 less the 12:00 start gives half an hour.
    QCOMPARE(card()->clockText(), QStringLiteral("00:30:00"));
    QCOMPARE(m_env->screen->form().count(QStringLiteral("reels")), 2);

    // A refusal changes nothing.
    m_env->screen->setExtra(canStart());
    m_env->server().on("POST", "/extra/start", TestReply::fail(409, "not_allowed", "Not now"));
    QVERIFY(finish(ExtraTime::start(*m_env->screen)).finished);
    QCOMPARE(m_env->message(), QStringLiteral("Not now"));
    QCOMPARE(m_env->screen->extra(), canStart());
}

void TestExtra::stopCarriesTheWork_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("reels");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("text");
    // From 11:00 to 12:30 is 90 minutes, shown as "1h 30m", and a single reel takes the singular
    // "piece".
    QTest::newRow("one piece") << QByteArray("counts") << 1 << "2024-05-01T11:00:00Z" << "Stop extra time?"
                               << "1h 30m \u00B7 1 piece. It counts as extra time.";
    // 12:29:01 to 12:30:00 is 59 seconds, which must show as "0m" because partial minutes are
    // dropped.
    QTest::newRow("no pieces, 59 s") << QByteArray("counts") << 0 << "2024-05-01T12:29:01Z" << "Stop extra time?"
                                     << "0m \u00B7 0 pieces. It counts as extra time.";
    // In report mode the question leaves out the piece count altogether, even though the session
    // still has a counts entry.
    QTest::newRow("report writer") << QByteArray("report") << 0 << "2024-05-01T11:00:00Z" << "Stop extra time?"
                                   << "1h 30m. It counts as extra time.";
}

void TestExtra::stopCarriesTheWork()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, reels);
    QFETCH(QString, started);
    QFETCH(QString, question);
    QFETCH(QString, text);
    JsonValue session = openSession("after_hours", started.toUtf8().constData());
    session["counts"] = {{"reels", reels}};
    JsonValue d = day(closedOffice(), {{"open", session}, {"sessions", JsonValue::array()}});
    d["work_mode"] = mode.toStdString();
    const JsonValue stopped = {{"sessions", {{{"minutes", 90}}}}, {"can_start", true}, {"minutes", 90}};
    // The save is answered with the session as it was, with empty notes. The stop must still send
    // "late shoot", so its body has to come from what the user typed and not from this reply.
    m_env->server().on("PUT", "/extra/work", TestReply::ok(session));
    m_env->server().on("POST", "/extra/stop", TestReply::ok(stopped));
    m_env->open(d);
    // An hour's delay keeps the autosave timer out of the test, so the one PUT seen later can only
    // come from the stop flushing the edit.
    m_env->screen->autosave().setDelay(3600s);
    m_env->screen->form().editNotes(QStringLiteral("late shoot"));

    card()->stopButton()->click();
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    // The pending edit went first.
    QCOMPARE(m_env->count("PUT", "/extra/work"), 1);
    // The flush rebuilt the card; a second stop meanwhile asks nothing and sends nothing.
    Overlay *const asked = m_env->overlay();
    // Called directly because a second press has to be tried while the question is still open. It
    // must finish at once and leave the same overlay in place, not stack another one.
    QVERIFY(finish(ExtraTime::stop(*m_env->screen)).finished);
    QVERIFY(m_env->overlay() == asked);
    QCOMPARE(m_env->overlay()->findChild<QLabel *>("qv_confirm_message")->text(), text);
    QVERIFY(m_env->overlay()->findChildren<QLabel *>().size() > 1);
    // The title is matched by its text among the overlay's labels, so the test does not depend on
    // an object name for it.
    bool titled = false;
    for (QLabel *l : m_env->overlay()->findChildren<QLabel *>())
        titled = titled || l->text() == question;
    QVERIFY(titled);
    QVERIFY(m_env->click("qv_confirm_ok"));
    // The time in this message comes from the "minutes" of 90 in the stop's reply, not from the
    // local clock: the 59-second row expects the same "1h 30m".
    QTRY_COMPARE(m_env->message(), QStringLiteral("Stopped. 1h 30m of extra time today."));
    const JsonValue body = m_env->body("POST", "/extra/stop");
    // Both requests carry identical work, so the stop alone is enough to store the last edit.
    QCOMPARE(body, m_env->body("PUT", "/extra/work"));
    QCOMPARE(body["notes"], JsonValue("late shoot"));
    QCOMPARE(m_env->screen->extra(), stopped);
    QCOMPARE(m_env->screen->saveState(), SaveState::idle);
    QCOMPARE(m_env->tracker.syncs, 1);
    QVERIFY(!m_env->screen->extraOpen());
}

void TestExtra::refusedStopKeepsTheSession()
{
    const JsonValue session = openSession("after_hours", "2024-05-01T11:00:00Z");
    const JsonValue block = {{"open", session}, {"sessions", JsonValue::array()}, {"can_start", false}};
    m_env->server().on("PUT", "/extra/work", TestReply::ok(session));
    m_env->server().on("POST", "/extra/stop", TestReply::fail(409, "not_running", "Already stopped elsewhere"));
    m_env->open(day(closedOffice(), block));
    m_env->screen->autosave().setDelay(3600s);
    m_env->screen->form().editNotes(QStringLiteral("late shoot"));

    card()->stopButton()->click();
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    QVERIFY(m_env->click("qv_confirm_ok"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Already stopped elsewhere"));
    QVERIFY(m_env->messageIsError());
    // The message alone does not show that the stop has ended. The busy mark has to clear before
    // the button is checked for being enabled again.
    QTRY_VERIFY(!Action::Mark::isSet(*m_env->screen, "qv_extra_busy"));
    // Still running, with its work as saved before the question.
    QCOMPARE(m_env->screen->extra(), block);
    QCOMPARE(m_env->screen->saveState(), SaveState::saved);
    QCOMPARE(card()->title(), QStringLiteral("Extra time running"));
    QVERIFY(card()->stopButton() && card()->stopButton()->isEnabled());
    QCOMPARE(m_env->body("POST", "/extra/stop")["notes"], JsonValue("late shoot"));
    // A successful start or stop syncs the tracker once; a refused stop leaves the session as it
    // was, so there is nothing to sync.
    QCOMPARE(m_env->tracker.syncs, 0);
}

void TestExtra::saveInFlightDoesNotUndoTheStop_data()
{
    QTest::addColumn<bool>("saveRefused");
    QTest::newRow("save answered after the stop") << false;
    QTest::newRow("save refused after the stop") << true;
}

void TestExtra::saveInFlightDoesNotUndoTheStop()
{
    QFETCH(bool, saveRefused);
    const JsonValue session = openSession("after_hours", "2024-05-01T11:00:00Z");
    const JsonValue stopped = {{"sessions", {{{"minutes", 90}}}}, {"can_start", true}, {"minutes", 90}};
    // Keeping the responder leaves the PUT unanswered until the test chooses, which fixes the
    // order of the two replies without relying on timing.
    std::shared_ptr<HttpResponder> held;
    m_env->server().onRaw("PUT", "/extra/work",
                          [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = r; });
    m_env->server().on("POST", "/extra/stop", TestReply::ok(stopped));
    m_env->open(day(closedOffice(), {{"open", session}, {"sessions", JsonValue::array()}}));
    m_env->screen->autosave().setDelay(3600s);
    m_env->screen->form().editNotes(QStringLiteral("late shoot"));
    // Launched without waiting, because the save cannot finish until the held reply is sent.
    // Waiting for the responder proves that the PUT reached the server before the stop is pressed.
    launch(m_env->screen->flushSave());
    QTRY_VERIFY(held);

    // The question comes at once, and the stop carries the same work.
    card()->stopButton()->click();
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    QVERIFY(m_env->click("qv_confirm_ok"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Stopped. 1h 30m of extra time today."));
    QCOMPARE(m_env->screen->extra(), stopped);

    // A late answer that still describes a running session with the saved notes. If the screen
    // wrote it back, the stopped session would appear open again.
    JsonValue saved = session;
    saved["notes"] = "late shoot";
    if (saveRefused)
        held->respond(500, TestReply::fail(500, "server_error", "Could not save").body);
    else
        held->respond(200, TestReply::ok(saved).body);
    // The late reply counts as handled once nothing is in flight. Checking the block earlier would
    // pass without testing anything.
    QTRY_VERIFY(!m_env->screen->autosave().inFlight());
    QCOMPARE(m_env->screen->extra(), stopped);
    QVERIFY(!m_env->screen->extraOpen());
    QCOMPARE(m_env->screen->saveState(), SaveState::idle);
    // The refused save's "Could not save" must not replace the stop's message, since the stop
    // already delivered the same work.
    QCOMPARE(m_env->message(), QStringLiteral("Stopped. 1h 30m of extra time today."));

    // The exact list rules out a repeated save as well as a wrong order: one PUT, then one POST,
    // both with the typed notes. Other paths are skipped.
    QList<QByteArray> order;
    for (const HttpRequest &r : m_env->server().requests()) {
        if (r.path == "/extra/work" || r.path == "/extra/stop") {
            order.append(r.method + " " + r.path);
            QCOMPARE(parsed(r.body)["notes"], JsonValue("late shoot"));
        }
    }
    QCOMPARE(order, (QList<QByteArray>{"PUT /extra/work", "POST /extra/stop"}));
}

void TestExtra::recheck()
{
    const JsonValue away = day(nullptr, canStart(), {{"check", true}, {"pc_checkin", true}, {"pc_at_office", false}});
    m_env->open(away);
    card()->recheckButton()->click();
    QTRY_COMPARE(m_env->message(), QStringLiteral("This computer is still not on the office network."));
    // Pressing the button forces one network check and asks for the day once. As the day still
    // says the computer is away, the user is told so.
    QCOMPARE(m_env->network.forced, 1);
    QCOMPARE(m_env->count("GET", "/today"), 1);

    // Now at the office: the reloaded day shows check-in and no message.
    JsonValue there = away;
    there["location"]["pc_at_office"] = true;
    there["window"]["open"] = true;
    m_env->server().on("GET", "/today", TestReply::ok(there));
    // Clears the earlier message, otherwise the check below would find the old text and could not
    // tell whether the second run had shown it again.
    MessageHost::find(m_env->nav)->show(QString(), false);
    QVERIFY(finish(ExtraTime::recheckNetwork(*m_env->screen)).finished);
    QVERIFY(m_env->message() != QStringLiteral("This computer is still not on the office network."));
    QVERIFY(m_env->screen->showOfficeCard());
}

void TestExtra::promotionSteps()
{
    JsonValue d = day({{"id", 5}, {"status", "checked_in"}, {"check_in", "2024-05-01T03:30:00Z"},
                       {"counts", {{"promotions", 5}}}},
                      canStart());
    // The day has five promotions but no split by type, so the form must put all five under
    // promo_other for the sum to match the count.
    m_env->open(d);
    m_env->screen->autosave().setDelay(3600s); // edits stay pending however slow this run is
    WorkForm &form = m_env->screen->form();
    // The rule that the steps must keep: the amounts over all types add up to the promotions
    // count. It reads the form afresh on each call, so it can be repeated after each change.
    const auto invariant = [&form] {
        qint64 sum = 0;
        for (const auto &[k, v] : form.promoSplit().items())
            sum += v.get<qint64>();
        return sum == form.count(QStringLiteral("promotions"));
    };
    QCOMPARE(form.promo(QStringLiteral("promo_other")), 5);
    QVERIFY(invariant());

    // One type only: taken without a picker, with the removal message.
    QVERIFY(finish(PromoBreakdown::removePromotion(*m_env->screen)).finished);
    QVERIFY(!m_env->overlay());
    QCOMPARE(m_env->message(), QStringLiteral("Removed 1 type not given promotion"));
    QCOMPARE(form.count(QStringLiteral("promotions")), 4);
    QVERIFY(invariant());
    QCOMPARE(m_env->screen->saveState(), SaveState::pending);

    // Adding asks what was promoted.
    auto added = launch(PromoBreakdown::addPromotion(*m_env->screen));
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("promo-add-promo_reels"));
    QVERIFY(!m_env->inOverlay<QPushButton>("promo-add-promo_other"));
    QVERIFY(m_env->click("promo-add-promo_reels"));
    QTRY_VERIFY(added->finished);
    QCOMPARE(form.promo(QStringLiteral("promo_reels")), 1);
    QCOMPARE(form.count(QStringLiteral("promotions")), 5);
    QVERIFY(invariant());

    // Two types now: removing asks which.
    auto removed = launch(PromoBreakdown::removePromotion(*m_env->screen));
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("promo-remove-promo_reels"));
    QVERIFY(m_env->inOverlay<QPushButton>("promo-remove-promo_other"));
    QVERIFY(!m_env->inOverlay<QPushButton>("promo-remove-promo_static_posts"));
    QVERIFY(m_env->click("promo-remove-promo_reels"));
    QTRY_VERIFY(removed->finished);
    QCOMPARE(m_env->message(), QStringLiteral("Removed 1 reel promotion"));
    QCOMPARE(form.promo(QStringLiteral("promo_reels")), 0);
    QVERIFY(invariant());

    // The steps refuse to leave the range.
    QVERIFY(!PromoBreakdown::changePromo(*m_env->screen, QStringLiteral("promo_reels"), -1));
    // Replaces the whole split, so promo_other is gone and the total is exactly 500. The step up
    // is then refused on a type that stands at 0, which shows that the limit is on the sum and not
    // on one type.
    form.setPromoSplit(JsonValue{{"promo_static_posts", 500}});
    QVERIFY(!PromoBreakdown::changePromo(*m_env->screen, QStringLiteral("promo_reels"), +1));
    QCOMPARE(form.count(QStringLiteral("promotions")), 500);
    QVERIFY(invariant());
}

void TestExtra::promotionEditor()
{
    // A row for promo_other exists here because the split has one. The editor built further down
    // from a split without it has no such row.
    PromoEditor withOther(JsonValue{{"promo_static_posts", 2}, {"promo_other", 1}});
    QVERIFY(withOther.row(QStringLiteral("promo_other")));
    QCOMPARE(withOther.row(QStringLiteral("promo_other"))->subtitleLabel()->text(),
             QStringLiteral("Saved before the type was asked"));
    // Lowered to 0, the row stays until the editor closes.
    withOther.row(QStringLiteral("promo_other"))->minus()->click();
    QVERIFY(withOther.row(QStringLiteral("promo_other")));
    QCOMPARE(withOther.total(), 2);

    PromoEditor editor(JsonValue{{"promo_reels", 499}});
    QVERIFY(!editor.row(QStringLiteral("promo_other")));
    QCOMPARE(editor.doneButton()->text(), QStringLiteral("Done"));
    editor.row(QStringLiteral("promo_static_posts"))->plus()->click();
    QCOMPARE(editor.total(), 500);
    QVERIFY(editor.doneButton()->isEnabled());
    // Unlike the single steps, the editor lets the total go over, here 499 + 2 = 501, and blocks
    // Done instead. The user can then lower another type: promo_reels at 498 brings the sum back
    // to 500 and Done returns.
    editor.row(QStringLiteral("promo_static_posts"))->plus()->click();
    QCOMPARE(editor.total(), 501);
    QVERIFY(!editor.doneButton()->isEnabled());
    QCOMPARE(editor.doneButton()->text(), QStringLiteral("At most 500 in all"));
    editor.row(QStringLiteral("promo_reels"))->minus()->click();
    QCOMPARE(editor.doneButton()->text(), QStringLiteral("Done"));

    // Done on the screen replaces the split; the count follows.
    m_env->open(day({{"id", 5}, {"status", "checked_in"}, {"check_in", "2024-05-01T03:30:00Z"}}, canStart()));
    m_env->screen->autosave().setDelay(3600s); // the edit stays pending however slow this run is
    auto edited = launch(PromoBreakdown::editPromotions(*m_env->screen));
    QTRY_VERIFY(m_env->inOverlay<PromoEditor>("qv_promo_editor"));
    // Taken once the editor is showing and used just until Done is pressed, since Done ends the
    // edit. Later checks read the form instead.
    auto *shown = m_env->inOverlay<PromoEditor>("qv_promo_editor");
    shown->row(QStringLiteral("promo_carousel_posts"))->plus()->click();
    shown->row(QStringLiteral("promo_carousel_posts"))->plus()->click();
    shown->doneButton()->click();
    QTRY_VERIFY(edited->finished);
    QCOMPARE(m_env->screen->form().promo(QStringLiteral("promo_carousel_posts")), 2);
    QCOMPARE(m_env->screen->form().count(QStringLiteral("promotions")), 2);
    QCOMPARE(m_env->screen->saveState(), SaveState::pending);
}

QTEST_MAIN(TestExtra)
#include "test_extra.moc"
