// The monthly register against the test server: the month steps in India time, the queries
// for the chosen department, opening a day (the lookup, the blank day, a saved day, a
// refusal, a second tap), what a cell shows and the totals, and the empty month.
#include "core/admin_days.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/admin/register_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// 00:30 on 1 July 2024 in India: still 30 June in New York and in UTC.
const QDateTime kNow(QDate(2024, 6, 30), QTime(19, 0), Qt::UTC);

// QByteArray copies the text up to its closing zero, so a caller may pass the constData() of a
// temporary, which lives until the end of the calling expression.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// Ten characters, matched by the modulo 10 in monthReply() and in gridReadsCellsAsTheReaders().
// 'S' is not among them: a short day gets into a reply only where a test writes it in.
const char *const kCodes = "PHALWEFOX-";

// A month of `people` people: codes cycling through the legend, some late, times on worked days.
JsonValue monthReply(QDate first, int people, QDate today = QDate(2024, 7, 1))
{
    // The day list starts at 1 and the cells below start at 0, so cell index 3 is the fourth of
    // the month. The tests that overwrite cells[3] of June 2024 therefore use 2024-06-04 for its
    // neighbours' sake.
    JsonValue days = JsonValue::array();
    const int count = first.daysInMonth();
    for (int d = 1; d <= count; ++d)
        days.push_back({{"date", first.addDays(d - 1).toString(Qt::ISODate).toStdString()},
                        {"weekday", first.addDays(d - 1).toString(QStringLiteral("ddd")).toStdString()},
                        {"day", d}});
    static const char *const names[] = {"Asha Rao", "Vikram Nair", "Meera Krishnamurthy Subramanian", "Rohan Das",
                                        "Priya Menon", "Kabir Singh", "Ananya Iyer", "Dev Patel"};
    // People are built in order with user_id = p + 1, so grid row 0 is user 1 and row 1 is user 2,
    // "Vikram Nair". The tests rely on this when they tap a row and then look at the user id asked
    // for.
    JsonValue list = JsonValue::array();
    for (int p = 0; p < people; ++p) {
        JsonValue cells = JsonValue::array();
        for (int d = 0; d < count; ++d) {
            const QDate date = first.addDays(d);
            const bool ahead = date > today;
            // Sunday wins over everything, even ahead of today; other days ahead get no code. The
            // rest step through kCodes, shifted by 7 for each person: person 1 on day index 0
            // gives (7 + 0) % 10 = 7, an 'O', and person 2 gives 14 % 10 = 4, a 'W'.
            const char code = date.dayOfWeek() == 7 ? 'O' : ahead ? 0 : kCodes[(p * 7 + d) % 10];
            JsonValue cell = {{"date", date.toString(Qt::ISODate).toStdString()},
                              {"code", code ? std::string(1, code) : std::string()},
                              {"late", code == 'P' && (p + d) % 4 == 0}};
            // Only these three codes get a status and times; 'A', 'L', 'W' and the others go out
            // with the bare code. 505 minutes is just the span from 09:40 to 18:05; a half day
            // keeps the same times but reports 260.
            if (code == 'P' || code == 'H' || code == 'E') {
                cell["status"] = code == 'P' ? "present" : code == 'H' ? "half_day" : "off_day";
                cell["in"] = "09:40";
                cell["out"] = "18:05";
                cell["worked"] = code == 'H' ? 260 : 505;
            }
            cells.push_back(cell);
        }
        // The names repeat after eight people, and from p = 8 on the index is added, so the ninth
        // is "Asha Rao 8". The summary is made up apart from the cells: its counts are the same
        // for everyone and do not add up from the codes above.
        list.push_back({{"user_id", p + 1},
                        {"name", (QString::fromLatin1(names[p % 8]) + (p >= 8 ? QStringLiteral(" %1").arg(p) : QString())).toStdString()},
                        {"cells", cells},
                        {"summary", {{"present", 12}, {"half", 2}, {"absent", 1}, {"leave", 1}, {"late", 3},
                                     {"worked_minutes", 6000 + p * 7}, {"overtime_minutes", p % 3 ? 95 : 0}}}});
    }
    return {{"days", days}, {"people", list}};
}

// Ends at once with the given answer, as a day form would after being saved or dismissed. The flag
// is copied into the coroutine, so an editor lambda can return this task without its captures
// having to outlive the call.
QCoro::Task<bool> answer(bool saved) { co_return saved; }

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row has its own server, clock
// and screen. A test sets its server replies and its clock first, opens the screen, and then waits
// with QTRY_ macros, since answers arrive through the event loop.
class TestRegister : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void monthSteps_data();
    void monthSteps();
    void departmentQueries_data();
    void departmentQueries();
    void departmentsFailingLeaveNoChips();
    void openIntoTheNextMonth_data();
    void openIntoTheNextMonth();

    void openDay_data();
    void openDay();
    void secondTapWhileLookingUpStartsNothing();
    void correctedDayKeepsThePlace();
    void overlappingLoadsShowTheNewest_data();
    void overlappingLoadsShowTheNewest();

    void cellLooks_data();
    void cellLooks();
    void tooltips_data();
    void gridReadsCellsAsTheReaders_data();
    void gridReadsCellsAsTheReaders();
    void tooltips();
    void lettersFollowTheStatus_data();
    void lettersFollowTheStatus();
    void totals_data();
    void totals();
    void nobodyToShow_data();
    void nobodyToShow();

    void renders_data();
    void renders();

private:
    RegisterScreen *openScreen(const JsonValue &reply, QSize size = {1280, 820});
    // Null until a load has built a grid, and also when there is nobody to show. Wait with
    // QTRY_VERIFY(shownGrid(screen)) before using the result.
    RegisterGrid *shownGrid(RegisterScreen *screen) const { return screen->grid(); }
    QStringList registerQueries() const;

    std::unique_ptr<ScreenFixture> m_env;
    // The days handed to the replaced day editor, in the order they came; init() empties it for
    // each row.
    QList<JsonValue> m_edited;
};

void TestRegister::init()
{
    // The clock starts in July in India. A test that needs another time sets it before
    // openScreen(), because the screen picks its first month from the clock.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .user = {{"id", 1}, {"name", "Admin"}, {"role", "admin"}}});
    // No departments by default, so the chip row plays no part unless a test registers its own
    // reply for this path, which then takes the place of this one.
    m_env->server.on("GET", "/admin/org", TestReply::ok({{"departments", JsonValue::array()}}));
    m_edited.clear();
}

void TestRegister::cleanup()
{
    // Dropped here and not left to the next init(): make_unique would build the new fixture before
    // the assignment destroyed the old one, and two would be alive together.
    m_env.reset();
}

RegisterScreen *TestRegister::openScreen(const JsonValue &reply, QSize size)
{
    // Registered before the screen exists, so that its first load already finds this reply. The
    // same reply answers every later month or department too, unless the test registers another.
    m_env->server.on("GET", "/admin/register", TestReply::ok(reply));
    auto *screen = new RegisterScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

QStringList TestRegister::registerQueries() const
{
    // The queries come out in the order the server got them, and still percent-encoded, so the
    // tests check both the order of loads and the exact encoding.
    QStringList out;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path == "/admin/register")
            out << QString::fromLatin1(r.rawQuery);
    return out;
}

// ---- month and department ----

void TestRegister::monthSteps_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QList<bool>>("nextEnabled"); // at the start and after each step

    // The first and last steps go forward from India's current month and must send nothing, so
    // four steps give only three queries: July on opening, June after the step back, July after
    // the step forward.
    QTest::newRow("India's month already, next stays off there")
        << kNow << QList<int>{1, -1, 1, 1} << QStringList{"month=2024-07", "month=2024-06", "month=2024-07"}
        << QList<bool>{false, false, true, false, false};
    QTest::newRow("back over the new year") << QDateTime(QDate(2025, 1, 10), QTime(6, 0), Qt::UTC) << QList<int>{-1, -1}
                                            << QStringList{"month=2025-01", "month=2024-12", "month=2024-11"}
                                            << QList<bool>{false, true, true};
    QTest::newRow("forward over the new year") << QDateTime(QDate(2025, 1, 10), QTime(6, 0), Qt::UTC) << QList<int>{-1, 1}
                                               << QStringList{"month=2025-01", "month=2024-12", "month=2025-01"}
                                               << QList<bool>{false, true, false};
}

void TestRegister::monthSteps()
{
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, queries);
    QFETCH(QList<bool>, nextEnabled);
    // The reply below is July's whatever month is asked for; this test looks at the queries, the
    // arrow and the title, not at the grid.
    m_env->clock->set(now);
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 7, 1), 1));
    // The opening load is waited for before any step, so that its query is the first in the list.
    QTRY_COMPARE(registerQueries().size(), 1);
    QCOMPARE(screen->monthNav()->nextButton()->isEnabled(), nextEnabled.at(0));
    for (int i = 0; i < steps.size(); ++i) {
        QAbstractButton *arrow = steps.at(i) < 0 ? screen->monthNav()->previousButton() : screen->monthNav()->nextButton();
        // Past India's month the arrow is off, and the step itself does nothing either.
        if (arrow->isEnabled())
            arrow->click();
        else
            screen->shift(steps.at(i));
        // The arrow and the title must be right straight after the click, without waiting for the
        // server. nextEnabled holds one more entry than steps, the first being the state on
        // opening, hence i + 1.
        QCOMPARE(screen->monthNav()->nextButton()->isEnabled(), nextEnabled.at(i + 1));
        QCOMPARE(screen->monthNav()->titleLabel()->text(), Fmt::month(QDateTime(screen->month(), QTime(0, 0), Qt::UTC)));
    }
    QTRY_COMPARE(registerQueries(), queries);
    // QTRY_COMPARE stops at the first match, so a surplus request sent a little later would go
    // unseen. Letting things settle and comparing again catches it.
    Settle::nothingMore();
    QCOMPARE(registerQueries(), queries);
}

void TestRegister::departmentQueries_data()
{
    QTest::addColumn<QList<int>>("chips");
    QTest::addColumn<QStringList>("queries");
    // Chip 0 is "All" and sends no department at all, not an empty one; chip 1 is the first named
    // department.
    QTest::newRow("one department, then All") << QList<int>{1, 0}
                                              << QStringList{"month=2024-07", "month=2024-07&department=Marketing", "month=2024-07"};
    // The query carries the name as UTF-8 bytes, percent-encoded: É becomes %C3%89, é becomes
    // %C3%A9 and the space a plus sign.
    QTest::newRow("a name beyond ASCII, encoded")
        << QList<int>{2} << QStringList{"month=2024-07", "month=2024-07&department=%C3%89quipe+cr%C3%A9ative"};
    QTest::newRow("the chosen chip again loads nothing") << QList<int>{1, 1}
                                                         << QStringList{"month=2024-07", "month=2024-07&department=Marketing"};
}

void TestRegister::departmentQueries()
{
    QFETCH(QList<int>, chips);
    QFETCH(QStringList, queries);
    m_env->server.on("GET", "/admin/org",
                     TestReply::ok(json(R"({"departments":[{"name":"Marketing"},{"name":""},{"name":"Équipe créative"}]})")));
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 7, 1), 2));
    // The chips need the answer from /admin/org, which arrives on its own, apart from the month's;
    // until then there is nothing to click.
    QTRY_VERIFY(screen->filters()->isVisibleTo(screen));
    auto *row = screen->filters()->findChild<FilterRowBase *>();
    QVERIFY(row);
    // The department with the empty name is left out, so three entries in the reply make two
    // departments, and with "All" in front three chips.
    QCOMPARE(screen->departments(), (QStringList{"Marketing", "Équipe créative"}));
    QCOMPARE(row->count(), 3);
    QCOMPARE(row->chip(0)->text(), QStringLiteral("All"));
    for (const int chip : chips) {
        row->chip(chip)->click();
        QCOMPARE(row->selectedIndex(), chip);
    }
    QTRY_COMPARE(registerQueries(), queries);
    Settle::nothingMore();
    QCOMPARE(registerQueries(), queries);
    // The month keeps the department.
    screen->monthNav()->previousButton()->click();
    QTRY_COMPARE(registerQueries().size(), queries.size() + 1);
    // Only the month may change in the new query. After "All" the last one is "month=2024-07", so
    // the step back must send "month=2024-06" with no department.
    QCOMPARE(registerQueries().last(), QString(queries.last()).replace(QStringLiteral("2024-07"), QStringLiteral("2024-06")));
}

void TestRegister::departmentsFailingLeaveNoChips()
{
    m_env->server.on("GET", "/admin/org", TestReply::fail(403, QStringLiteral("forbidden"), QStringLiteral("No.")));
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 7, 1), 2));
    // Both must happen: the departments were asked for and refused, and the month's grid still
    // came up without them.
    QTRY_VERIFY(m_env->count("GET", "/admin/org") == 1 && shownGrid(screen));
    Settle::nothingMore();
    QVERIFY(!screen->filters()->isVisibleTo(screen));
    // The refusal's own text, "No.", must not be shown to the user; missing departments only cost
    // the chips.
    QVERIFY(MessageHost::find(m_env->nav)->text().isEmpty());
}

// The page stays open while the clock moves on: "Next month" follows the month it is when the
// page shows again or is refreshed.
void TestRegister::openIntoTheNextMonth_data()
{
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<QString>("way"); // "shown" again or "refreshed"
    QTest::addColumn<bool>("next");
    // The page opens at noon on 30 June in India.
    const QDateTime july(QDate(2024, 6, 30), QTime(18, 35), Qt::UTC); // 00:05 on 1 July in India
    const QDateTime evening(QDate(2024, 6, 30), QTime(18, 25), Qt::UTC); // 23:55 on 30 June
    QTest::newRow("into July, shown again") << july << "shown" << true;
    QTest::newRow("into July, refreshed") << july << "refreshed" << true;
    QTest::newRow("still June, shown again") << evening << "shown" << false;
    QTest::newRow("still June, refreshed") << evening << "refreshed" << false;
}

void TestRegister::openIntoTheNextMonth()
{
    QFETCH(QDateTime, later);
    QFETCH(QString, way);
    QFETCH(bool, next);
    m_env->clock->set(QDateTime(QDate(2024, 6, 30), QTime(6, 30), Qt::UTC));
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 6, 1), 2));
    QTRY_VERIFY(shownGrid(screen));
    QVERIFY(!screen->monthNav()->nextButton()->isEnabled());
    m_env->clock->set(later);
    if (way == QLatin1String("shown")) {
        // Hiding and showing the navigator gives the page inside it a new show event without any
        // new load, which is the route tested here.
        m_env->nav->hide();
        m_env->nav->show();
    } else {
        screen->page()->findChild<QAbstractButton *>(QStringLiteral("qv_page_refresh"))->click();
        // The refresh counts as over only when its query has gone out and the loader has stopped
        // refreshing; the arrow is checked after that.
        QTRY_COMPARE(registerQueries().size(), 2);
        QTRY_VERIFY(!screen->loader()->isRefreshing());
    }
    // The page does not jump ahead by itself: June stays on show, and only the arrow learns that
    // July has begun.
    QCOMPARE(screen->month(), QDate(2024, 6, 1));
    QCOMPARE(screen->monthNav()->nextButton()->isEnabled(), next);
    if (!next)
        return;
    screen->monthNav()->nextButton()->click();
    QCOMPARE(screen->month(), QDate(2024, 7, 1));
    // One step reaches the new current month, so the arrow goes off again there.
    QVERIFY(!screen->monthNav()->nextButton()->isEnabled());
    QTRY_COMPARE(registerQueries().last(), QStringLiteral("month=2024-07"));
}

// ---- opening a day ----

void TestRegister::openDay_data()
{
    QTest::addColumn<int>("day"); // of the month's days, from 0
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("query");  // of the lookup; empty: none sent
    QTest::addColumn<QString>("edited"); // the day handed to the form, named; empty: no form
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("loads");

    const QString row = QStringLiteral(R"({"rows":[{"id":5,"user_id":2,"work_date":"2024-07-01","status":"present"},{"id":6}]})");
    QTest::newRow("tomorrow sends nothing") << 1 << 200 << row << true << "" << "" << "" << 1;
    // Only the first row goes to the form, and the second, with id 6, is ignored. The person's
    // name is added to it from the register, because the row itself carries none.
    QTest::newRow("today: the first row, not saved")
        << 0 << 200 << row << false << "user_id=2&from=2024-07-01&to=2024-07-01&limit=1"
        << R"({"id":5,"user_id":2,"work_date":"2024-07-01","status":"present","employee_name":"Vikram Nair"})" << "" << 1;
    // Without a row the day is put together from the cell tapped: the user, the date, empty counts
    // and the name. It has no id.
    QTest::newRow("no rows: a blank day") << 0 << 200 << R"({"rows":[]})" << false
                                          << "user_id=2&from=2024-07-01&to=2024-07-01&limit=1"
                                          << R"({"user_id":2,"work_date":"2024-07-01","counts":{},"employee_name":"Vikram Nair"})" << "" << 1;
    // A reply without "rows" is read like an empty list. The form reports a saved day here, so the
    // month loads a second time: loads is 2.
    QTest::newRow("a saved day reloads the month") << 0 << 200 << R"({})" << true
                                                   << "user_id=2&from=2024-07-01&to=2024-07-01&limit=1"
                                                   << R"({"user_id":2,"work_date":"2024-07-01","counts":{},"employee_name":"Vikram Nair"})" << "" << 2;
    QTest::newRow("a refusal shows its message") << 0 << 403 << "" << true << "user_id=2&from=2024-07-01&to=2024-07-01&limit=1"
                                                 << "" << "Not for this day." << 1;
}

void TestRegister::openDay()
{
    QFETCH(int, day);
    QFETCH(int, status);
    QFETCH(QString, lookup);
    QFETCH(bool, saved);
    QFETCH(QString, query);
    QFETCH(QString, edited);
    QFETCH(QString, message);
    QFETCH(int, loads);
    // The lookup text is parsed only for status 200, so the refusal's row can leave it empty.
    m_env->server.on("GET", "/admin/attendance",
                     status == 200 ? TestReply::ok(json(lookup.toUtf8().constData()))
                                   : TestReply::fail(status, QStringLiteral("forbidden"), message));
    // The second person (user 2) on 1 and 2 July: today in India and tomorrow.
    JsonValue reply = monthReply(QDate(2024, 7, 1), 3);
    // Tomorrow's cell comes without a code, and such a cell cannot be tapped anyway. With a "P"
    // put in, only its date, ahead of India's today, can keep the tap from opening it.
    reply["people"][1]["cells"][1]["code"] = "P";
    RegisterScreen *screen = openScreen(reply);
    // Takes the place of the real form: it notes the day it was given and reports at once whether
    // it was saved.
    screen->setDayEditor([this, saved](QWidget *, AppContext &, JsonValue d) {
        m_edited << d;
        return answer(saved);
    });
    QTRY_VERIFY(shownGrid(screen));
    RegisterGrid *grid = shownGrid(screen);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, day).center());

    if (query.isEmpty()) {
        Settle::nothingMore();
        QCOMPARE(m_env->count("GET", "/admin/attendance"), 0);
    } else {
        QTRY_COMPARE(m_env->count("GET", "/admin/attendance"), 1);
        for (const HttpRequest &r : m_env->server.requests())
            if (r.path == "/admin/attendance")
                QCOMPARE(QString::fromLatin1(r.rawQuery), query);
    }
    if (edited.isEmpty()) {
        Settle::nothingMore();
        QVERIFY(m_edited.isEmpty());
    } else {
        QTRY_COMPARE(m_edited.size(), 1);
        // Compared as text, so the order of the keys counts as well as their values; the name must
        // come last.
        QCOMPARE(qs(m_edited.first()), edited);
    }
    if (!message.isEmpty()) {
        QTRY_COMPARE(MessageHost::find(m_env->nav)->text(), message);
        QVERIFY(MessageHost::find(m_env->nav)->isError());
    }
    // Where one load is expected this passes at once, so the real check is the second comparison,
    // after things settle: an unsaved day or a refusal must not reload the month.
    QTRY_COMPARE(registerQueries().size(), loads);
    Settle::nothingMore();
    QCOMPARE(registerQueries().size(), loads);
    QTRY_VERIFY(shownGrid(screen));
}

// A corrected day comes back into the grid shown: it keeps its sideways place.
void TestRegister::correctedDayKeepsThePlace()
{
    // 11:30 on 31 July in India, so that the month's last day is today and can be tapped.
    // monthReply() gets the same date as its today, which gives that cell a code.
    m_env->clock->set(QDateTime(QDate(2024, 7, 31), QTime(6, 0), Qt::UTC));
    m_env->server.on("GET", "/admin/attendance", TestReply::ok(json(R"({"rows":[]})")));
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 7, 1), 3, QDate(2024, 7, 31)), QSize(640, 820));
    screen->setDayEditor([](QWidget *, AppContext &, JsonValue) { return answer(true); });
    QTRY_VERIFY(shownGrid(screen));
    RegisterGrid *grid = shownGrid(screen);
    // A QPointer turns null if its grid is destroyed. A plain pointer could match a new grid that
    // happened to be given the same address.
    const QPointer<RegisterGrid> kept = grid;
    QScrollBar *bar = grid->scrollBar();
    // At 640 pixels wide the days do not all fit, so there is something to scroll; without that,
    // keeping the place would prove nothing.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    const int last = grid->dayCount() - 1;
    // The last day must be inside the visible part after scrolling, or the click below would miss
    // it.
    QVERIFY(grid->rect().contains(grid->cellRect(1, last).center()));

    JsonValue corrected = monthReply(QDate(2024, 7, 1), 3, QDate(2024, 7, 31));
    corrected["people"][1]["cells"][last]["code"] = "A";
    // Set before the tap, because the saved day triggers the reload without further action. The
    // cell goes from 'O' ((7 + 30) % 10 = 7) to 'A', so the new answer can be told from the old.
    m_env->server.on("GET", "/admin/register", TestReply::ok(corrected));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, last).center());
    QTRY_COMPARE(registerQueries().size(), 2);
    // A second query only shows that the reload was sent. Waiting for the changed letter makes
    // sure the answer is in the grid before its identity and place are checked.
    QTRY_COMPARE(shownGrid(screen)->code(1, last), QStringLiteral("A"));
    QCOMPARE(shownGrid(screen), kept.data());
    QCOMPARE(shownGrid(screen)->scrollBar()->value(), place);
}

void TestRegister::overlappingLoadsShowTheNewest_data()
{
    QTest::addColumn<bool>("newerFirst");
    QTest::newRow("the newer answers first") << true;
    QTest::newRow("the newer answers last") << false;
}

void TestRegister::overlappingLoadsShowTheNewest()
{
    // The rows are read on a worker after each answer: the older answer's rows must never
    // reach the grid, whichever order the answers and their readings end in.
    QFETCH(bool, newerFirst);
    QList<std::shared_ptr<HttpResponder>> held;
    // Each request is kept unanswered, and holding its responder lets the test choose later when
    // and in which order to reply.
    m_env->server.onRaw("GET", "/admin/register", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    auto *screen = new RegisterScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(1280, 820);
    m_env->nav->show();
    QTRY_COMPARE(held.size(), 1);
    // Started while the first load still waits for its answer, so two loads of the same month are
    // open at once.
    startDetached(screen->loader()->reload());
    QTRY_COMPARE(held.size(), 2);
    JsonValue older = monthReply(QDate(2024, 7, 1), 3);
    // The two answers differ in the number of people, 3 against 2, and in the first letter, 'L'
    // against 'A'. The status "present" has to go, because a known status decides the letter
    // whatever code came with it.
    older["people"][0]["cells"][0]["code"] = "L";
    older["people"][0]["cells"][0].erase("status");
    JsonValue newer = monthReply(QDate(2024, 7, 1), 2);
    newer["people"][0]["cells"][0]["code"] = "A";
    newer["people"][0]["cells"][0].erase("status");
    // held is in the order of sending: index 0 is the first load and index 1 the reload.
    const auto answer = [&](int load) { held.at(load)->respond(200, TestReply::ok(load == 0 ? older : newer).body); };
    answer(newerFirst ? 1 : 0);
    // When the newer answer comes first the grid must appear without waiting for the older one. In
    // the other order nothing is claimed yet; the older answer just gets time to do what it can.
    if (newerFirst)
        QTRY_VERIFY(shownGrid(screen));
    else
        Settle::nothingMore();
    answer(newerFirst ? 0 : 1);
    QTRY_VERIFY(shownGrid(screen));
    // Gives a late reading of the older answer the chance to overwrite the grid, so that the
    // checks below would see it.
    Settle::nothingMore();
    QCOMPARE(shownGrid(screen)->personCount(), 2);
    QCOMPARE(shownGrid(screen)->code(0, 0), QStringLiteral("A"));
    // A later reload of the same month reads its own answer, not one left from before.
    JsonValue later = monthReply(QDate(2024, 7, 1), 4);
    // Emptied so that index 0 is the new request. Its four people differ from both earlier
    // answers, so a left-over reading cannot pass for this one.
    held.clear();
    startDetached(screen->loader()->reload());
    QTRY_COMPARE(held.size(), 1);
    held.at(0)->respond(200, TestReply::ok(later).body);
    QTRY_COMPARE(shownGrid(screen)->personCount(), 4);
}

void TestRegister::secondTapWhileLookingUpStartsNothing()
{
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/admin/attendance", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    RegisterScreen *screen = openScreen(monthReply(QDate(2024, 7, 1), 3));
    // Reports the day as not saved, so the month is not reloaded and the same grid can take the
    // later taps.
    screen->setDayEditor([this](QWidget *, AppContext &, JsonValue d) {
        m_edited << d;
        return answer(false);
    });
    QTRY_VERIFY(shownGrid(screen));
    RegisterGrid *grid = shownGrid(screen);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, 0).center());
    QTRY_COMPARE(held.size(), 1);
    // Another day and the same one, while the first is still being looked up.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 0).center());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, 0).center());
    Settle::nothingMore();
    QCOMPARE(held.size(), 1);
    held.at(0)->respond(200, TestReply::ok(json(R"({"rows":[]})")).body);
    QTRY_COMPARE(m_edited.size(), 1);
    // The first tap is the one that counts: row 0 is user 1. The ignored tap on row 2 would have
    // given user 3.
    QCOMPARE(Json::i(m_edited.first(), "user_id"), 1);
    // Once the form is done, a tap opens a day again.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 0).center());
    QTRY_COMPARE(held.size(), 2);
    held.at(1)->respond(200, TestReply::ok(json(R"({"rows":[]})")).body);
    QTRY_COMPARE(m_edited.size(), 2);
    QCOMPARE(Json::i(m_edited.last(), "user_id"), 3);
}

// ---- what a cell shows ----

void TestRegister::cellLooks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("square"); // an AppColors slot, "yellow", or "" for none
    QTest::addColumn<QString>("letter");
    const struct {
        // "Q" is no known code; like the days off it gets no square and a muted letter.
        const char *code, *square, *letter;
    } rows[] = {{"P", "goodBg", "good"},   {"H", "warnBg", "warn"},     {"S", "warnBg", "warn"},     {"A", "badBg", "bad"},
                {"L", "muteBg", "mute"},   {"W", "infoBg", "info"},     {"E", "yellow", "ink"},
                {"F", "infoBg", "info"},   {"O", "", "textMuted"},      {"X", "", "textMuted"},
                {"-", "", "textMuted"},    {"Q", "", "textMuted"}};
    for (const auto &r : rows)
        QTest::addRow("%s", r.code) << r.code << false << r.square << r.letter;
    QTest::newRow("late present") << "P" << true << "goodBg" << "good";
    QTest::newRow("late off") << "O" << true << "" << "textMuted";
}

void TestRegister::cellLooks()
{
    QFETCH(QString, code);
    QFETCH(bool, late);
    QFETCH(QString, square);
    QFETCH(QString, letter);
    const AppColors &c = ThemeX::c();
    // An empty or unknown name gives a default QColor, which is invalid and so equals the square
    // of a look that has none. "yellow" and "ink" are fixed colours and do not follow the theme.
    const auto slot = [&c](const QString &name) -> QColor {
        const QHash<QString, QColor> colours = {{"goodBg", c.goodBg}, {"good", c.good},       {"warnBg", c.warnBg},
                                                {"warn", c.warn},     {"badBg", c.badBg},     {"bad", c.bad},
                                                {"muteBg", c.muteBg}, {"mute", c.mute},       {"infoBg", c.infoBg},
                                                {"info", c.info},     {"textMuted", c.textMuted},
                                                {"yellow", QColor::fromRgba(0xFFFFC900)}, {"ink", QColor::fromRgba(0xFF08090B)}};
        return colours.value(name);
    };
    const RegisterGrid::Look look = RegisterGrid::look(code);
    QCOMPARE(look.square, slot(square));
    QCOMPARE(look.letter, slot(letter));

    // As painted: the square's left edge, halfway down, is the border, else the square's
    // colour, else what lies beside the square.
    JsonValue reply = monthReply(QDate(2024, 6, 1), 1);
    // The whole cell is replaced, so no status from monthReply() is left to change the letter
    // under test.
    reply["people"][0]["cells"][3] = {{"date", "2024-06-04"}, {"code", code.toStdString()}, {"late", late}};
    RegisterGrid grid(reply, {});
    grid.resize(1600, grid.heightForWidth(1600));
    const QImage picture = grid.grab().toImage();
    const QRect place = grid.cellRect(0, 3);
    // The square sits in the middle of its day column, so half of the width it leaves free lies on
    // each side.
    const int left = place.left() + (RegisterGrid::kDayWidth - RegisterGrid::kSquare) / 2;
    const QColor edge = picture.pixelColor(left, place.center().y());
    // Late comes first, even for a day off without a square. With neither a border nor a square,
    // the pixel must equal one just inside the cell's left edge, where nothing is drawn over the
    // background.
    const QColor expected = late ? c.warn : look.square.isValid() ? look.square : picture.pixelColor(place.left() + 1, place.center().y());
    // The three channel differences together may reach 23, so an edge pixel blended a little with
    // its surroundings still passes.
    QVERIFY2(qAbs(edge.red() - expected.red()) + qAbs(edge.green() - expected.green()) + qAbs(edge.blue() - expected.blue()) < 24,
             qPrintable(edge.name() + QStringLiteral(" vs ") + expected.name()));
}

void TestRegister::tooltips_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("lines");
    // The lines are joined with '|' here for reading; the tests turn the tooltip's line breaks
    // into the same sign. 510 minutes read as 8h 30m.
    QTest::newRow("every line")
        << R"({"date":"2024-06-03","code":"P","status":"present","in":"09:40","out":"18:10","worked":510,"late":true,"extra":30})"
        << "Mon, 3 Jun|Present|09:40 to 18:10|Worked 8h 30m|Late|+30m extra";
    QTest::newRow("still in") << R"({"date":"2024-06-03","code":"W","status":"checked_in","in":"09:40","out":""})"
                              << "Mon, 3 Jun|Working|09:40 to \u2026";
    QTest::newRow("day off worked") << R"({"date":"2024-06-02","code":"E","status":"off_day","worked":"95"})"
                                    << "Sun, 2 Jun|Day off worked|Worked 1h 35m";
    QTest::newRow("unknown status unchanged") << R"({"date":"2024-06-03","code":"P","status":"remote_day"})"
                                              << "Mon, 3 Jun|remote_day";
    QTest::newRow("weekly off") << R"({"date":"2024-06-09","code":"O","status":null})" << "Sun, 9 Jun|Weekly off";
    QTest::newRow("holiday") << R"({"date":"2024-06-17","code":"X"})" << "Mon, 17 Jun|Holiday";
    QTest::newRow("no record") << R"({"date":"2024-06-18","code":"-"})" << "Tue, 18 Jun|Nothing recorded";
    // Zero worked minutes and a negative extra give no line, and 'A' without a status gives no
    // word either, unlike 'O', 'X' and '-', which are named from the code alone.
    QTest::newRow("absent without a status") << R"({"date":"2024-06-18","code":"A","worked":0,"extra":-5})" << "Tue, 18 Jun";
    QTest::newRow("ahead, no code") << R"({"date":"2024-07-02","code":""})" << "Tue, 2 Jul";
    QTest::newRow("nothing") << R"({})" << "";
    QTest::newRow("numbers and flags as texts")
        << R"({"date":"2024-06-03","code":"P","status":"present","worked":"510","late":1,"extra":"30"})"
        << "Mon, 3 Jun|Present|Worked 8h 30m|Late|+30m extra";
    // The fraction is cut off, not rounded: 90.9 minutes count as 90, which is 1h 30m.
    QTest::newRow("fractional minutes") << R"({"date":"2024-06-03","code":"P","status":"present","worked":90.9})"
                                        << "Mon, 3 Jun|Present|Worked 1h 30m";
}

// The grid reads each cell on its own, for speed; what it shows of one must be what the
// readers make of it.
void TestRegister::gridReadsCellsAsTheReaders_data() { tooltips_data(); }

void TestRegister::gridReadsCellsAsTheReaders()
{
    QFETCH(QString, cell);
    QFETCH(QString, lines);
    JsonValue reply = monthReply(QDate(2024, 6, 1), 2);
    const JsonValue read = json(cell.toUtf8().constData());
    // Placed at the second person and fourth day, with filled cells around it, so that a wrong row
    // or day offset would show a neighbour's values.
    reply["people"][1]["cells"][3] = read;
    const RegisterGrid grid(reply, {});
    QCOMPARE(grid.tooltip(1, 3).replace(QLatin1Char('\n'), QLatin1Char('|')), lines);
    QCOMPARE(grid.date(1, 3), Json::s(read, "date"));
    QCOMPARE(grid.isLate(1, 3), Json::b(read, "late"));
    // The neighbours keep their own.
    QCOMPARE(grid.code(0, 3), QString(QLatin1Char(kCodes[3 % 10])));
    QCOMPARE(grid.date(1, 4), QStringLiteral("2024-06-05"));
}

void TestRegister::tooltips()
{
    QFETCH(QString, cell);
    QFETCH(QString, lines);
    // The same rows as for the grid, given straight to the reader; a new tooltip row must
    // therefore hold for both.
    QCOMPARE(MonthRegister::tooltip(json(cell.toUtf8().constData())).replace(QLatin1Char('\n'), QLatin1Char('|')), lines);
}

// A day reads on the register as its status reads everywhere else: a short day is never
// drawn as a half day, whatever letter came with it; a cell without a code stays untappable.
void TestRegister::lettersFollowTheStatus_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status"); // "" for none
    QTest::addColumn<QString>("shown");
    // The status overrules the letter sent: 'H' with "short_day" is shown as 'S'.
    QTest::newRow("short day sent as a half day") << "H" << "short_day" << "S";
    QTest::newRow("short day") << "S" << "short_day" << "S";
    QTest::newRow("half day") << "H" << "half_day" << "H";
    QTest::newRow("leave") << "L" << "leave" << "L";
    QTest::newRow("working") << "W" << "checked_in" << "W";
    QTest::newRow("day off worked") << "E" << "off_day" << "E";
    QTest::newRow("unknown status keeps the code") << "P" << "remote_day" << "P";
    QTest::newRow("no status keeps the code") << "F" << "" << "F";
    QTest::newRow("no code stays none") << "" << "present" << "";
}

void TestRegister::lettersFollowTheStatus()
{
    QFETCH(QString, code);
    QFETCH(QString, status);
    JsonValue reply = monthReply(QDate(2024, 6, 1), 1);
    JsonValue cell = {{"date", "2024-06-04"}, {"code", code.toStdString()}};
    // Left out altogether when the row has none, so the test covers a missing status and not an
    // empty one.
    if (!status.isEmpty())
        cell["status"] = status.toStdString();
    reply["people"][0]["cells"][3] = cell;
    const RegisterGrid grid(reply, {});
    QTEST(grid.code(0, 3), "shown");
}

void TestRegister::totals_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("shown");
    // The minutes are shown as hours with one decimal: 125 / 60 = 2.08 gives "2.1", and the text
    // "90" gives "1.5".
    QTest::newRow("counts and minutes")
        << R"({"present":18,"half":2,"absent":1,"leave":3,"late":4,"worked_minutes":125,"overtime_minutes":"90"})"
        << QStringList{"18", "2", "1", "3", "4", "2.1", "1.5"};
    QTest::newRow("missing values") << R"({})" << QStringList{"0", "0", "0", "0", "0", "0.0", "0.0"};
    QTest::newRow("not an object") << R"("busy")" << QStringList{"0", "0", "0", "0", "0", "0.0", "0.0"};
    // A number sent as text still counts, but true and words do not: they give 0.0 and not 1
    // minute or an error.
    QTest::newRow("true and text") << R"({"present":"7","worked_minutes":true,"overtime_minutes":"soon"})"
                                   << QStringList{"7", "0", "0", "0", "0", "0.0", "0.0"};
}

void TestRegister::totals()
{
    QFETCH(QString, summary);
    QFETCH(QStringList, shown);
    JsonValue reply = monthReply(QDate(2024, 6, 1), 1);
    reply["people"][0]["summary"] = json(summary.toUtf8().constData());
    const RegisterGrid grid(reply, {});
    QStringList totals;
    // The order is present, half, absent, leave, late, worked hours, overtime hours; a new total
    // in the grid needs a new entry in every row above.
    for (int k = 0; k < RegisterGrid::kTotals; ++k)
        totals << grid.total(0, k);
    QCOMPARE(totals, shown);
}

void TestRegister::nobodyToShow_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("no people") << R"({"days":[]})";
    QTest::newRow("an empty list") << R"({"days":[{"weekday":"Mon","day":1}],"people":[]})";
    QTest::newRow("people not a list") << R"({"people":{"user_id":1}})";
}

void TestRegister::nobodyToShow()
{
    QFETCH(QString, reply);
    RegisterScreen *screen = openScreen(json(reply.toUtf8().constData()));
    // The loader's content appears only after the answer, so it is waited for before its type is
    // checked.
    QTRY_VERIFY(screen->loader()->content());
    auto *empty = qobject_cast<EmptyState *>(screen->loader()->content());
    QVERIFY(empty);
    QCOMPARE(empty->title(), QStringLiteral("Nobody to show"));
    QCOMPARE(empty->message(), QStringLiteral("Add employees, or choose another department."));
    // With the empty state shown there must be no grid left for other code to reach.
    QVERIFY(!screen->grid());
}

// ---- pictures ----

void TestRegister::renders_data()
{
    QTest::addColumn<int>("people");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    for (const int people : {12, 500})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%d people %dx%d %s", people, size.width(), size.height(), dark ? "dark" : "light")
                    << people << size << dark;
}

void TestRegister::renders()
{
    QFETCH(int, people);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Set before the screen is built, so that everything in it is made and painted with the chosen
    // colours.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    m_env->server.on("GET", "/admin/org",
                     TestReply::ok(json(R"({"departments":[{"name":"Marketing"},{"name":"Design"},{"name":"Accounts"}]})")));
    const JsonValue reply = monthReply(QDate(2024, 6, 1), people);
    RegisterScreen *screen = openScreen(reply, size);
    // The chips and the grid come from two separate answers; the picture needs both.
    QTRY_VERIFY(shownGrid(screen) && screen->filters()->isVisibleTo(screen));
    QCOMPARE(shownGrid(screen)->personCount(), people);

    // The time from a parsed reply to the grid's first picture.
    Loader::Builder build = [screen](const JsonValue &data, Loader *) -> QWidget * {
        auto *grid = new RegisterGrid(data, {});
        auto *card = new AppCard(grid);
        card->setPadding(0);
        auto *list = new PageList(nullptr, 1 << 20);
        list->addWidget(card);
        // setParent() also hides a widget, so the list needs its own show() below before it counts
        // as shown.
        list->setParent(screen);
        return list;
    };
    QElapsedTimer timer;
    timer.start();
    QWidget *fresh = build(reply, nullptr);
    fresh->resize(size);
    fresh->show();
    // grab() paints at once without waiting for the event loop, so the elapsed time covers
    // building, layout and painting. It is only reported; no limit is checked.
    const QImage first = fresh->grab().toImage();
    const qint64 ms = timer.elapsed();
    QVERIFY(!first.isNull());
    qInfo("%d people: %lld ms from the reply to the first picture", people, ms);
    // It is a child of the screen and would otherwise lie over the register in the picture kept
    // below.
    delete fresh;

    // Moved along: some days on, some people down.
    if (people > 100) {
        // findChild() looks only below the content, so the cast that follows covers the case where
        // the content is itself the scroll area.
        auto *list = screen->loader()->content()->findChild<QScrollArea *>();
        if (!list)
            list = qobject_cast<QScrollArea *>(screen->loader()->content());
        QVERIFY(list);
        // Both bars go halfway, so the large month is pictured away from its top left corner,
        // where the small one already shows the start.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        shownGrid(screen)->scrollBar()->setValue(shownGrid(screen)->scrollBar()->maximum() / 2);
    }
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("register-%1").arg(people), size, dark));
}

// The test class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestRegister)
#include "test_register.moc"
