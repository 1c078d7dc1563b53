// The administrators' live board against the test server: the chips and what they filter, a
// person card for each kind of day, the check-in and check-out forms and what they send, the
// reload that keeps running offstage, overlapping reloads, and pictures of the demo company.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/admin/admin_attendance_forms.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/live_screen.h"
#include "support/drain.h"
#include "support/demo_standin.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/form_field.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 11:30 on Tuesday 15 December 2026 in India.
const QDateTime kNow(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);

// Any malformed literal is a mistake in the test itself, so the callers pass complete JSON text
// and look no further at the result.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// A board with the given people and a summary that says what the chips must show.
JsonValue board(const QString &people, bool liveLocation = false, const char *standard = "480")
{
    // These counts stay the same whatever people are passed, so they need not agree with the
    // cards. A chip that counted cards instead of reading the summary would show a different
    // number.
    JsonValue data = json(R"({"date":"2026-12-15","summary":{"total":9,"working":2,"on_break":1,"at_office":4,"away":1,
        "extra":1,"done":2,"not_in":3,"absent":1,"leave":1,"content":37}})");
    data["live_location"] = liveLocation;
    // A null standard leaves the key out of the reply altogether. Other text is read as JSON, so
    // 480 arrives as a number and a quoted "480.9" arrives as a string.
    if (standard)
        data["standard_minutes"] = parsed(standard);
    // The caller passes the whole JSON array, brackets included.
    data["people"] = parsed(people.toUtf8());
    return data;
}

// The card's texts in reading order: name, role line, status, figures as "label value",
// pills, summary and the button in brackets.
QString cardText(const QWidget *card)
{
    QStringList parts;
    // These three lookups are used without a null check, so a card must have all three children. A
    // person without a role still needs the role label; its empty text is dropped at the end.
    parts << card->findChild<TextLabel *>(QStringLiteral("qv_live_name"))->text()
          << card->findChild<TextLabel *>(QStringLiteral("qv_live_role"))->text()
          << card->findChild<Pill *>(QStringLiteral("qv_live_status"))->spec().label;
    // findChildren lists children in the order they were added to their parent, so the figures
    // come out as the card built them.
    for (const QWidget *stat : card->findChildren<QWidget *>(QStringLiteral("qv_live_stat")))
        parts << stat->findChild<TextLabel *>(QStringLiteral("qv_live_stat_label"))->text() + QLatin1Char(' ')
                + stat->findChild<TextLabel *>(QStringLiteral("qv_live_stat_value"))->text();
    // The search is limited to the pills' own container, because the status is a Pill as well and
    // would otherwise appear a second time in parentheses.
    if (const QWidget *pills = card->findChild<QWidget *>(QStringLiteral("qv_live_pills")))
        for (const Pill *pill : pills->findChildren<Pill *>())
            parts << QLatin1Char('(') + pill->spec().label + QLatin1Char(')');
    if (const auto *summary = card->findChild<TextLabel *>(QStringLiteral("qv_live_summary")))
        parts << summary->text();
    // Square brackets set the button apart from the pills in parentheses, so an expected text also
    // says whether there is an action at all.
    if (const auto *action = card->findChild<QPushButton *>(QStringLiteral("qv_live_action")))
        parts << QLatin1Char('[') + action->text() + QLatin1Char(']');
    // Only truly empty texts go. A summary of three blanks stays, and shows in the joined text as
    // five blanks between two bars.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test runs each private slot as a test, once for every row its _data slot adds, with init()
// before and cleanup() after each row. Tests therefore share nothing but the helpers below, and
// m_env holds the server, the navigator and the request counts of one row only.
class TestLive : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chips_data();
    void chips();
    void filterSurvivesReloadWithoutItsChip();
    void filterThenReload_data();
    void filterThenReload();
    void card_data();
    void card();
    void pastStandardHours_data();
    void pastStandardHours();
    void tapOpensThePerson();

    void bodies_data();
    void bodies();
    void checkOutPath_data();
    void checkOutPath();
    void refusedFormStaysOpen();
    void pickerStartsAtNowInIndia();

    void tickRunsOffstage();
    void newerReloadWins_data();
    void newerReloadWins();
    void laterFailureKeepsTheBoard_data();
    void laterFailureKeepsTheBoard();

    void renders_data();
    void renders();

private:
    LiveScreen *openScreen(const JsonValue &reply, QSize size = {1280, 820});
    QList<QWidget *> cards(LiveScreen *screen) const;
    // The names on every card of the board, in order, each card made.
    QStringList allNames(LiveScreen *screen) const;
    // The chip texts in order, with a star after the selected one; no star means that no chip is
    // selected.
    QStringList chipLabels(LiveScreen *screen) const;
    FilterRowBase *chipRow(LiveScreen *screen) const;
    Overlay *overlay() const;
    // Looks only inside the open sheet, by type and object name together. It gives null while no
    // sheet is open, so it can be polled, but any direct use must come after such a wait.
    template <class W> W *inOverlay(const char *name) const
    {
        Overlay *o = overlay();
        return o ? o->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    // The message host is used without a null check, so it must exist below the navigator when
    // this is called.
    QString message() const { return MessageHost::find(m_env->nav)->text(); }

    // Made in init() and destroyed in cleanup(); pointers taken from it are of no use after the
    // row ends.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestLive::init()
{
    // The clock is fixed, so texts and the picker's start do not depend on when the test runs.
    // Messages get a full minute, longer than the polling waits, so one raised earlier can still
    // be read.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestLive::cleanup()
{
    // Qt Test calls this after a failed row too, so the next row starts without this one's server
    // and widgets.
    m_env.reset();
}

// Signs in and registers the reply before the screen exists, so the first request already finds
// its answer. It returns while that first load may still be running: callers must poll for cards
// or chips before reading the board.
LiveScreen *TestLive::openScreen(const JsonValue &reply, QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    // A test changes what the next reload gets by registering another reply for the same method
    // and path.
    m_env->server.on("GET", "/admin/live", TestReply::ok(reply));
    auto *screen = new LiveScreen(*m_env->ctx);
    m_env->nav->push(screen);
    // Sized before it is shown, so the first layout already has the width and height the test asks
    // for.
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// The cards that exist and are not hidden. Before the first data there is no content and the list
// is empty, which lets callers poll on its size. Cards far below the view may not have been made
// yet; allNames() covers those.
QList<QWidget *> TestLive::cards(LiveScreen *screen) const
{
    QList<QWidget *> out;
    QWidget *content = screen->loader()->content();
    if (!content)
        return out;
    // isVisibleTo() asks whether something between the card and the content is hidden, not whether
    // the window is on screen. Hidden cards that are still in the widget tree are left out.
    for (AppCard *card : content->findChildren<AppCard *>(QStringLiteral("qv_live_card")))
        if (card->isVisibleTo(content))
            out << card;
    return out;
}

QStringList TestLive::allNames(LiveScreen *screen) const
{
    // Neither the content nor the grid is checked for null, so call this only once the board shows
    // people.
    auto *grid = screen->loader()->content()->findChild<LazyCardGrid *>(QStringLiteral("qv_live_cards"));
    // The grid makes cards as they are needed; without this call the cards below the view could
    // not be read by index.
    grid->makeAll();
    QStringList names;
    for (int i = 0; i < grid->count(); ++i)
        names << grid->card(i)->findChild<TextLabel *>(QStringLiteral("qv_live_name"))->text();
    return names;
}

// Null until content has arrived, and null again if no row is visible, so tests poll on it before
// clicking a chip. A hidden row with the same name is passed over.
FilterRowBase *TestLive::chipRow(LiveScreen *screen) const
{
    QWidget *content = screen->loader()->content();
    if (!content)
        return nullptr;
    for (FilterRowBase *row : content->findChildren<FilterRowBase *>(QStringLiteral("qv_live_chips")))
        if (row->isVisibleTo(content))
            return row;
    return nullptr;
}

// Gives an empty list when there is no chip row, since the loop tests the row before asking for
// its count.
QStringList TestLive::chipLabels(LiveScreen *screen) const
{
    QStringList out;
    FilterRowBase *row = chipRow(screen);
    for (int i = 0; row && i < row->count(); ++i)
        out << row->chip(i)->text() + (i == row->selectedIndex() ? QStringLiteral("*") : QString());
    return out;
}

// Searches from the window, not from the navigator, and skips sheets that are closed but still in
// the tree. If several are open, the last one found wins; null means that none is open.
Overlay *TestLive::overlay() const
{
    Overlay *found = nullptr;
    for (Overlay *o : m_env->nav->window()->findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// ---- the board ----

void TestLive::chips_data()
{
    // Entry i of "shown" belongs to chip i of "labels", so the two lists need the same length and
    // order.
    QTest::addColumn<bool>("liveLocation");
    QTest::addColumn<QStringList>("labels");
    // chip index -> names of the cards it shows
    QTest::addColumn<QStringList>("shown");
    // The numbers are those of board()'s summary. Working shows 3 because people on a break count
    // as working: 2 working plus 1 on_break. All shows 9 although only eight cards are sent.
    const QStringList off{"All 9*", "Working 3", "Extra / WFH 1", "Done 2", "Not in 3", "Absent 1", "Leave 1"};
    // The two extra chips go in after Working, so Extra / WFH moves from index 2 to index 4.
    const QStringList on{"All 9*", "Working 3", "At office 4", "Out of office 1", "Extra / WFH 1", "Done 2", "Not in 3",
                         "Absent 1", "Leave 1"};
    // "P" has a state that no chip stands for, so it appears under All and nowhere else.
    QTest::newRow("no office presence") << false << off
        << QStringList{"W,B,X,D,N,A,L,P", "W,B", "X", "D", "N", "A", "L"};
    // A person can be behind several chips: "W" is under Working and At office, "B" under Working
    // and Out of office.
    QTest::newRow("office presence adds two chips") << true << on
        << QStringList{"W,B,X,D,N,A,L,P", "W,B", "W", "B", "X", "D", "N", "A", "L"};
}

// Clicks every chip in turn and reads the names left on the board. The people also carry awkward
// presence values, null for "D" and an array for "N"; neither may break the load or put them under
// an office chip.
void TestLive::chips()
{
    QFETCH(bool, liveLocation);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);
    // The counts come from the summary, not from the cards; P has an unknown state.
    LiveScreen *screen = openScreen(board(R"([
        {"user_id":1,"name":"W","state":"working","presence":{"state":"office"}},
        {"user_id":2,"name":"B","state":"on_break","presence":{"state":"away"}},
        {"user_id":3,"name":"X","state":"extra"},
        {"user_id":4,"name":"D","state":"done","presence":null},
        {"user_id":5,"name":"N","state":"not_in","presence":[1]},
        {"user_id":6,"name":"A","state":"absent"},
        {"user_id":7,"name":"L","state":"leave"},
        {"user_id":8,"name":"P","state":"elsewhere"}])", liveLocation));
    QTRY_VERIFY(chipRow(screen));
    QCOMPARE(chipLabels(screen), labels);
    // The line is made from the summary's date and its content count, not from the fixture's clock
    // or the cards.
    QCOMPARE(screen->loader()->content()->findChild<QLabel *>(QStringLiteral("qv_live_day"))->text(),
             QStringLiteral("Tuesday, 15 December \u00B7 37 pieces so far"));
    // The chip row is looked up again for each step instead of being kept, so the test holds even
    // if a click replaces the row.
    for (int i = 0; i < shown.size(); ++i) {
        chipRow(screen)->chip(i)->click();
        QStringList names;
        for (QWidget *card : cards(screen))
            names << card->findChild<TextLabel *>(QStringLiteral("qv_live_name"))->text();
        QCOMPARE(names.join(QLatin1Char(',')), shown.at(i));
        QCOMPARE(chipRow(screen)->selectedIndex(), i);
    }
    // Chips filter what was loaded; they ask for nothing.
    QCOMPARE(m_env->count("GET", "/admin/live"), 1);
}

// The filter is kept as a name, not as a chip position. When a reload removes the At office chip,
// the board must go on filtering by "office" with no chip selected, rather than slide to whichever
// chip now has index 2.
void TestLive::filterSurvivesReloadWithoutItsChip()
{
    const char *people = R"([{"user_id":1,"name":"W","state":"working","presence":{"state":"office"}},
                             {"user_id":2,"name":"N","state":"not_in"}])";
    LiveScreen *screen = openScreen(board(people, true));
    QTRY_VERIFY(chipRow(screen));
    chipRow(screen)->chip(2)->click(); // At office
    QCOMPARE(screen->filter(), QStringLiteral("office"));
    // Same people, but without live_location, so the next reply takes the two office chips away.
    m_env->server.on("GET", "/admin/live", TestReply::ok(board(people, false)));
    finish(screen->loader()->reload());
    QTRY_COMPARE(chipRow(screen)->count(), 7);
    QCOMPARE(chipRow(screen)->selectedIndex(), -1);
    // Two people were sent; only "W" has an office presence, so one card shows that the filter
    // still applies.
    QCOMPARE(cards(screen).size(), 1);
    // Not an object: an empty board with every count at 0.
    m_env->server.on("GET", "/admin/live", TestReply::ok(json("[1,2]")));
    // Back to All before the reload; with "office" still set, the star expected on the first label
    // below would be missing.
    chipRow(screen)->chip(0)->click();
    finish(screen->loader()->reload());
    QTRY_VERIFY(screen->loader()->content()->findChild<AppCard *>(QStringLiteral("qv_live_empty")));
    QCOMPARE(chipLabels(screen).join(QLatin1Char(',')),
             QStringLiteral("All 0*,Working 0,Extra / WFH 0,Done 0,Not in 0,Absent 0,Leave 0"));
    // With no summary there is no date either: a dash stands in its place and the count falls back
    // to 0.
    QCOMPARE(screen->loader()->content()->findChild<QLabel *>(QStringLiteral("qv_live_day"))->text(),
             QStringLiteral("- \u00B7 0 pieces so far"));
    QVERIFY(screen->loader()->content()->findChild<EmptyState *>()->title() == QStringLiteral("Nobody here"));
}

void TestLive::filterThenReload_data()
{
    QTest::addColumn<int>("people");
    QTest::newRow("a few, all in view") << 6;
    // With this many people the grid has cards it has not made yet, so both the filter and the
    // reload must also be right for people without a card.
    QTest::newRow("hundreds, most below the view") << 300;
}

// A chip, then a reload in which people moved on: the board shows the new reply's people of
// that chip, in order, with the chip still selected, and nothing of the old cards.
void TestLive::filterThenReload()
{
    QFETCH(int, people);
    // Person i works when i % 3 != 0 at first, and when i is even after the reload.
    const auto company = [people](bool later, QStringList *working) {
        JsonValue list = JsonValue::array();
        for (int i = 0; i < people; ++i) {
            // With six people, P1, P2, P4 and P5 work at first, and P0, P2 and P4 after the
            // reload. So P2 and P4 stay, P1 and P5 leave and P0 joins, which covers keeping,
            // removing and inserting at the front.
            const bool works = later ? i % 2 == 0 : i % 3 != 0;
            JsonValue person = JsonValue::object();
            person["user_id"] = i + 1;
            person["name"] = "P" + std::to_string(i);
            person["state"] = works ? "working" : "not_in";
            list.push_back(person);
            // The expected names are collected in reply order while the reply is built, so a board
            // that sorted or mixed people would fail.
            if (works)
                *working << QStringLiteral("P%1").arg(i);
        }
        // The summary keeps its fixed counts, which do not match these people; this test reads no
        // chip number.
        JsonValue data = board(QStringLiteral("[]"));
        data["people"] = list;
        return data;
    };
    QStringList before;
    QStringList after;
    LiveScreen *screen = openScreen(company(false, &before));
    QTRY_VERIFY(chipRow(screen));
    chipRow(screen)->chip(1)->click(); // Working
    // "before" was filled while the argument of openScreen() was being built. The comparison does
    // not poll: the filter has to take effect within the click.
    QCOMPARE(allNames(screen), before);

    // Building this reply fills "after", so it has to happen before the comparison below.
    m_env->server.on("GET", "/admin/live", TestReply::ok(company(true, &after)));
    finish(screen->loader()->reload());
    QTRY_COMPARE(allNames(screen), after);
    QCOMPARE(screen->filter(), QStringLiteral("working"));
    QCOMPARE(chipRow(screen)->selectedIndex(), 1);
    // allNames() asks the grid for its cards; this looks at the visible widgets themselves. A P1
    // card left over from the first reply would pass the former and be caught here.
    const QList<QWidget *> shown = cards(screen);
    QVERIFY(!shown.isEmpty());
    for (QWidget *card : shown)
        QVERIFY(after.contains(card->findChild<TextLabel *>(QStringLiteral("qv_live_name"))->text()));
}

// Each row pairs one person's JSON with the full text cardText() must give, so a part too many
// fails as surely as a missing one. Times are sent in UTC and shown in India's, 5:30 ahead: 04:05
// becomes 9:35 AM.
void TestLive::card_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("shown");
    // Minutes turn into hours from 60 up: 125 is 2h 5m, while 35 and 15 stay minutes. Designation
    // and department are joined by a middle dot.
    QTest::newRow("working, content, office, desktop active, late, overtime, summary")
        << R"({"user_id":2,"name":"Vikram Nair","designation":"Content Designer","department":"Marketing","state":"working",
              "desktop":{"state":"active"},
              "attendance":{"id":11,"status":"checked_in","check_in":"2026-12-15T04:05:00Z","worked_minutes":125,"break_minutes":30,
                            "late_minutes":35,"is_late":true,"overtime_minutes":15,"total_content":4,"work_location":"office",
                            "summary":"Posts for the launch","files":[]}})"
        << "Vikram Nair | Content Designer \u00B7 Marketing | Working | In 9:35 AM | So far 2h 5m | Break 30m | Content 4 | "
           "(Office) | (Active on PC) | (Late 35m) | (+15m extra) | Posts for the launch | [Check out]";
    // The "Late" pill needs a real JSON true; a 1 is not enough, even with late_minutes set. The
    // attendance id is text here and still gives a check-out button, and the missing break and
    // content figures read as zero.
    QTest::newRow("on break: presence wins over the place, no desktop pill, late only when exactly true")
        << R"({"user_id":3,"name":"Meera","department":"Design","state":"on_break","presence":{"state":"office"},
              "desktop":{"state":"break"},
              "attendance":{"id":"12","status":"checked_in","check_in":"2026-12-15T03:30:00Z","worked_minutes":60,
                            "is_late":1,"late_minutes":5,"work_location":"home"}})"
        << "Meera | Design | On break | In 9:00 AM | So far 1h | Break 0m | Content 0 | (At office) | [Check out]";
    // Without designation and department the role line falls back to the employee code. The status
    // comes from the attendance's "present", not from the state "done", and a content count sent
    // as text still reads as 7.
    QTest::newRow("closed day: its result, in-out-worked, no button")
        << R"({"user_id":4,"name":"Asha","employee_code":"BW009","state":"done",
              "attendance":{"id":13,"status":"present","check_in":"2026-12-15T03:30:00Z","check_out":"2026-12-15T12:00:00Z",
                            "worked_minutes":480,"total_content":"7"}})"
        << "Asha | BW009 | Present | In 9:00 AM | Out 5:30 PM | Worked 8h | Content 7";
    // 270 minutes make 4h 30m, and 08:00 UTC is 1:30 PM. With no role fields at all, the role line
    // is left empty.
    QTest::newRow("half day closed")
        << R"({"user_id":4,"name":"Asha","state":"done",
              "attendance":{"id":13,"status":"half_day","check_in":"2026-12-15T03:30:00Z","check_out":"2026-12-15T08:00:00Z",
                            "worked_minutes":270}})"
        << "Asha | Half day | In 9:00 AM | Out 1:30 PM | Worked 4h 30m | Content 0";
    // Unlike absent and not-yet-in people, someone on leave gets no button to check them in.
    QTest::newRow("leave without a check-in: no button")
        << R"({"user_id":5,"name":"Sana","state":"leave"})" << "Sana | On leave";
    // The record exists and has an id, but its check_in is null: that counts as not having checked
    // in, so the card shows no figures and offers the check-in.
    QTest::newRow("absent: check in for them") << R"({"user_id":5,"name":"Sana","state":"absent","attendance":{"id":9,"status":"absent","check_in":null}})"
        << "Sana | Absent | [Check in for them]";
    // A null attendance is treated like one that is left out.
    QTest::newRow("not in yet: check in for them") << R"({"user_id":5,"name":"Sana","state":"not_in","attendance":null})"
        << "Sana | Not in yet | [Check in for them]";
    // The status tells when the extra time began, 05:00 UTC being 10:30 AM. Having no attendance,
    // the person can still be checked in.
    QTest::newRow("working from home, no attendance")
        << R"({"user_id":6,"name":"Ravi","state":"extra","extra":{"kind":"wfh","started_at":"2026-12-15T05:00:00Z"}})"
        << "Ravi | WFH since 10:30 AM | [Check in for them]";
    // Another kind gives "Extra since" in place of "WFH since". The closed attendance still shows
    // its figures, and as it is closed there is neither a check-in nor a check-out button.
    QTest::newRow("extra time after a closed day")
        << R"({"user_id":6,"name":"Ravi","state":"extra","extra":{"kind":"after_hours","started_at":"2026-12-15T13:00:00Z"},
              "attendance":{"id":3,"status":"present","check_in":"2026-12-15T03:30:00Z","check_out":"2026-12-15T12:00:00Z","worked_minutes":480}})"
        << "Ravi | Extra since 6:30 PM | In 9:00 AM | Out 5:30 PM | Worked 8h | Content 0";
    // The work location is used for the pill because no presence was sent. 75 quiet minutes read
    // as 1h 15m, and a missing worked_minutes as 0m.
    QTest::newRow("home without presence; idle on the PC")
        << R"({"user_id":7,"name":"Dev","state":"working","desktop":{"state":"idle","quiet_minutes":75},
              "attendance":{"id":14,"status":"checked_in","check_in":"2026-12-15T04:30:00Z","work_location":"home"}})"
        << "Dev | Working | In 10:00 AM | So far 0m | Break 0m | Content 0 | (Home) | (Idle 1h 15m) | [Check out]";
    // In report mode the Report figure takes the place of Content. Photos come before text: with
    // both, the figure counts photos and the summary still gets its own line.
    QTest::newRow("report: one photo") << R"({"user_id":8,"name":"Rahul","state":"working","work_mode":"report",
              "attendance":{"id":15,"status":"checked_in","check_in":"2026-12-15T03:30:00Z","summary":"Shops","files":[{"url":"a"}]}})"
        << "Rahul | Working | In 9:00 AM | So far 0m | Break 0m | Report 1 photo | Shops | [Check out]";
    // Only the number of entries matters; the files here are empty objects.
    QTest::newRow("report: three photos") << R"({"user_id":8,"name":"Rahul","state":"working","work_mode":"report",
              "attendance":{"id":15,"status":"checked_in","check_in":"2026-12-15T03:30:00Z","files":[{},{},{}]}})"
        << "Rahul | Working | In 9:00 AM | So far 0m | Break 0m | Report 3 photos | [Check out]";
    // With a summary and no files, the figure says that the report was written.
    QTest::newRow("report: summary only") << R"({"user_id":8,"name":"Rahul","state":"working","work_mode":"report",
              "attendance":{"id":15,"status":"checked_in","check_in":"2026-12-15T03:30:00Z","summary":"Dealers"}})"
        << "Rahul | Working | In 9:00 AM | So far 0m | Break 0m | Report Written | Dealers | [Check out]";
    // Blanks count as nothing when the figure is chosen, yet the summary label keeps them as sent,
    // hence the wide gap in the expected text.
    QTest::newRow("report: blanks are not a report") << R"({"user_id":8,"name":"Rahul","state":"working","work_mode":"report",
              "attendance":{"id":15,"status":"checked_in","check_in":"2026-12-15T03:30:00Z","summary":"   ","files":[]}})"
        << "Rahul | Working | In 9:00 AM | So far 0m | Break 0m | Report Not yet |     | [Check out]";
    // The check-out address is built from the attendance id, so without one the card leaves the
    // button out.
    QTest::newRow("checked in without an attendance id: no check-out")
        << R"({"user_id":9,"name":"Kiran","state":"working","attendance":{"status":"checked_in","check_in":"2026-12-15T03:30:00Z"}})"
        << "Kiran | Working | In 9:00 AM | So far 0m | Break 0m | Content 0";
}

// Exactly one person is sent, so waiting for one card also waits for the load, and first() is then
// sure to be that person.
void TestLive::card()
{
    QFETCH(QString, person);
    QFETCH(QString, shown);
    LiveScreen *screen = openScreen(board(QLatin1Char('[') + person + QLatin1Char(']')));
    QTRY_COMPARE(cards(screen).size(), 1);
    QCOMPARE(cardText(cards(screen).first()), shown);
}

// The pill needs an open attendance and more minutes than the standard. The check_in "x" is no
// time at all, so these rows also show that the pill rests on worked_minutes and the status alone.
void TestLive::pastStandardHours_data()
{
    QTest::addColumn<QString>("attendance");
    QTest::addColumn<QString>("standard"); // empty: the key is missing
    QTest::addColumn<bool>("pill");
    QTest::newRow("481 of 480") << R"({"id":1,"status":"checked_in","check_in":"x","worked_minutes":481})" << "480" << true;
    // Exactly the standard is not past it; the pill starts at the first minute beyond.
    QTest::newRow("480 of 480") << R"({"id":1,"status":"checked_in","check_in":"x","worked_minutes":480})" << "480" << false;
    // 600 minutes are well over 480, but the day is closed.
    QTest::newRow("closed day") << R"({"id":1,"status":"present","check_in":"x","worked_minutes":600})" << "480" << false;
    // A missing standard acts as 0, so one minute is already past it and, in the next row, no
    // minutes are not.
    QTest::newRow("no standard, one minute") << R"({"id":1,"status":"checked_in","check_in":"x","worked_minutes":1})" << "" << true;
    QTest::newRow("no standard, no minute") << R"({"id":1,"status":"checked_in","check_in":"x","worked_minutes":0})" << "" << false;
    // The standard is a JSON string with a fraction; 481 is past it whether or not the fraction is
    // kept.
    QTest::newRow("standard as text") << R"({"id":1,"status":"checked_in","check_in":"x","worked_minutes":481})" << R"("480.9")" << true;
}

void TestLive::pastStandardHours()
{
    QFETCH(QString, attendance);
    QFETCH(QString, standard);
    QFETCH(bool, pill);
    const QString person = QStringLiteral(R"([{"user_id":1,"name":"W","state":"working","attendance":%1}])").arg(attendance);
    const QByteArray standardText = standard.toUtf8();
    LiveScreen *screen = openScreen(board(person, false, standard.isEmpty() ? nullptr : standardText.constData()));
    QTRY_COMPARE(cards(screen).size(), 1);
    // Only the pill is looked for, so the rest of the card may change without touching these rows.
    QCOMPARE(cardText(cards(screen).first()).contains(QStringLiteral("(Past standard hours)")), pill);
}

// A tap on the card itself, not on its button, opens the person's screen. It must carry the
// user_id across and leave the board alone: no sheet and no second request.
void TestLive::tapOpensThePerson()
{
    LiveScreen *screen = openScreen(board(R"([{"user_id":42,"name":"W","state":"not_in"}])"));
    QTRY_COMPARE(cards(screen).size(), 1);
    // An unchecked cast: it holds because cards() collects AppCard objects only, and relies on
    // AppCard being a QAbstractButton.
    static_cast<QAbstractButton *>(cards(screen).first())->click();
    EmployeeDetailScreen *detail = nullptr;
    // The pointer is assigned inside the polled condition, so the screen that ends the wait is the
    // one examined next.
    QTRY_VERIFY((detail = m_env->nav->findChild<EmployeeDetailScreen *>()) != nullptr);
    QCOMPARE(detail->userId(), 42);
    QCOMPARE(m_env->count("GET", "/admin/live"), 1);
    QVERIFY(!overlay());
}

// ---- the forms ----

void TestLive::bodies_data()
{
    QTest::addColumn<bool>("checkOut");
    QTest::addColumn<QTime>("time"); // invalid: none chosen
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("success");
    // No time chosen is sent as an explicit null, not left out. The check-in names the person in
    // its body; the check-out instead carries the attendance id, 31, in its path.
    QTest::newRow("check in now") << false << QTime() << "" << "/admin/attendance/check-in"
                                  << R"({"user_id":5,"time":null})" << "Checked in. Sana Iqbal has been notified.";
    // The time is sent as 24-hour text with leading zeros, so 9:05 becomes "09:05".
    QTest::newRow("check in at 9:05") << false << QTime(9, 5) << "" << "/admin/attendance/check-in"
                                      << R"({"user_id":5,"time":"09:05"})" << "Checked in. Sana Iqbal has been notified.";
    // A note of blanks is trimmed to an empty reason, and the key is still sent.
    QTest::newRow("check out now, blank note") << true << QTime() << "   " << "/admin/attendance/31/check-out"
                                               << R"({"time":null,"reason":""})" << "Checked out. The employee has been notified.";
    QTest::newRow("check out at 17:20 with a note") << true << QTime(17, 20) << " Forgot to check out " << "/admin/attendance/31/check-out"
                                                    << R"({"time":"17:20","reason":"Forgot to check out"})"
                                                    << "Checked out. The employee has been notified.";
}

// Goes through a whole form as an administrator would: open it from the card, choose a time if the
// row has one, write the note, submit. It then checks the message, the one request that was sent
// and the reload that follows.
void TestLive::bodies()
{
    QFETCH(bool, checkOut);
    QFETCH(QTime, time);
    QFETCH(QString, note);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, success);
    // The person's state decides which form the card's button opens. The check-in at 03:35 UTC is
    // the 9:05 AM in the check-out form's introduction.
    const char *person = checkOut
        ? R"([{"user_id":5,"name":"Sana Iqbal","state":"working","attendance":{"id":31,"status":"checked_in","check_in":"2026-12-15T03:35:00Z"}}])"
        : R"([{"user_id":5,"name":"Sana Iqbal","state":"not_in"}])";
    LiveScreen *screen = openScreen(board(person));
    m_env->server.on("POST", path.toUtf8(), TestReply::ok());
    QTRY_COMPARE(cards(screen).size(), 1);
    cards(screen).first()->findChild<QPushButton *>(QStringLiteral("qv_live_action"))->click();
    QTRY_VERIFY(inOverlay<QWidget>(checkOut ? "qv_admin_check_out_form" : "qv_admin_check_in_form"));
    auto *field = inOverlay<PickerField>("qv_admin_time");
    // "Right now" is what the field shows while no time is chosen, and it goes out as null.
    QCOMPARE(field->value(), QStringLiteral("Right now"));
    QCOMPARE(field->label()->text(), checkOut ? QStringLiteral("Actual check-out time") : QStringLiteral("Arrived at"));
    QCOMPARE(inOverlay<QLabel>("qv_admin_intro")->text(),
             checkOut ? QStringLiteral("Checked in at 9:05 AM. If they forgot and left earlier, enter when they actually left so their hours are right.")
                      : QStringLiteral("Use this when someone is at work but could not check in, for example a flat phone. Late is worked out from the time you enter."));
    if (time.isValid()) {
        // The picker is searched for from the window, since it is not part of the form's own sheet
        // contents.
        QTest::mouseClick(field->box(), Qt::LeftButton);
        QTRY_VERIFY(m_env->nav->window()->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time")));
        m_env->nav->window()->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time"))->setTime(time);
        m_env->nav->window()->findChild<QPushButton *>(QStringLiteral("qv_picker_ok"))->click();
        QTRY_COMPARE(field->value(), Pickers::clockText(time));
    }
    if (checkOut) {
        auto *noteField = inOverlay<FormField>("qv_admin_note");
        // The placeholder is only a hint: in the blank-note row the reason sent is empty, not this
        // text.
        QCOMPARE(noteField->edit()->placeholderText(), QStringLiteral("Forgot to check out"));
        QCOMPARE(noteField->edit()->maxLength(), 255);
        noteField->setText(note);
    }
    inOverlay<QPushButton>("qv_admin_submit")->click();
    QTRY_VERIFY(!overlay());
    QCOMPARE(message(), success);
    // Only posts to the administrators' addresses are collected, so other posts by the fixture or
    // the app do not disturb the count of one.
    QList<HttpRequest> posts;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method == "POST" && r.path.startsWith("/admin/"))
            posts << r;
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QString::fromUtf8(posts.first().path), path);
    // Both sides are parsed first, so spacing in the request body makes no difference.
    QCOMPARE(qs(parsed(posts.first().body)), qs(json(body.toUtf8().constData())));
    // The board loads again once the sheet has closed with success.
    QTRY_COMPARE(m_env->count("GET", "/admin/live"), 2);
}

void TestLive::checkOutPath_data()
{
    QTest::addColumn<QString>("attendance");
    QTest::addColumn<QString>("path"); // empty: none
    QTest::newRow("integer id") << R"({"id":31})" << "/admin/attendance/31/check-out";
    // The id has to stay one path segment: unescaped, its slash would add a segment and its
    // question mark would start a query.
    QTest::newRow("text id, percent-encoded") << R"({"id":"a/b c?"})" << "/admin/attendance/a%2Fb%20c%3F/check-out";
    QTest::newRow("no id") << R"({"status":"checked_in"})" << "";
    QTest::newRow("null id") << R"({"id":null})" << "";
    QTest::newRow("empty id") << R"({"id":""})" << "";
    // An array has no id key and must give no path, rather than have its first entry taken for
    // one.
    QTest::newRow("not a record") << R"([31])" << "";
}

void TestLive::checkOutPath()
{
    QFETCH(QString, attendance);
    QFETCH(QString, path);
    const std::optional<QString> shown = AdminAttendance::checkOutPath(parsed(attendance.toUtf8()));
    // value_or() makes "no path" and an empty path look alike; the next check tells them apart.
    QCOMPARE(shown.value_or(QString()), path);
    QCOMPARE(shown.has_value(), !path.isEmpty());
}

// After a refusal the sheet must stay open with everything typed still in it, so that the entry
// can be corrected and sent again.
void TestLive::refusedFormStaysOpen()
{
    LiveScreen *screen = openScreen(board(R"([{"user_id":5,"name":"Sana","state":"working",
        "attendance":{"id":"7","status":"checked_in","check_in":"2026-12-15T03:35:00Z"}}])"));
    m_env->server.on("POST", "/admin/attendance/7/check-out",
                     TestReply::fail(422, QStringLiteral("invalid_input"), QStringLiteral("The check-out cannot be before the check-in.")));
    QTRY_COMPARE(cards(screen).size(), 1);
    cards(screen).first()->findChild<QPushButton *>(QStringLiteral("qv_live_action"))->click();
    QTRY_VERIFY(inOverlay<AdminCheckOutForm>("qv_admin_check_out_form"));
    auto *form = inOverlay<AdminCheckOutForm>("qv_admin_check_out_form");
    // Set directly instead of through the picker. 8:00 AM lies before the check-in, 03:35 UTC or
    // 9:05 AM, which fits the refusal the server gives.
    form->setTime(QTime(8, 0));
    form->noteField()->setText(QStringLiteral("Left early"));
    form->submitButton()->click();
    QTRY_COMPARE(message(), QStringLiteral("The check-out cannot be before the check-in."));
    QVERIFY(MessageHost::find(m_env->nav)->isError());
    // The button is busy while the request runs; it must come free again, or a second try would be
    // impossible.
    QTRY_VERIFY(!form->submitButton()->isBusy());
    // The open sheet must be the very one that holds this form, not a new one opened in its place.
    QCOMPARE(overlay(), Overlay::of(form));
    QCOMPARE(form->time(), std::optional<QTime>(QTime(8, 0)));
    QCOMPARE(form->noteField()->text(), QStringLiteral("Left early"));
    // Nothing was changed on the server, so the board does not load again.
    QCOMPARE(m_env->count("GET", "/admin/live"), 1);
}

// With no time chosen the picker opens at the fixture's 06:00 UTC shown as 11:30, whatever the
// time zone of the machine. That start is only a proposal: cancelling leaves the field without a
// time.
void TestLive::pickerStartsAtNowInIndia()
{
    LiveScreen *screen = openScreen(board(R"([{"user_id":5,"name":"Sana","state":"not_in"}])"));
    QTRY_COMPARE(cards(screen).size(), 1);
    cards(screen).first()->findChild<QPushButton *>(QStringLiteral("qv_live_action"))->click();
    QTRY_VERIFY(inOverlay<PickerField>("qv_admin_time"));
    QTest::mouseClick(inOverlay<PickerField>("qv_admin_time")->box(), Qt::LeftButton);
    QTimeEdit *edit = nullptr;
    QTRY_VERIFY((edit = m_env->nav->window()->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time"))) != nullptr);
    QCOMPARE(edit->time(), QTime(11, 30));
    // Cancelling the picker changes nothing.
    m_env->nav->window()->findChild<QPushButton *>(QStringLiteral("qv_picker_cancel"))->click();
    QTRY_VERIFY(!m_env->nav->window()->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time")));
    QCOMPARE(inOverlay<PickerField>("qv_admin_time")->value(), QStringLiteral("Right now"));
}

// ---- reloads ----

// The admin shell keeps visited pages alive but hidden: the board still reloads there.
void TestLive::tickRunsOffstage()
{
    // Set up by hand instead of with openScreen(), because the screen has to be one page of a
    // stack that can hide it.
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    m_env->server.on("GET", "/admin/live", TestReply::ok(board("[]")));
    auto *stack = new QStackedWidget;
    auto *screen = new LiveScreen(*m_env->ctx, stack);
    QCOMPARE(screen->timer()->interval(), 30000);
    // Once the first data is in, each tick sends one reload; with the first load, that is every
    // request the board sent (a tick while the first data is on its way sends none).
    QSignalSpy ticks(screen->timer(), &QTimer::timeout);
    stack->addWidget(screen);
    auto *other = new QWidget;
    stack->addWidget(other);
    m_env->nav->push(stack);
    m_env->nav->show();
    QVERIFY(m_env->server.waitForRequests(1));
    QTRY_VERIFY(!screen->loader()->state().loading);
    // Shortened only after the first load. A tick during that load would be counted by the spy
    // without sending a request, and the sum further down would be wrong.
    screen->setReloadInterval(40ms);
    QTRY_VERIFY(screen->timer()->isActive());
    stack->setCurrentWidget(other);
    QVERIFY(!screen->isVisible());
    // One request sent before the page was hidden may reach the server after this count. Waiting
    // for two more makes sure that at least one was sent while hidden.
    const qsizetype before = m_env->count("GET", "/admin/live");
    QTRY_VERIFY(m_env->count("GET", "/admin/live") >= before + 2);
    // Gone with its page: no more ticks. A reload the last tick sent may still be on its way.
    delete stack;
    // One first load plus one request per tick: after five ticks the server must have seen six.
    // The spy keeps its count although the timer is gone.
    const qsizetype sent = 1 + ticks.count();
    QTRY_COMPARE(m_env->count("GET", "/admin/live"), sent);
    // Three intervals long, so a timer that had outlived its page would have fired within the
    // wait.
    Settle::nothingMoreAfter(3 * 40ms); // nothing to wait for: no request may come
    QCOMPARE(m_env->count("GET", "/admin/live"), sent);
}

void TestLive::newerReloadWins_data()
{
    QTest::addColumn<bool>("olderLast");
    QTest::newRow("older answers first") << false;
    QTest::newRow("older answers last") << true;
}

void TestLive::newerReloadWins()
{
    QFETCH(bool, olderLast);
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    // Holding the responders keeps the requests unanswered, so the test alone decides in which
    // order the replies arrive.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/admin/live", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    auto *screen = new LiveScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->show();
    QTRY_COMPARE(held.size(), 1);
    // A tick and a form's reload while the first load still runs; each waits for the server to
    // hold the one before, since requests sent at once may reach it in either order (wine).
    const auto tick = launch(screen->loader()->reload());
    QTRY_COMPARE(held.size(), 2);
    const auto afterForm = launch(screen->loader()->reload());
    QTRY_COMPARE(held.size(), 3);
    const auto reply = [](const char *name) {
        return TestReply::ok(board(QStringLiteral(R"([{"user_id":1,"name":"%1","state":"not_in"}])").arg(QLatin1String(name)))).body;
    };
    // Three requests are held: index 0 is the first load, 1 the tick and 2 the form's reload,
    // which is the newest.
    const qsizetype newest = held.size() - 1;
    if (olderLast) {
        held.at(newest)->respond(200, reply("Newest"));
        // Waits until the newest reply is on the board before letting the older one go, so the
        // older one really does arrive last.
        QTRY_COMPARE(cards(screen).size(), 1);
        held.at(newest - 1)->respond(200, reply("Older"));
    } else {
        held.at(newest - 1)->respond(200, reply("Older"));
        held.at(newest)->respond(200, reply("Newest"));
    }
    // Runs once, for index 0: the first load is answered after the other two in both rows and must
    // be ignored as well.
    for (qsizetype i = 0; i < newest - 1; ++i)
        held.at(i)->respond(200, reply("First"));
    QTRY_COMPARE(cards(screen).size(), 1);
    Settle::nothingMore(); // nothing to wait for: a late reply must change nothing
    QCOMPARE(cards(screen).size(), 1);
    QCOMPARE(cards(screen).first()->findChild<TextLabel *>(QStringLiteral("qv_live_name"))->text(), QStringLiteral("Newest"));
}

// A server slower than the interval must still get its answer shown: a reload that started
// while one was on its way would make every answer stale.
void TestLive::laterFailureKeepsTheBoard_data()
{
    // Ticks come every 20 ms in this test, so an answer that takes 80 ms has several of them fall
    // due while it is on its way.
    QTest::addColumn<int>("replyMs");
    QTest::newRow("answer within the interval") << 0;
    QTest::newRow("answer slower than the interval") << 80;
}

// Once people are on the board, a failing reload is reported as a message only; the cards stay and
// the full error page does not take their place.
void TestLive::laterFailureKeepsTheBoard()
{
    QFETCH(int, replyMs);
    LiveScreen *screen = openScreen(board(R"([{"user_id":1,"name":"W","state":"not_in"}])"));
    QTRY_COMPARE(cards(screen).size(), 1);
    m_env->server.on("GET", "/admin/live", TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Try again later."))
                                               .after(std::chrono::milliseconds(replyMs)));
    screen->setReloadInterval(20ms);
    QTRY_COMPARE(message(), QStringLiteral("Try again later."));
    QCOMPARE(cards(screen).size(), 1);
    // The error widget may not exist at all or may exist hidden; both are fine.
    QVERIFY(!screen->loader()->findChild<ErrorRetry *>() || !screen->loader()->findChild<ErrorRetry *>()->isVisible());
}

// ---- pictures ----

void TestLive::renders_data()
{
    QV_PICTURES_ONLY();
    // These rows must supply the "size" and "dark" columns that renders() fetches.
    Renders::addSizeRows();
}

// The board of the demo company, as the stand-in answers it late on a Tuesday morning.
void TestLive::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Started with the fixture's own time, so the company's day and the screen's clock agree.
    DemoStandin standin(kNow);
    const QString error = standin.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    StandinCalls &api = standin.api();
    const JsonValue live = api.call(QStringLiteral("/admin/live"));
    // Checked first, because the wait for 40 made cards below could not end well with fewer
    // people.
    QVERIFY(Json::list(live, "people").size() >= 40);

    // Applied before the screen is built, so its widgets are created under the theme being
    // pictured.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    LiveScreen *screen = openScreen(live, size);
    // Made, and on screen as far as the view reaches.
    QTRY_VERIFY(screen->loader()->content() && screen->loader()->content()->findChild<LazyCardGrid *>()
                && screen->loader()->content()->findChild<LazyCardGrid *>()->made() >= 40);
    // A short pause for outstanding layout and painting, which gives no signal to wait for; a
    // picture taken earlier could catch the board half drawn.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("live"), size, dark));
}

// Supplies main() with an application object, which widgets need, and runs the class. The moc
// include after it is needed because a Q_OBJECT class is declared in this source file itself.
QTEST_MAIN(TestLive)
#include "test_live.moc"
