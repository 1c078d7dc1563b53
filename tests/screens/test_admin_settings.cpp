// The company rules page against the test server: what a save sends for each way the page was
// used, how times, weekly days off, minutes and score weights read, the office network rows
// and their decisions, and the page's states (first load, save, Undo).
#include "core/company_rules.h"
#include "core/json.h"
#include "screens/admin/admin_settings_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/pickers.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Takes a plain literal, so the tables can hold their JSON as raw strings; parsed() itself is
// given bytes.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// Rules as a service might send them: a real number for a whole one, a switch held as 1 and
// one as "true", weekly days off as text, a time with seconds, lateness off, and keys the page
// does not show.
const char *const kRules = R"({
  "company_name": "Brindlewick Studio", "window_start": "8:30:00", "late_tracking": false,
  "late_grace_minutes": 10, "standard_minutes": 480.0, "weekly_off": "0, 6",
  "notify_absent": 1, "notify_checkin": "true", "location_check": false, "office_ips": "203.0.113.7",
  "score_work_weight": 40, "score_hours_weight": 20, "score_attendance_weight": 20,
  "score_extra_weight": 10, "score_punctuality_weight": 10,
  "unshown_flag": true, "unshown_number": 5, "unshown_list": [1, 2]
})";

// Rules in the types the page keeps: booleans, numbers and a real list for weekly_off. Several
// tests lean on these values: notify_checkin and checkout_reminder_on start off so that one click
// turns them on, while location_check and live_location start on so that their fields and the
// office card are visible. Each boolean here also needs a switch on the page, because
// editsDuringSaveStay looks one up for every boolean in the body.
const char *const kDemoRules = R"({
  "company_name": "Brindlewick Studio", "contact_email": "hello@brindlewick.example",
  "window_start": "08:00", "window_end": "20:00", "late_tracking": true, "shift_start": "10:00",
  "late_grace_minutes": 10, "standard_minutes": 480, "full_day_minutes": 480, "half_day_minutes": 240,
  "overtime_grace_minutes": 30, "weekly_off": [0], "require_early_reason": true, "allow_offday_checkin": true,
  "allow_same_day_edit": true, "auto_checkout_counts_overtime": false, "notify_early_checkout": true,
  "notify_overtime": true, "notify_auto_checkout": true, "notify_absent": true, "notify_checkin": false,
  "checkin_reminder_on": true, "checkin_reminder_time": "10:30", "checkout_reminder_on": false,
  "checkout_reminder_minutes": 15, "daily_review_on": true, "daily_review_time": "19:00",
  "location_check": true, "office_lat": 12.9716, "office_lng": 77.5946, "office_radius_m": 150,
  "live_location": true, "live_location_minutes": 5, "pc_office_checkin": true, "office_ips": "",
  "activity_tracking": true, "idle_minutes": 5, "idle_alert": false,
  "weight_static_posts": 1, "weight_carousel_posts": 2, "weight_reels": 3, "weight_promotions": 1,
  "weight_case_studies": 5, "score_work_weight": 40, "score_hours_weight": 20, "score_attendance_weight": 20,
  "score_extra_weight": 10, "score_punctuality_weight": 10, "leaderboard_visible": true
})";

// The first network is already decided as the office, and the second is still learning and has a
// null label, which makes its title fall back to the router address. The bare text at the end must
// not become a row, so the page ends up with two networks from three entries.
const char *const kNetworks = R"([
  {"mac": "0c:80:63:1a:2b:3c", "label": "Head office", "this_computer": true, "status": "office",
   "learned": false, "confirmed": 0, "people": 2, "names": ["Asha Rao", "Dev Iyer"]},
  {"mac": "f4:ec:38:77:10:02", "label": null, "this_computer": false, "status": "learning",
   "learned": false, "confirmed": 1, "people": 3, "names": ["A", "B", "C"]},
  "not a record"
])";

// Builds the answer to GET /admin/settings. The rules, the networks and the push state are
// separate keys beside each other, and an answer without "push" leaves the Push notifications card
// hidden, as undoReloads checks with an answer it builds by hand.
JsonValue reply(const char *rules, const char *networks = "[]", bool push = true)
{
    JsonValue r = {{"settings", json(rules)}, {"office_networks", json(networks)}};
    if (push)
        r["push"] = {{"configured", false}, {"project_id", nullptr}, {"registered_devices", 3}};
    return r;
}

} // namespace

// Qt Test runs the private slots as tests: a slot named X_data fills the rows for X, and init and
// cleanup run around every row, so no row sees the server or window of another. The helpers and
// m_env sit under plain private to keep Qt Test from running them as tests.
class TestAdminSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldText_data();
    void fieldText();
    void readTime_data();
    void readTime();
    void minutesNote_data();
    void minutesNote();
    void weightsLine_data();
    void weightsLine();

    void saveBody_data();
    void saveBody();
    void editsDuringSaveStay_data();
    void editsDuringSaveStay();
    void chosenTimeIsSent();
    void weeklyOff_data();
    void weeklyOff();
    void fieldsFollowTheirSwitches();

    void networkTexts_data();
    void networkTexts();
    void networkDecision();

    void firstLoadFailure();
    void saveFailureStaysDirty();
    void undoReloads();
    void failedUndoKeepsEdits();
    void saveWithoutRulesKeepsThem();

    void renders_data();
    void renders();

private:
    // `late`: the window shows only once the rules are in, so switches stand still at once.
    AdminSettingsScreen *open(const JsonValue &answer, QSize size = {1280, 820}, bool late = false);
    QString message() const;
    // Steps: "toggle KEY", "type KEY=TEXT" or "day N", joined by ";".
    static void perform(AdminSettingsScreen *screen, const QString &steps);

    std::unique_ptr<ScreenFixture> m_env;
};

// Runs before every row of every test. The signed-in user has the admin role, as this is an admin
// page.
void TestAdminSettings::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.user = {{"id", 1}, {"name", "Meera Nair"}, {"role", "admin"}}});
}

// Destroys the fixture together with its server, so answers registered by one row cannot reach the
// next.
void TestAdminSettings::cleanup()
{
    m_env.reset();
}

// Puts the page in the window with `answer` as its first load and waits until the rules are held.
// Tests can therefore use fields and switches right after the call.
AdminSettingsScreen *TestAdminSettings::open(const JsonValue &answer, QSize size, bool late)
{
    // The answer is registered before the screen exists, so the first request finds it whenever
    // the screen sends it.
    m_env->server.on("GET", "/admin/settings", TestReply::ok(answer));
    auto *screen = new AdminSettingsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    if (!late)
        m_env->nav->show();
    // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in a
    // function that returns a pointer. The lambda returning nothing gives it a place to return
    // from.
    if (answer.is_object())
        [&] { QTRY_VERIFY(screen->settings().has_value()); }();
    // This is the first show when `late` is set, and changes nothing when the window is already
    // visible.
    m_env->nav->show();
    return screen;
}

// Drives the page through its widgets, as a user would, so the switches, chips and fields do their
// own updating. A QVERIFY that fails here ends perform but not the test that called it, so callers
// check QTest::currentTestFailed() before going on.
void TestAdminSettings::perform(AdminSettingsScreen *screen, const QString &steps)
{
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Takes all that follows the first blank, with later blanks kept: "type company_name=  New
        // name " gives "company_name=  New name ". The trimming row of saveBody depends on that. A
        // text cannot hold a semicolon, since that splits the steps.
        const QString what = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("toggle "))) {
            ToggleSwitch *sw = screen->toggle(what);
            // A hidden switch fails the row, because a user could not have clicked it.
            QVERIFY(sw && sw->isVisible());
            sw->click();
        } else if (step.startsWith(QLatin1String("day "))) {
            screen->dayChip(what.toInt())->click();
        } else {
            FormField *field = screen->field(what.section(QLatin1Char('='), 0, 0));
            QVERIFY(field && field->isVisible());
            field->edit()->selectAll();
            // Delete is what empties the field when the step has no text: for "type
            // standard_minutes=" the keyClicks below sends no keys at all, and the selection alone
            // would leave the old value in place.
            QTest::keyClick(field->edit(), Qt::Key_Delete);
            // Cuts at the first equals sign only, so the typed text may contain more of them.
            QTest::keyClicks(field->edit(), what.section(QLatin1Char('='), 1));
        }
    }
}

// Gives the text of the message bar, with "error: " in front for an error, so one comparison
// checks both the wording and the kind. With no host or no bar it gives an empty text, which lets
// QTRY_COMPARE poll before the message has appeared.
QString TestAdminSettings::message() const
{
    MessageHost *host = MessageHost::find(m_env->nav);
    return host && host->bar() ? (host->isError() ? QStringLiteral("error: ") : QString()) + host->text() : QString();
}

// ---- reading ----

void TestAdminSettings::fieldText_data()
{
    QTest::addColumn<QString>("value"); // the JSON of the held value; empty: missing
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing") << QString() << QString();
    QTest::newRow("null") << "null" << QString();
    // A whole number that arrives as a real loses its decimals, so 480.0 is not shown as "480.0"
    // in a minutes field. 12.5 in the next row keeps its fraction.
    QTest::newRow("whole real") << "480.0" << "480";
    QTest::newRow("real") << "12.5" << "12.5";
    QTest::newRow("negative whole real") << "-3.0" << "-3";
    QTest::newRow("integer") << "5" << "5";
    // Reading leaves the blanks alone; they are trimmed when the body for a save is built.
    QTest::newRow("text unchanged") << R"(" 10 ")" << " 10 ";
}

void TestAdminSettings::fieldText()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    JsonValue rules = JsonValue::object();
    // An empty value leaves the key out altogether, which is a different case from a key that
    // holds null.
    if (!value.isEmpty())
        rules["k"] = parsed(value.toUtf8());
    QCOMPARE(CompanyRules::fieldText(rules, QStringLiteral("k")), shown);
}

void TestAdminSettings::readTime_data()
{
    QTest::addColumn<QString>("value"); // JSON; empty: missing
    QTest::addColumn<QTime>("time");
    // 09:00 is the time shown when nothing usable is held.
    QTest::newRow("missing") << QString() << QTime(9, 0);
    QTest::newRow("blank") << R"("")" << QTime(9, 0);
    QTest::newRow("seconds dropped") << R"("8:30:00")" << QTime(8, 30);
    QTest::newRow("single digits") << R"("7:5")" << QTime(7, 5);
    // Hour and minute are clamped separately, 25 to 23 and 70 to 59, rather than the time being
    // refused or carried over into the next hour.
    QTest::newRow("clamped") << R"("25:70")" << QTime(23, 59);
    QTest::newRow("below zero") << R"("-2:-5")" << QTime(0, 0);
    // An unreadable hour gives the whole default of 09:00, while an unreadable minute, two rows
    // below, keeps the hour and counts as 0.
    QTest::newRow("not a time") << R"("abc")" << QTime(9, 0);
    QTest::newRow("hour only") << R"("14")" << QTime(14, 0);
    QTest::newRow("bad minute") << R"("14:xx")" << QTime(14, 0);
    // A bare number reads like the text "7": an hour with no minutes.
    QTest::newRow("a number") << "7" << QTime(7, 0);
}

void TestAdminSettings::readTime()
{
    QFETCH(QString, value);
    QFETCH(QTime, time);
    JsonValue rules = JsonValue::object();
    if (!value.isEmpty())
        rules["window_start"] = parsed(value.toUtf8());
    QCOMPARE(CompanyRules::readTime(rules, QStringLiteral("window_start")), time);
}

void TestAdminSettings::minutesNote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    const QString own = QStringLiteral("Anything above this is extra time");
    // 510 is 8 × 60 + 30. The length comes first and the field's own note follows it after a full
    // stop.
    QTest::newRow("hours and minutes, own note") << "510" << own << "= 8h 30m. " + own;
    QTest::newRow("minutes") << "45" << QString() << "= 45m";
    QTest::newRow("whole hours") << "120" << QString() << "= 2h";
    QTest::newRow("blanks around") << " 90 " << own << "= 1h 30m. " + own;
    // Without a whole number the length is left out and the field's own note stands alone; with no
    // note either, as in the rows below, the result is empty.
    QTest::newRow("not a number") << "abc" << own << own;
    QTest::newRow("a fraction is not whole") << "1.5" << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestAdminSettings::minutesNote()
{
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(QString, shown);
    QCOMPARE(CompanyRules::minutesNote(text, note), shown);
}

void TestAdminSettings::weightsLine_data()
{
    QTest::addColumn<QStringList>("weights");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("warning");
    QTest::newRow("40/20/20/10/10") << QStringList{"40", "20", "20", "10", "10"}
                                    << "Each part counts as its share of the total (100): Work done 40%, Hours worked 20%, "
                                       "Attendance 20%, Extra time 10%, On time 10%."
                                    << false;
    // The shares are rounded one by one, so three parts of 1 in 3 show 33% each and add up to 99,
    // not 100. Parts with no weight are left out of the line.
    QTest::newRow("1/1/1 and two empty") << QStringList{"1", "1", "1", "", ""}
                                         << "Each part counts as its share of the total (3): Work done 33%, Hours worked "
                                            "33%, Attendance 33%."
                                         << false;
    // Negative and unreadable weights count as 0 and blanks around a number are ignored, so the
    // total is 10 + 10 = 20 and the two parts left get 50% each.
    QTest::newRow("-5 counts as 0") << QStringList{"-5", "10", " 10 ", "abc", "0"}
                                    << "Each part counts as its share of the total (20): Hours worked 50%, Attendance 50%."
                                    << false;
    // 1 of 8 is 12.5% and 7 of 8 is 87.5%. Both round up, to 13 and 88, so the shown shares can
    // also add up to more than 100.
    QTest::newRow("halves round up") << QStringList{"1", "7", "0", "0", "0"}
                                     << "Each part counts as its share of the total (8): Work done 13%, Hours worked 88%."
                                     << false;
    // A total of 0 has no shares to work out, so the line becomes the warning and the second value
    // of the pair turns true. Empty fields, in the next row, end the same way.
    QTest::newRow("all 0") << QStringList{"0", "0", "0", "0", "0"} << "At least one part must be above 0." << true;
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << "At least one part must be above 0." << true;
}

void TestAdminSettings::weightsLine()
{
    QFETCH(QStringList, weights);
    QFETCH(QString, line);
    QFETCH(bool, warning);
    const QPair<QString, bool> got = CompanyRules::weightsLine(weights);
    QCOMPARE(got.first, line);
    QCOMPARE(got.second, warning);
}

// ---- what a save sends ----

void TestAdminSettings::saveBody_data()
{
    QTest::addColumn<QString>("steps"); // see perform

    QTest::addColumn<QString>("expected"); // keys to check; null: not in the body
    // What an unused page sends from kRules. Shown fields go as text: 480.0 becomes "480", and
    // contact_email, which the rules lack, goes as "". Booleans and lists go even under keys the
    // page does not show. Left out are switches held as 1 or "true", weekly days held as text, the
    // unshown number, times that are not held, and fields behind a switch that is off.
    QTest::newRow("untouched page")
        << QString()
        << R"({"company_name": "Brindlewick Studio", "contact_email": "", "standard_minutes": "480",
               "window_start": "8:30:00", "late_tracking": false, "location_check": false, "unshown_flag": true,
               "unshown_list": [1, 2], "weekly_off": null, "notify_absent": null, "notify_checkin": null,
               "late_grace_minutes": null, "shift_start": null, "office_ips": null, "unshown_number": null,
               "window_end": null, "score_work_weight": "40"})";
    // Turning lateness on shows the grace field, and once shown it stays in the body even though
    // the switch is off again. shift_start was neither held nor chosen, so it stays out.
    QTest::newRow("lateness turned on and off")
        << "toggle late_tracking;toggle late_tracking"
        << R"({"late_tracking": false, "late_grace_minutes": "10", "shift_start": null})";
    // One click gives true for both, so a switch held as 1 or "true" starts in the off position;
    // only a JSON true turns it on.
    QTest::newRow("1 and true sent once turned")
        << "toggle notify_absent;toggle notify_checkin" << R"({"notify_absent": true, "notify_checkin": true})";
    // An emptied field is sent as "" rather than left out, so the service can tell a cleared value
    // from one that was not on the page.
    QTest::newRow("texts trimmed, an empty field sent empty")
        << "type company_name=  New name ;type standard_minutes=" << R"({"company_name": "New name", "standard_minutes": ""})";
    // Showing the card once is enough for its fields to be sent, with office_lat empty because
    // kRules has none. live_location_minutes stays out, since the live_location switch it depends
    // on was never turned on.
    QTest::newRow("the office card's field once shown")
        << "toggle location_check;toggle location_check"
        << R"({"location_check": false, "office_ips": "203.0.113.7", "office_lat": "", "live_location_minutes": null})";
}

void TestAdminSettings::saveBody()
{
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    AdminSettingsScreen *screen = open(reply(kRules));
    perform(screen, steps);
    // A failed step ends perform alone; without this check the row would go on with a page in the
    // wrong state.
    if (QTest::currentTestFailed())
        return;
    const JsonValue body = screen->saveBody();
    const JsonValue wanted = json(expected.toUtf8().constData());
    for (const auto &[key, value] : wanted.items()) {
        // Null in the table stands for "must be absent", so an expected null can never be mistaken
        // for a null that was sent.
        if (value.is_null())
            QVERIFY2(!body.contains(key), key.c_str());
        else
            QVERIFY2(body.contains(key) && body.at(key) == value, (key + " in " + body.dump()).c_str());
    }
    // Every value the fields send is text.
    for (const QString &key : screen->shownKeys())
        QVERIFY2(body.at(key.toStdString()).is_string(), qPrintable(key));

    m_env->server.on("PUT", "/admin/settings", TestReply::ok({{"settings", json(kRules)}}));
    // Drops the first GET from the record, so that waiting for one request means waiting for the
    // PUT and last() is that PUT.
    m_env->server.clearRequests();
    screen->saveButton()->click();
    QVERIFY(m_env->server.waitForRequests(1));
    // Compares the whole body and not just the listed keys, which ties saveBody(), used by the
    // checks above, to what the button really sends.
    QCOMPARE(parsed(m_env->server.requests().last().body), body);
}

// Edits made while the save's reply is held went out with none of it: they stay on the page
// and keep it unsaved, and the reply's rules do not overwrite them.
void TestAdminSettings::editsDuringSaveStay_data()
{
    QTest::addColumn<QString>("steps"); // as in saveBody, made while the reply is held
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("expected"); // keys of the next save's body
    // notify_checkin is in the saved rules by now, because the test turns it on before it saves.
    QTest::newRow("nothing") << QString() << false << R"({"notify_checkin": true, "notify_absent": true})";
    QTest::newRow("a switch") << "toggle notify_absent" << true << R"({"notify_checkin": true, "notify_absent": false})";
    // The edit is measured against the rules just saved, not those first loaded. notify_checkin
    // was loaded as false and saved as true, so turning it off again counts as a change.
    QTest::newRow("the saved switch back") << "toggle notify_checkin" << true << R"({"notify_checkin": false})";
    // Two clicks bring the switch back to the value that was sent, so nothing is left to save.
    QTest::newRow("a switch and back") << "toggle notify_absent;toggle notify_absent" << false << R"({"notify_absent": true})";
    QTest::newRow("a text") << "type company_name=Later" << true << R"({"company_name": "Later", "notify_checkin": true})";
    QTest::newRow("a day off") << "day 6" << true << R"({"weekly_off": [0, 6]})";
    // The field was hidden when the save went out, so its 15 was not in that body. It appears
    // through an edit made during the wait and must be in the next one.
    QTest::newRow("a hidden field shown") << "toggle checkout_reminder_on" << true
                                          << R"({"checkout_reminder_on": true, "checkout_reminder_minutes": "15"})";
}

void TestAdminSettings::editsDuringSaveStay()
{
    QFETCH(QString, steps);
    QFETCH(bool, dirty);
    QFETCH(QString, expected);
    AdminSettingsScreen *screen = open(reply(kDemoRules));
    // Makes the page unsaved, so there is something to send.
    screen->toggle(QStringLiteral("notify_checkin"))->click();
    QList<std::shared_ptr<HttpResponder>> held;
    JsonValue sent;
    // Keeps the body and the responder without answering, which holds the save open until
    // respond() is called further down.
    m_env->server.onRaw("PUT", "/admin/settings", [&](const HttpRequest &request, std::shared_ptr<HttpResponder> r) {
        sent = parsed(request.body);
        held << r;
    });
    screen->saveButton()->click();
    // The edits start only after the PUT has arrived, so its body cannot contain any of them.
    QTRY_COMPARE(held.size(), 1);
    perform(screen, steps);
    if (QTest::currentTestFailed())
        return;
    // The service answers with what it was sent (its own form of a time and number).
    JsonValue saved = json(kDemoRules);
    // Lays the sent values over the rules, so numbers come back as text, such as "480" for 480.
    // That difference in form alone must not make the page look unsaved.
    for (const auto &[key, value] : sent.items())
        saved[key] = value;
    held.at(0)->respond(200, TestReply::ok({{"settings", saved}}).body);
    QTRY_COMPARE(message(), QStringLiteral("Settings saved"));
    // The button is busy while the save runs, so dirty and bar are read once the save has finished
    // completely.
    QTRY_VERIFY(!screen->saveButton()->isBusy());
    QCOMPARE(screen->isDirty(), dirty);
    QCOMPARE(screen->bottomBar()->isVisible(), dirty);
    const JsonValue body = screen->saveBody();
    const JsonValue wanted = json(expected.toUtf8().constData());
    for (const auto &[key, value] : wanted.items())
        QVERIFY2(body.contains(key) && body.at(key) == value, (key + " in " + body.dump()).c_str());
    // Checks that the switches on screen agree with what would be sent, so the reply cannot have
    // moved one without the other. It needs a switch for each boolean in the body, which
    // kDemoRules provides and kRules, with its unshown_flag, does not.
    for (const auto &[key, value] : body.items())
        if (value.is_boolean())
            QCOMPARE(screen->toggle(QString::fromStdString(key))->isOn(), value.get<bool>());
}

void TestAdminSettings::chosenTimeIsSent()
{
    AdminSettingsScreen *screen = open(reply(kRules));
    // kRules has no window_end, so the button shows the 09:00 default, although saveBody does not
    // send that default until a time is chosen.
    QCOMPARE(screen->timeButton(QStringLiteral("window_end"))->text(), Pickers::clockText(QTime(9, 0)));
    screen->timeButton(QStringLiteral("window_end"))->click();
    QTimeEdit *edit = nullptr;
    // The lookup is inside the condition so that it is repeated at each poll; the time editor may
    // not exist yet right after the click.
    QTRY_VERIFY((edit = m_env->nav->window()->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time"))) && edit->isVisible());
    QCOMPARE(edit->time(), QTime(9, 0));
    edit->setTime(QTime(7, 5));
    m_env->nav->window()->findChild<QPushButton *>(QStringLiteral("qv_picker_ok"))->click();
    QTRY_VERIFY(screen->isDirty());
    QCOMPARE(screen->timeButton(QStringLiteral("window_end"))->text(), Pickers::clockText(QTime(7, 5)));
    const JsonValue body = screen->saveBody();
    // A chosen time goes out as two digits for hour and minute, 07:05. The default passed to
    // value() turns a missing key into a failed comparison instead of an exception.
    QCOMPARE(body.value("window_end", JsonValue()), JsonValue("07:05"));
    // The time nobody touched keeps the service's own form, seconds included.
    QCOMPARE(body.value("window_start", JsonValue()), JsonValue("8:30:00"));
}

void TestAdminSettings::weeklyOff_data()
{
    QTest::addColumn<QString>("held");      // JSON of weekly_off
    QTest::addColumn<QStringList>("chips"); // selected, in the chips' order
    QTest::addColumn<QString>("untouched"); // the body's weekly_off; null: not sent
    QTest::addColumn<QString>("afterMon");
    // A newly chosen day is added at the end and the list is not sorted, so Monday gives [0, 6,
    // 1].
    QTest::newRow("list") << "[0, 6]" << QStringList{"Sat", "Sun"} << "[0, 6]" << "[0, 6, 1]";
    // Days held as text still select their chips, but nothing is sent for them until a chip is
    // clicked; from then on they go out as a list.
    QTest::newRow("text") << R"("0, 6")" << QStringList{"Sat", "Sun"} << "null" << "[0, 6, 1]";
    // Entries without a chip survive an untouched save. After a click the list is rebuilt from its
    // numbers: 9 stays although no chip stands for it, and "x" is gone.
    QTest::newRow("no chip and not a number") << R"([0, 9, "x"])" << QStringList{"Sun"} << R"([0, 9, "x"])" << "[0, 9, 1]";
    // Clearing a day takes out its first entry only, so with 1 held twice [1, 3, 1] becomes [3,
    // 1].
    QTest::newRow("Mon cleared, first only") << "[1, 3, 1]" << QStringList{"Mon", "Wed"} << "[1, 3, 1]" << "[3, 1]";
    // A single number is neither a list nor text, so it selects no chip and is not sent, and the
    // first click starts a new list.
    QTest::newRow("a number") << "6" << QStringList{} << "null" << "[1]";
}

void TestAdminSettings::weeklyOff()
{
    QFETCH(QString, held);
    QFETCH(QStringList, chips);
    QFETCH(QString, untouched);
    QFETCH(QString, afterMon);
    JsonValue answer = reply(kRules);
    answer["settings"]["weekly_off"] = parsed(held.toUtf8());
    AdminSettingsScreen *screen = open(answer);
    QStringList selected;
    // Day 0 is Sunday and its chip comes last, so the loop follows the chips' order and the
    // expected names read Sat, Sun.
    for (int day : {1, 2, 3, 4, 5, 6, 0})
        if (screen->dayChip(day)->isChecked())
            selected << screen->dayChip(day)->text();
    QCOMPARE(selected, chips);
    // A missing key comes back as a null value, which is how "null" in the table stands for "not
    // sent".
    QCOMPARE(screen->saveBody().value("weekly_off", JsonValue()), parsed(untouched.toUtf8()));
    screen->dayChip(1)->click();
    QVERIFY(screen->isDirty());
    QCOMPARE(screen->saveBody().value("weekly_off", JsonValue()), parsed(afterMon.toUtf8()));
}

void TestAdminSettings::fieldsFollowTheirSwitches()
{
    AdminSettingsScreen *screen = open(reply(kDemoRules));
    QWidget *every = screen->control(QStringLiteral("live_location_minutes"));
    QVERIFY(every->isVisible());
    QVERIFY(screen->card(QStringLiteral("Computers at the office"))->isVisible());
    QVERIFY(screen->card(QStringLiteral("Push notifications"))->isVisible());
    screen->toggle(QStringLiteral("live_location"))->click();
    QVERIFY(!every->isVisible());
    // This one switch governs both the card for office computers and the position fields, so both
    // have to go.
    screen->toggle(QStringLiteral("location_check"))->click();
    QVERIFY(!screen->card(QStringLiteral("Computers at the office"))->isVisible());
    QVERIFY(!screen->control(QStringLiteral("office_lat"))->isVisible());
    QVERIFY(screen->bottomBar()->isVisible());

    // A minutes field's label and note, redone at every keystroke.
    FormField *grace = screen->field(QStringLiteral("late_grace_minutes"));
    QCOMPARE(grace->label()->text(), QStringLiteral("Grace period (minutes)"));
    // Joins the visible labels other than the field's own, so an extra or leftover note would show
    // up in the comparison too.
    const auto note = [grace] {
        QStringList texts;
        for (QLabel *l : grace->findChildren<QLabel *>())
            if (l != grace->label() && l->isVisible())
                texts << l->text();
        return texts.join(QLatin1Char('|'));
    };
    QCOMPARE(note(), QStringLiteral("= 10m. Late only after this time plus the grace period. Check-in still works later."));
    // Typing replaces the selection, so the field goes from "10" through "9" to "90", and the note
    // must follow to 1h 30m.
    grace->edit()->selectAll();
    QTest::keyClicks(grace->edit(), QStringLiteral("90"));
    QCOMPARE(note(), QStringLiteral("= 1h 30m. Late only after this time plus the grace period. Check-in still works later."));

    // The weights line follows the fields and turns to the warning.
    QVERIFY(screen->weightsLabel()->text().startsWith(QStringLiteral("Each part counts as its share of the total (100)")));
    // The total stays above 0 until the last of the five fields is changed, so the warning checked
    // below can come only from the final keystroke.
    for (const char *key : {"score_work_weight", "score_hours_weight", "score_attendance_weight", "score_extra_weight",
                            "score_punctuality_weight"}) {
        QLineEdit *edit = screen->field(QString::fromLatin1(key))->edit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0"));
    }
    QCOMPARE(screen->weightsLabel()->text(), QStringLiteral("At least one part must be above 0."));
    QCOMPARE(screen->weightsLabel()->property("textColor").toString(), QStringLiteral("bad"));
}

// ---- office networks ----

void TestAdminSettings::networkTexts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("choices");
    // Without a label the title uses the last three groups of the address in capitals. A network
    // still learning offers the two decisions but not "Learn from phones again", as it is doing
    // that already.
    QTest::newRow("learning, no label")
        << R"({"mac": "aa:bb:cc:dd:ee:ff", "status": "learning", "confirmed": 1, "people": 3, "names": ["A", "B", "C"]})"
        << "Router DD:EE:FF" << "Learning: 1 of 2 phones confirmed · 3 people · A, B, C"
        << QStringList{"This is the office", "Not the office"};
    // `learned` separates an office found through phones from one an admin decided, which the next
    // row shows as plain "Office". The choices leave out the state the network already has.
    QTest::newRow("office from phones, this computer")
        << R"({"mac": "0c:80:63:1a:2b:3c", "label": "Head office", "this_computer": true, "status": "office",
               "learned": true, "confirmed": 2, "people": 1, "names": ["Asha Rao"]})"
        << "Head office (this computer)" << "Office, learned from phones · 1 person · Asha Rao"
        << QStringList{"Not the office", "Learn from phones again"};
    // Names that are not a list are skipped together with their separator, and a null label counts
    // as no label.
    QTest::newRow("decided office, names not a list")
        << R"({"mac": "0c:80:63:1a:2b:3c", "label": null, "status": "office", "learned": false, "people": 2, "names": "x"})"
        << "Router 1A:2B:3C" << "Office · 2 people" << QStringList{"Not the office", "Learn from phones again"};
    // An address with fewer than three groups is used whole, and 0 takes the plural "people".
    QTest::newRow("not the office, nobody")
        << R"({"mac": "ab:cd", "status": "not_office", "people": 0, "names": []})"
        << "Router AB:CD" << "Not the office · 0 people" << QStringList{"This is the office", "Learn from phones again"};
}

void TestAdminSettings::networkTexts()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, line);
    QFETCH(QStringList, choices);
    const JsonValue network = parsed(item.toUtf8());
    QCOMPARE(CompanyRules::networkTitle(network), title);
    QCOMPARE(CompanyRules::networkLine(network), line);
    QStringList labels;
    for (const auto &choice : CompanyRules::networkChoices(network))
        labels << choice.first;
    QCOMPARE(labels, choices);
}

void TestAdminSettings::networkDecision()
{
    AdminSettingsScreen *screen = open(reply(kDemoRules, kNetworks));
    QList<MenuRow *> rows = screen->networkRows()->findChildren<MenuRow *>(QStringLiteral("qv_settings_network"));
    // The entry that is only text gets no row, so kNetworks gives two rows in the order they were
    // sent.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1)->titleLabel()->text(), QStringLiteral("Router 77:10:02"));
    auto *change = rows.at(1)->findChild<QPushButton *>(QStringLiteral("qv_settings_network_change"));
    QCOMPARE(change->toolTip(), QStringLiteral("Change"));
    auto *menu = change->findChild<QMenu *>();
    QCOMPARE(menu->actions().size(), 2);

    // The service answers a decision with the whole list, so the text entry comes back as well and
    // has to be dropped a second time.
    JsonValue decided = json(kNetworks);
    decided[1]["status"] = "office";
    m_env->server.on("PUT", "/admin/office-networks", TestReply::ok({{"items", decided}}));
    m_env->server.clearRequests();
    // The network is still learning, so its first choice is "This is the office"; for a network
    // that already is the office, as in row 0 below, the first choice is "Not the office".
    menu->actions().at(0)->trigger();
    QVERIFY(m_env->server.waitForRequests(1));
    const HttpRequest &sent = m_env->server.requests().last();
    QCOMPARE(sent.method, QByteArray("PUT"));
    // The null label travels along unchanged, so a decision does not replace it with the "Router"
    // title shown on the row.
    QCOMPARE(parsed(sent.body), json(R"({"mac": "f4:ec:38:77:10:02", "status": "office", "label": null})"));
    QTRY_COMPARE(message(), QStringLiteral("Computers on this network now count as at the office"));
    QTRY_COMPARE(screen->networks().at(1).value("status", std::string()), std::string("office"));
    // Looked up again after the reply, since the earlier pointers would be good only if the page
    // kept its row widgets.
    rows = screen->networkRows()->findChildren<MenuRow *>(QStringLiteral("qv_settings_network"));
    QTRY_COMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1)->subtitleLabel()->text(), QStringLiteral("Office · 3 people · A, B, C"));
    // A network decision is sent at once by itself, so it must not bring up the bar for saving the
    // rules.
    QVERIFY(!screen->isDirty());
    const JsonValue before = screen->networks();
    QCOMPARE(before.size(), std::size_t(2)); // what is not a record is dropped

    // A refused decision leaves the list as it was.
    m_env->server.on("PUT", "/admin/office-networks", TestReply::fail(422, "invalid_input", "Choose one router."));
    rows.at(0)->findChild<QPushButton *>(QStringLiteral("qv_settings_network_change"))->findChild<QMenu *>()->actions().at(0)->trigger();
    QTRY_COMPARE(message(), QStringLiteral("error: Choose one router."));
    QCOMPARE(screen->networks(), before);
}

// ---- states ----

void TestAdminSettings::firstLoadFailure()
{
    // Sets up the page by hand because open() registers a successful answer.
    m_env->server.on("GET", "/admin/settings", TestReply::fail(500, "server_error", "Something went wrong on the server."));
    auto *screen = new AdminSettingsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->show();
    ErrorRetry *failure = nullptr;
    QTRY_VERIFY((failure = screen->findChild<ErrorRetry *>(QStringLiteral("qv_settings_failure"))) && failure->isVisible());
    QCOMPARE(failure->message(), QStringLiteral("Something went wrong on the server."));
    QVERIFY(!screen->settings());

    // Registering the same address again replaces the failing answer, so the retry below gets the
    // rules.
    m_env->server.on("GET", "/admin/settings", TestReply::ok(reply(kDemoRules)));
    failure->retryButton()->click();
    QTRY_VERIFY(screen->settings().has_value());
    QVERIFY(!screen->error());
    QVERIFY(screen->field(QStringLiteral("company_name"))->isVisible());
    QCOMPARE(screen->field(QStringLiteral("company_name"))->text(), QStringLiteral("Brindlewick Studio"));
}

void TestAdminSettings::saveFailureStaysDirty()
{
    AdminSettingsScreen *screen = open(reply(kDemoRules));
    QVERIFY(!screen->bottomBar()->isVisible());
    screen->toggle(QStringLiteral("notify_checkin"))->click();
    QVERIFY(screen->isDirty() && screen->bottomBar()->isVisible());
    m_env->server.on("PUT", "/admin/settings", TestReply::fail(422, "invalid_input", "Expected day must be a whole number."));
    screen->saveButton()->click();
    QTRY_COMPARE(message(), QStringLiteral("error: Expected day must be a whole number."));
    // The message can appear while the save is still finishing, so the state is read only after
    // the button is free.
    QTRY_VERIFY(!screen->saveButton()->isBusy());
    QVERIFY(screen->isDirty() && screen->bottomBar()->isVisible());
    QVERIFY(screen->toggle(QStringLiteral("notify_checkin"))->isOn());

    // Saved: the service's rules are held, the typed texts stay.
    JsonValue saved = json(kDemoRules);
    saved["notify_checkin"] = true;
    // The service returns a different name than the one on the page, which separates the held
    // rules, taken from the reply, from the field, which keeps its text.
    saved["company_name"] = "From the service";
    m_env->server.on("PUT", "/admin/settings", TestReply::ok({{"settings", saved}}));
    screen->saveButton()->click();
    QTRY_VERIFY(!screen->isDirty());
    QCOMPARE(message(), QStringLiteral("Settings saved"));
    QVERIFY(!screen->bottomBar()->isVisible());
    QCOMPARE(*screen->settings(), saved);
    QCOMPARE(screen->field(QStringLiteral("company_name"))->text(), QStringLiteral("Brindlewick Studio"));
}

void TestAdminSettings::undoReloads()
{
    AdminSettingsScreen *screen = open(reply(kRules));
    FormField *name = screen->field(QStringLiteral("company_name"));
    // Nothing is selected first, so the keys are added to the name that is there.
    QTest::keyClicks(name->edit(), QStringLiteral(" and Co"));
    screen->toggle(QStringLiteral("late_tracking"))->click();
    QVERIFY(screen->shownKeys().contains(QStringLiteral("late_grace_minutes")));
    QVERIFY(screen->bottomBar()->isVisible());
    // Undo gets rules that differ from the first load, so the checks below can tell a fresh load
    // from a return to the old copy: late_tracking was false at first and is true here.
    m_env->server.on("GET", "/admin/settings", TestReply::ok(reply(kDemoRules)));
    screen->undoButton()->click();
    QTRY_VERIFY(!screen->isDirty());
    // `name` was taken before the reload and is still used, so this also requires Undo to refill
    // the fields rather than replace them.
    QCOMPARE(name->text(), QStringLiteral("Brindlewick Studio"));
    QCOMPARE(screen->field(QStringLiteral("standard_minutes"))->text(), QStringLiteral("480"));
    QVERIFY(!screen->bottomBar()->isVisible());
    QVERIFY(screen->toggle(QStringLiteral("late_tracking"))->isOn());
    // Shown again counts from the new load; the fields hidden in it are not sent.
    JsonValue off = json(kDemoRules);
    off["location_check"] = false;
    // This answer has neither networks nor push state, so a reload must also be able to hide the
    // push card.
    m_env->server.on("GET", "/admin/settings", TestReply::ok({{"settings", off}}));
    screen->undoButton()->click();
    QTRY_VERIFY(!screen->toggle(QStringLiteral("location_check"))->isOn());
    // office_lat was visible in the load before. Had the record of shown fields outlived the
    // reload, its value would still be sent.
    QVERIFY(!screen->saveBody().contains("office_lat"));
    QVERIFY(!screen->card(QStringLiteral("Push notifications"))->isVisible());
}

void TestAdminSettings::failedUndoKeepsEdits()
{
    AdminSettingsScreen *screen = open(reply(kDemoRules));
    FormField *name = screen->field(QStringLiteral("company_name"));
    QTest::keyClicks(name->edit(), QStringLiteral(" and Co"));
    m_env->server.on("GET", "/admin/settings", TestReply::fail(503, "unavailable", "The service is busy."));
    screen->undoButton()->click();
    QTRY_COMPARE(message(), QStringLiteral("error: The service is busy."));
    // The typed text must survive a failed reload, so the fields may be refilled only after the
    // new rules have arrived.
    QCOMPARE(name->text(), QStringLiteral("Brindlewick Studio and Co"));
    QVERIFY(screen->isDirty() && screen->bottomBar()->isVisible());
    QVERIFY(name->isVisible());
}

void TestAdminSettings::saveWithoutRulesKeepsThem()
{
    AdminSettingsScreen *screen = open(reply(kDemoRules));
    screen->toggle(QStringLiteral("notify_checkin"))->click();
    // A copy, so that it still holds the earlier state when it is compared after the save.
    const JsonValue held = *screen->settings();
    // The save succeeds but its answer has no "settings". The page must count as saved and keep
    // the rules it holds, instead of emptying its switches and times.
    m_env->server.on("PUT", "/admin/settings", TestReply::ok(JsonValue::object()));
    screen->saveButton()->click();
    QTRY_VERIFY(!screen->isDirty());
    QCOMPARE(message(), QStringLiteral("Settings saved"));
    QCOMPARE(*screen->settings(), held);
    QVERIFY(screen->toggle(QStringLiteral("notify_checkin"))->isOn());
    QVERIFY(screen->toggle(QStringLiteral("require_early_reason"))->isOn());
    QCOMPARE(screen->timeButton(QStringLiteral("window_start"))->text(), Pickers::clockText(QTime(8, 0)));
}

// ---- pictures ----

void TestAdminSettings::renders_data()
{
    QV_PICTURES_ONLY();
    // These rows have to supply the `size` and `dark` columns that renders() fetches.
    Renders::addSizeRows();
}

void TestAdminSettings::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is set before the page is built, so the widgets are created in the colours of the
    // row.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    AdminSettingsScreen *screen = open(reply(kDemoRules, kNetworks), size, true);
    FormField *name = screen->field(QStringLiteral("company_name"));
    QTest::keyClicks(name->edit(), QStringLiteral(" Ltd")); // the bottom bar shows
    // Lets pending layout and paint work run, so the bar that has just appeared is in place when
    // the picture is taken.
    QCoreApplication::processEvents();
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("admin-settings"), size, dark));
    // Further down: the office and desktop cards.
    auto *list = screen->findChild<PageList *>(QStringLiteral("qv_settings_list"));
    list->ensureWidgetVisible(screen->card(QStringLiteral("Computers at the office")), 0, 0);
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("admin-settings-networks"), size, dark));
    list->ensureWidgetVisible(screen->card(QStringLiteral("Push notifications")), 0, 0);
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("admin-settings-score"), size, dark));
}

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_MAIN(TestAdminSettings)
#include "test_admin_settings.moc"
