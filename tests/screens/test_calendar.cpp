// The employee calendar against the test server: the dot of each kind of day, what a tapped
// day opens and when it offers a correction, the month's tiles and entries, the months asked
// for as the user steps, and replies of a month no longer shown.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/employee/calendar_screen.h"
#include "screens/employee/requests_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <map>

namespace {

// 10:00 on Wednesday 15 May 2024 in India, 04:30 in UTC.
const QDateTime kNow(QDate(2024, 5, 15), QTime(4, 30), Qt::UTC);

// Parses JSON written out in a test, so rows can serve wrong types, nulls and missing keys exactly
// as typed.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// Body of a /work/month reply holding just the given days and an empty summary. The grid gets one
// cell per served day, so a test of one day needs no full month.
JsonValue reply(std::initializer_list<JsonValue> days)
{
    // Starting from an explicit array keeps `days` a list when no day is given, as in reply({}).
    JsonValue list = JsonValue::array();
    for (const JsonValue &d : days)
        list.push_back(d);
    return {{"days", list}, {"summary", JsonValue::object()}};
}

// Every day of the month from the 1st, Sundays off, with `extra` merged into the days it names.
JsonValue monthReply(QDate first, const std::map<int, JsonValue> &extra = {})
{
    JsonValue days = JsonValue::array();
    // Runs until the date leaves the month, so the length comes from the calendar: 30 days for
    // April 2024, 31 for May.
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        // dayOfWeek() is 7 on a Sunday. Each day starts without entries or attendance, and `extra`
        // can replace any of these values.
        JsonValue day = {{"date", d.toString(Qt::ISODate).toStdString()},
                         {"day_type", d.dayOfWeek() == 7 ? "weekly_off" : "workday"},
                         {"items", JsonValue::array()},
                         {"attendance", nullptr}};
        // Keyed by day of the month. A key given in `extra` replaces the default value whole, so
        // {"items", ...} takes the place of the empty list and day_type turns a workday into a
        // holiday. A number the month lacks, such as 31 in April, is never looked up.
        if (const auto it = extra.find(d.day()); it != extra.end())
            day.update(it->second);
        days.push_back(day);
    }
    return {{"days", days}, {"summary", JsonValue::object()}};
}

// An entry as "title | line under it".
QString itemText(const QWidget *row)
{
    // The row must hold both labels: the lookups are used without a null check.
    return row->findChild<QLabel *>(QStringLiteral("qv_item_title"))->text() + QStringLiteral(" | ")
           + row->findChild<QLabel *>(QStringLiteral("qv_item_line"))->text();
}

// Collects the entry rows anywhere below `root`, so it serves a sheet's panel, the month's card or
// the whole screen alike. A null root gives an empty list.
QStringList itemTexts(const QWidget *root)
{
    QStringList rows;
    if (root)
        for (const QWidget *row : root->findChildren<QWidget *>(QStringLiteral("qv_calendar_item")))
            rows << itemText(row);
    return rows;
}

// Turns a colour into its name in the current theme, so the data rows can say "bad" instead of a
// value that depends on the theme.
QString colourName(const QColor &colour)
{
    const AppColors &c = ThemeX::c();
    // Has to come first: an invalid colour means no dot, yet QColor::name() would still give it a
    // hex value like a real one.
    if (!colour.isValid())
        return QStringLiteral("none");
    const std::pair<QColor, const char *> names[] = {
        {c.good, "good"}, {c.warn, "warn"}, {c.bad, "bad"}, {c.info, "info"}, {c.faint, "faint"}};
    for (const auto &[known, name] : names)
        if (colour == known)
            return QString::fromLatin1(name);
    // A colour outside the table comes back as its hex value, which then shows in the failure
    // message.
    return colour.name();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a `_data` partner once per row. init()
// and cleanup() wrap every row, so no test may count on what an earlier one left behind.
class TestCalendar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dots_data();
    void dots();
    void daySheet_data();
    void daySheet();
    void correctionClosesTheSheetFirst_data();
    void correctionClosesTheSheetFirst();
    void appBarOpensRequests();

    void tiles_data();
    void tiles();
    void monthEntries();
    void todayOnlyInItsMonth();
    void eachMonthLoadsAgain();
    void lateReplyOfAnotherMonthIsDropped_data();
    void lateReplyOfAnotherMonthIsDropped();
    void monthHeaderStaysWhileLoadingOrFailed();
    void monthFollowsTodayWhileOpen();

    void renders_data();
    void renders();

private:
    void signIn(const char *workMode = "content");
    // With a null `served` no reply is set up here; the test must have registered its own
    // /work/month handler before the call.
    CalendarScreen *openScreen(const JsonValue &served, const char *workMode = "content", QSize size = {1280, 820});
    PageList *shownList(const CalendarScreen *screen) const;
    MonthGrid *grid(const CalendarScreen *screen) const;
    MonthDayCell *cell(const CalendarScreen *screen, const QString &date) const;
    Overlay *overlay() const;
    QStringList requestedMonths() const;

    // Built anew in init() and dropped in cleanup(). The server with its request log, the clock,
    // the navigator and the app context are all reached through it.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestCalendar::init()
{
    // The clock stands at kNow, so "today" is 15 May 2024 until a test sets another time.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow});
}

void TestCalendar::cleanup()
{
    // Runs after a failed row too, so handlers, logged requests and a moved clock never reach the
    // next row.
    m_env.reset();
}

void TestCalendar::signIn(const char *workMode)
{
    // The work mode decides the sixth tile of the month: "content" shows the pieces, "report" the
    // days worked.
    m_env->signIn({{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}, {"work_mode", workMode}});
}

// Sets up the user and the reply before the screen exists, as the screen may ask for its month as
// soon as it is built or shown. It returns without waiting for the reply, so callers wait with
// QTRY_VERIFY on grid(), cell() or shownList() before they touch the content.
CalendarScreen *TestCalendar::openScreen(const JsonValue &served, const char *workMode, QSize size)
{
    signIn(workMode);
    if (!served.is_null())
        m_env->server.on("GET", "/work/month", TestReply::ok(served));
    auto *screen = new CalendarScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// The month's content, or null while the loader shows something else, such as an error. Everything
// found through it belongs to the month now shown.
PageList *TestCalendar::shownList(const CalendarScreen *screen) const
{
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

// Null until a month is on show, which makes it the usual thing to wait for. Look it up again
// after each step or load and don't keep the pointer: the grid goes away when another month is
// loading.
MonthGrid *TestCalendar::grid(const CalendarScreen *screen) const
{
    PageList *list = shownList(screen);
    return list ? list->findChild<MonthGrid *>(QStringLiteral("qv_calendar_grid")) : nullptr;
}

// Finds a cell by its ISO date, such as "2024-05-14". Null both while the month loads and when the
// reply had no such day.
MonthDayCell *TestCalendar::cell(const CalendarScreen *screen, const QString &date) const
{
    if (MonthGrid *g = grid(screen))
        for (MonthDayCell *c : g->cells())
            if (c->date() == date)
                return c;
    return nullptr;
}

// The first overlay still open. A closed one can remain a child of the navigator for a while, so
// finding an Overlay is not enough to say that a sheet is up.
Overlay *TestCalendar::overlay() const
{
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            return o;
    return nullptr;
}

// The months asked for, oldest first and with repeats kept, so a reload shows as a second entry.
// It reads the first query item whatever its name.
QStringList TestCalendar::requestedMonths() const
{
    QStringList months;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path == "/work/month")
            months << r.queryItems().value(0).second;
    return months;
}

// ---- the day's dot ----

void TestCalendar::dots_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("colour");

    const char *holiday = R"({"kind":"holiday","title":"May Day"})";
    const char *event = R"({"kind":"event","title":"Town hall"})";
    const char *working = R"({"kind":"working_day","title":"Working Saturday"})";
    // Both arguments are raw JSON: `attendance` can be null, an object or a bare string, and
    // `items` is the inside of the list without its brackets.
    const auto day = [](const QString &attendance, const QString &items) {
        return QStringLiteral(R"({"date":"2024-05-10","day_type":"workday","attendance":%1,"items":[%2]})").arg(attendance, items);
    };
    const auto status = [](const char *s) { return QStringLiteral(R"({"status":"%1"})").arg(QLatin1String(s)); };

    QTest::newRow("present") << day(status("present"), "") << "good";
    QTest::newRow("half day") << day(status("half_day"), "") << "warn";
    QTest::newRow("short day") << day(status("short_day"), "") << "warn";
    QTest::newRow("absent") << day(status("absent"), "") << "bad";
    QTest::newRow("leave") << day(status("leave"), "") << "faint";
    QTest::newRow("running day") << day(status("checked_in"), "") << "info";
    // The status has no colour of its own, and the holiday does not step in for it: a record with
    // a status other than leave settles the dot.
    QTest::newRow("off day worked on a holiday: no dot") << day(status("off_day"), holiday) << "none";
    // An empty record still counts as attendance, so the event gives no dot either.
    QTest::newRow("attendance without a status") << day("{}", event) << "none";
    QTest::newRow("attendance wins over a holiday") << day(status("present"), holiday) << "good";
    QTest::newRow("holiday") << day("null", holiday) << "bad";
    // The one status a holiday overrules: leave alone is "faint", leave on a holiday "bad".
    QTest::newRow("holiday within a leave") << day(status("leave"), holiday) << "bad";
    // The holiday comes second in the list and still wins, so the kind decides and not the order.
    QTest::newRow("holiday among events") << day("null", QStringLiteral("%1,%2").arg(event, holiday)) << "bad";
    // The working day is passed over and the event after it gives the dot.
    QTest::newRow("event") << day("null", QStringLiteral("%1,%2").arg(working, event)) << "info";
    QTest::newRow("working day only") << day("null", working) << "none";
    // The dot needs the exact kind "event", although the day's sheet labels an unknown kind
    // "Event".
    QTest::newRow("another kind is no event") << day("null", R"({"kind":"meeting"})") << "none";
    // A bare string is no record, so the day is treated as one without attendance and the holiday
    // shows.
    QTest::newRow("attendance not a record") << day(R"("present")", holiday) << "bad";
    QTest::newRow("nothing") << R"({"date":"2024-05-10"})" << "none";
}

void TestCalendar::dots()
{
    QFETCH(QString, day);
    QFETCH(QString, colour);
    CalendarScreen *screen = openScreen(reply({json(day)}));
    QTRY_VERIFY(grid(screen));
    // One served day gives one cell: the grid adds no padding days of its own.
    QCOMPARE(grid(screen)->cells().size(), 1);
    QCOMPARE(colourName(grid(screen)->cells().first()->dot()), colour);
}

// ---- a tapped day ----

void TestCalendar::daySheet_data()
{
    QTest::addColumn<QString>("day");
    // True when the day has an attendance record and opens the record's sheet with a footer, false
    // for the plain calendar sheet.
    QTest::addColumn<bool>("details");
    // For the plain sheet the day's title, the note if there is one, then the entries; for a
    // record's sheet the entries alone.
    QTest::addColumn<QStringList>("lines");
    // The rows together give the rule: a correction is offered when the day is not after today and
    // is either a workday or has attendance.
    QTest::addColumn<bool>("correction");

    // Filled with the date and the status first; the finished text then goes into the day's own
    // %1.
    const QString attended = R"("attendance":{"work_date":"%1","status":"%2","check_in":"2024-05-10T03:35:00Z"})";
    QTest::newRow("past workday, nothing recorded")
        << R"({"date":"2024-05-14","day_type":"workday","items":[],"attendance":null})" << false
        << QStringList{"Tuesday, 14 May", "No attendance recorded."} << true;
    QTest::newRow("today, nothing recorded")
        << R"({"date":"2024-05-15","day_type":"workday","items":[],"attendance":null})" << false
        << QStringList{"Wednesday, 15 May", "No attendance recorded."} << true;
    // The same empty workday reads differently once it lies ahead: nothing could have been
    // recorded yet, so there is nothing to correct.
    QTest::newRow("future workday")
        << R"({"date":"2024-05-16","day_type":"workday","items":[],"attendance":null})" << false
        << QStringList{"Thursday, 16 May", "A normal working day."} << false;
    QTest::newRow("past weekly off")
        << R"({"date":"2024-05-12","day_type":"weekly_off","items":[]})" << false
        << QStringList{"Sunday, 12 May", "Weekly off."} << false;
    QTest::newRow("future weekly off")
        << R"({"date":"2024-05-19","day_type":"weekly_off"})" << false
        << QStringList{"Sunday, 19 May", "Weekly off."} << false;
    // An entry without a description shows the name of its kind under the title. As the day has an
    // entry, no note such as "Weekly off." appears.
    QTest::newRow("past holiday: its entry, the kind's name, no correction")
        << R"({"date":"2024-05-01","day_type":"holiday","items":[{"kind":"holiday","title":"May Day"}]})" << false
        << QStringList{"Wednesday, 1 May", "May Day | Holiday"} << false;
    // Three ways to fill the line under a title: the description "4 PM", the kind's name when the
    // description is null, and "Event" for a kind the screen does not know.
    QTest::newRow("past workday with entries")
        << R"({"date":"2024-05-13","day_type":"workday","items":[{"kind":"event","title":"Town hall","description":"4 PM"},
              {"kind":"working_day","title":"Stock-taking","description":null},{"kind":"meeting","title":"Review"}]})" << false
        << QStringList{"Monday, 13 May", "Town hall | 4 PM", "Stock-taking | Working day", "Review | Event"} << true;
    // The same Sunday without attendance offers no correction, so here it is the record that
    // brings the button.
    QTest::newRow("attendance on a past weekly off")
        << QStringLiteral(R"({"date":"2024-05-12","day_type":"weekly_off","items":[],%1})").arg(attended.arg("2024-05-12", "off_day"))
        << true << QStringList{} << true;
    QTest::newRow("attendance today on a holiday, with its entry")
        << QStringLiteral(R"({"date":"2024-05-15","day_type":"holiday","items":[{"kind":"holiday","title":"Festival","description":"Closed"}],%1})")
               .arg(attended.arg("2024-05-15", "checked_in"))
        << true << QStringList{"Festival | Closed"} << true;
    // A record does not help a day still to come: 20 May is after today, so there is no
    // correction.
    QTest::newRow("attendance on a future day")
        << QStringLiteral(R"({"date":"2024-05-20","day_type":"workday","items":[],%1})").arg(attended.arg("2024-05-20", "leave"))
        << true << QStringList{} << false;
}

void TestCalendar::daySheet()
{
    QFETCH(QString, day);
    QFETCH(bool, details);
    QFETCH(QStringList, lines);
    QFETCH(bool, correction);
    const JsonValue record = json(day);
    CalendarScreen *screen = openScreen(reply({record}));
    QTRY_VERIFY(cell(screen, Json::s(record, "date")));
    cell(screen, Json::s(record, "date"))->click();
    QTRY_VERIFY(overlay());
    QWidget *panel = overlay()->panel();
    // The overlay can be up before its content is, hence a second wait for the widget that marks
    // the expected kind of sheet.
    QTRY_VERIFY(panel->findChild<QWidget *>(details ? QStringLiteral("qv_calendar_footer") : QStringLiteral("qv_calendar_sheet")));

    QStringList shown;
    if (details) {
        // The record's own sheet, the day's entries under it.
        QVERIFY(panel->findChild<QScrollArea *>(QStringLiteral("qv_day_sheet")));
        // An employee sees the record but gets no control to edit it; the way to a change is the
        // correction request.
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("qv_day_edit")));
    } else {
        shown << panel->findChild<QLabel *>(QStringLiteral("qv_calendar_day"))->text();
        // The note is optional: a day with entries has none, and the expected lines then go
        // straight from title to entries.
        if (auto *note = panel->findChild<QLabel *>(QStringLiteral("qv_calendar_note")))
            shown << note->text();
    }
    shown << itemTexts(panel);
    QCOMPARE(shown, lines);
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("qv_calendar_correction"));
    // Checks both directions, so a button on a day that should not offer one fails as well.
    QCOMPARE(button != nullptr, correction);
    if (button)
        QCOMPARE(button->text(), QStringLiteral("Request a correction"));
}

void TestCalendar::correctionClosesTheSheetFirst_data()
{
    QTest::addColumn<QString>("day");
    QTest::newRow("without attendance") << R"({"date":"2024-05-14","day_type":"workday","items":[]})";
    // Attendance opens the other sheet, whose button sits in its footer, so both sheets are tried.
    QTest::newRow("with attendance")
        << R"({"date":"2024-05-14","day_type":"workday","attendance":{"work_date":"2024-05-14","status":"absent"}})";
}

void TestCalendar::correctionClosesTheSheetFirst()
{
    QFETCH(QString, day);
    CalendarScreen *screen = openScreen(reply({json(day)}));
    QStringList made;
    // Notes the state at the very moment the requests page becomes current. A check after the
    // click would also pass if the sheet closed only later.
    const auto connection = connect(m_env->nav, &Navigator::currentChanged, this, [&](QWidget *page) {
        if (auto *requests = qobject_cast<RequestsScreen *>(page))
            made << QStringLiteral("%1 leave=%2 sheet=%3").arg(requests->date()).arg(requests->leave()).arg(overlay() ? "open" : "closed");
    });
    // The lambda refers to the local `made`, while the navigator outlives this function. The guard
    // cuts the connection on every way out, including the early return of a failed check.
    const auto disconnect = qScopeGuard([connection] { QObject::disconnect(connection); });
    QTRY_VERIFY(cell(screen, QStringLiteral("2024-05-14")));
    cell(screen, QStringLiteral("2024-05-14"))->click();
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>(QStringLiteral("qv_calendar_correction")));
    overlay()->findChild<QPushButton *>(QStringLiteral("qv_calendar_correction"))->click();
    // Exactly one entry: the page opened once, for the tapped day, as a correction and not a
    // leave, with no sheet over it.
    QTRY_COMPARE(made, QStringList{"2024-05-14 leave=0 sheet=closed"});
    // The calendar is still in the navigator, so the user can come back to it.
    QCOMPARE(Navigator::of(screen), m_env->nav);
}

void TestCalendar::appBarOpensRequests()
{
    // No wait for the month: the button has to be there and work before the reply comes.
    CalendarScreen *screen = openScreen(reply({}));
    QCOMPARE(screen->requestsButton()->toolTip(), QStringLiteral("Leave and corrections"));
    screen->requestsButton()->click();
    QTRY_VERIFY(qobject_cast<RequestsScreen *>(m_env->nav->currentPage()));
    // The calendar and the requests page on top of it: the button pushes a page and does not
    // replace the calendar.
    QCOMPARE(m_env->nav->depth(), 2);
}

// ---- the month ----

void TestCalendar::tiles_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("shown");

    // `leave` is a string here, and the tile must still read it as 3. The 4530 minutes make 4530 /
    // 60 = 75.5 hours, and 123456 is grouped the Indian way as 1,23,456.
    const char *summary = R"({"summary":{"present":12,"half_day":2,"absent":1,"leave":"3","worked_minutes":4530,"total_content":123456}})";
    QTest::newRow("content: the month's pieces") << "content" << summary
        << QStringList{"Present days 12", "Half days 2", "Absent 1", "On leave 3", "Hours 75.5", "Content 1,23,456"};
    // Days worked are present plus half days, 12 + 2 = 14, with a half day counted as a whole one.
    // The total of pieces in the same reply is left out.
    QTest::newRow("report writer: days worked, present and half") << "report" << summary
        << QStringList{"Present days 12", "Half days 2", "Absent 1", "On leave 3", "Hours 75.5", "Days worked 14"};
    QTest::newRow("nothing in the reply: zeros") << "report" << "{}"
        << QStringList{"Present days 0", "Half days 0", "Absent 0", "On leave 0", "Hours 0.0", "Days worked 0"};
}

void TestCalendar::tiles()
{
    QFETCH(QString, mode);
    QFETCH(QString, reply);
    QFETCH(QStringList, shown);
    // `reply` is the row's text here and hides the helper of that name. The bytes behind
    // constData() last until this call returns, which is long enough because signIn() uses them
    // within it.
    CalendarScreen *screen = openScreen(json(reply), mode.toLatin1().constData());
    QTRY_VERIFY(shownList(screen));
    QStringList tiles;
    // The list is compared as a whole, so the order of the tiles and their number are checked
    // along with the figures.
    for (const StatTile *tile : shownList(screen)->findChildren<StatTile *>())
        tiles << tile->labelLine()->text() + QLatin1Char(' ') + tile->shownFigure().first;
    QCOMPARE(tiles, shown);
    // No days: an empty grid and no list of entries.
    if (reply == QLatin1String("{}")) {
        QCOMPARE(grid(screen)->cells().size(), 0);
        QVERIFY(!shownList(screen)->findChild<AppCard *>(QStringLiteral("qv_calendar_entries")));
    }
}

void TestCalendar::monthEntries()
{
    // 2 May has no entries and must add no row. The last day has no date, and its entry must still
    // be listed, with "-" in the date's place.
    const JsonValue served = reply({
        json(R"({"date":"2024-05-01","day_type":"holiday","items":[{"kind":"holiday","title":"May Day"}]})"),
        json(R"({"date":"2024-05-02","day_type":"workday","items":[]})"),
        json(R"({"date":"2024-05-04","day_type":"workday","items":[{"kind":"event","title":"Town hall","description":"4 PM"},
                 {"kind":"working_day","title":"Stock-taking","description":null}]})"),
        json(R"({"date":null,"items":[{"kind":"event","title":"Undated","description":"Somewhere"}]})"),
    });
    CalendarScreen *screen = openScreen(served);
    QTRY_VERIFY(shownList(screen));
    auto *card = shownList(screen)->findChild<AppCard *>(QStringLiteral("qv_calendar_entries"));
    QVERIFY(card);
    // Every entry with its day's date, in the reply's order.
    QCOMPARE(itemTexts(card), (QStringList{"May Day | Wed, 1 May", "Town hall | Sat, 4 May \u00B7 4 PM", "Stock-taking | Sat, 4 May",
                                           "Undated | - \u00B7 Somewhere"}));
    const auto rows = card->findChildren<QWidget *>(QStringLiteral("qv_calendar_item"));
    // The first label of a row carries the colour name of the entry's kind.
    QCOMPARE(rows.first()->findChild<QLabel *>()->property("textColor").toString(), QStringLiteral("bad"));
    QCOMPARE(rows.at(1)->findChild<QLabel *>()->property("textColor").toString(), QStringLiteral("info"));
    // A working day is "good" in the list, though it gives no dot in the grid.
    QCOMPARE(rows.at(2)->findChild<QLabel *>()->property("textColor").toString(), QStringLiteral("good"));
}

void TestCalendar::todayOnlyInItsMonth()
{
    // Answers with whichever month was asked for: "2024-04" becomes 1 April and a full reply of 30
    // days.
    m_env->server.on("GET", "/work/month", [](const HttpRequest &r) {
        const QDate first = QDate::fromString(r.queryItems().value(0).second + QStringLiteral("-01"), Qt::ISODate);
        return TestReply::ok(monthReply(first));
    });
    CalendarScreen *screen = openScreen(nullptr);
    const auto selected = [&] {
        QStringList dates;
        if (MonthGrid *g = grid(screen))
            for (const MonthDayCell *c : g->cells())
                if (c->isSelected())
                    dates << c->date();
        return dates;
    };
    // The number of cells tells the months apart, 31 for May and 30 for April, so the wait cannot
    // end on the old month's grid.
    QTRY_VERIFY(grid(screen) && grid(screen)->cells().size() == 31);
    QCOMPARE(selected(), QStringList{"2024-05-15"});

    shownList(screen)->findChild<MonthNav *>()->previousButton()->click();
    QTRY_VERIFY(grid(screen) && grid(screen)->cells().size() == 30);
    QCOMPARE(screen->month(), QDate(2024, 4, 1));
    QCOMPARE(selected(), QStringList{});
    // The same day of another month is no match either.
    QVERIFY(grid(screen)->cells().at(14)->date() == QStringLiteral("2024-04-15"));
}

void TestCalendar::eachMonthLoadsAgain()
{
    m_env->server.on("GET", "/work/month", [](const HttpRequest &r) {
        const QDate first = QDate::fromString(r.queryItems().value(0).second + QStringLiteral("-01"), Qt::ISODate);
        return TestReply::ok(monthReply(first));
    });
    CalendarScreen *screen = openScreen(nullptr);
    // The month on show, taken from the first cell's date and not from screen->month(), so it
    // proves that the new days have arrived. Empty while there is no grid.
    const auto shownMonth = [&] {
        MonthGrid *g = grid(screen);
        return g && !g->cells().isEmpty() ? g->cells().first()->date().left(7) : QString();
    };
    QTRY_COMPARE(shownMonth(), QStringLiteral("2024-05"));
    shownList(screen)->findChild<MonthNav *>()->nextButton()->click();
    QTRY_COMPARE(shownMonth(), QStringLiteral("2024-06"));
    QCOMPARE(shownList(screen)->findChild<MonthNav *>()->titleLabel()->text(), QStringLiteral("June 2024"));
    shownList(screen)->findChild<MonthNav *>()->previousButton()->click();
    QTRY_COMPARE(shownMonth(), QStringLiteral("2024-05"));
    // May appears twice: going back asks the server again and does not reuse the earlier reply.
    QCOMPARE(requestedMonths(), (QStringList{"2024-05", "2024-06", "2024-05"}));
    // The month is the request's only parameter.
    QCOMPARE(m_env->server.last().queryItems().size(), 1);
}

// A month refreshed, then left before its reply came: that reply never shows, before or
// after the new month's own.
void TestCalendar::lateReplyOfAnotherMonthIsDropped_data()
{
    QTest::addColumn<bool>("lateFirst");
    QTest::newRow("late reply after the new month's") << false;
    QTest::newRow("late reply before the new month's") << true;
}

void TestCalendar::lateReplyOfAnotherMonthIsDropped()
{
    QFETCH(bool, lateFirst);
    // Keeping the responder leaves the request open, so the test decides when each reply arrives
    // and in which order.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/work/month", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    // A full month with one event on the 3rd. Its title shows which reply ended up on the screen.
    const auto body = [](QDate first, const char *title) {
        return TestReply::ok(monthReply(first, {{3, {{"items", {{{"kind", "event"}, {"title", title}}}}}}})).body;
    };
    CalendarScreen *screen = openScreen(nullptr);
    QTRY_COMPARE(held.size(), 1);
    held.at(0)->respond(200, body(QDate(2024, 5, 1), "May, first load"));
    QTRY_VERIFY(grid(screen));

    // The refresh of May stays unanswered as held[1]. May's list remains on show meanwhile, so its
    // arrow can still be clicked.
    screen->loader()->refresh();
    QTRY_COMPARE(held.size(), 2);
    shownList(screen)->findChild<MonthNav *>()->nextButton()->click();
    QTRY_COMPARE(held.size(), 3);
    // Fixes what the indexes below mean: 0 is May's first load, 1 its refresh, 2 June.
    QCOMPARE(requestedMonths(), (QStringList{"2024-05", "2024-05", "2024-06"}));

    // June is still loading here, so a screen that took any reply would show May under June's
    // header.
    if (lateFirst)
        held.at(1)->respond(200, body(QDate(2024, 5, 1), "May, late"));
    held.at(2)->respond(200, body(QDate(2024, 6, 1), "June"));
    QTRY_VERIFY(grid(screen));
    if (!lateFirst)
        held.at(1)->respond(200, body(QDate(2024, 5, 1), "May, late"));
    Settle::nothingMore(); // nothing to wait for: the late reply must change nothing
    QCOMPARE(screen->month(), QDate(2024, 6, 1));
    QCOMPARE(grid(screen)->cells().first()->date(), QStringLiteral("2024-06-01"));
    // Searches the whole screen, so a leftover "May, late" row anywhere would fail the comparison.
    QCOMPARE(itemTexts(screen), QStringList{"June | Mon, 3 Jun"});
}

// The way back from a month that is loading or failed: the header and its arrows stay.
void TestCalendar::monthHeaderStaysWhileLoadingOrFailed()
{
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/work/month", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    CalendarScreen *screen = openScreen(nullptr);
    // Searches the whole screen by visibility, since the month's own list, and the header in it,
    // is gone while loading or after a failure. The return type is spelled out because a pointer
    // and nullptr would not give the lambda one type.
    const auto shownNav = [&]() -> MonthNav * {
        for (MonthNav *nav : screen->findChildren<MonthNav *>())
            if (nav->isVisible())
                return nav;
        return nullptr;
    };
    // Before the first month came.
    QTRY_COMPARE(held.size(), 1);
    QVERIFY(shownNav());
    QCOMPARE(shownNav()->titleLabel()->text(), QStringLiteral("May 2024"));
    held.at(0)->respond(200, TestReply::ok(monthReply(QDate(2024, 5, 1))).body);
    QTRY_VERIFY(grid(screen));

    QTest::mouseClick(shownNav()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(held.size(), 2);
    // May's days must go as soon as the step is made and not stay under June's title until the
    // reply comes.
    QTRY_VERIFY(!grid(screen));
    QVERIFY(shownNav());
    QCOMPARE(shownNav()->titleLabel()->text(), QStringLiteral("June 2024"));
    held.at(1)->respond(500, TestReply::fail(500, QStringLiteral("server"), QStringLiteral("June is not there")).body);
    QTRY_VERIFY(screen->loader()->findChild<ErrorRetry *>()->isVisible());
    QCOMPARE(screen->loader()->findChild<ErrorRetry *>()->message(), QStringLiteral("June is not there"));
    // The error stands under the header, and the arrow leads back.
    MonthNav *nav = shownNav();
    QVERIFY(nav);
    // Both points are mapped to the screen's coordinates: the header's lower edge must not reach
    // below the loader's top edge.
    QVERIFY(nav->mapTo(screen, QPoint(0, nav->height())).y() <= screen->loader()->mapTo(screen, QPoint(0, 0)).y());
    QTest::mouseClick(nav->previousButton(), Qt::LeftButton);
    QTRY_COMPARE(held.size(), 3);
    held.at(2)->respond(200, TestReply::ok(monthReply(QDate(2024, 5, 1))).body);
    QTRY_VERIFY(grid(screen));
    QCOMPARE(screen->month(), QDate(2024, 5, 1));
    QCOMPARE(requestedMonths(), (QStringList{"2024-05", "2024-06", "2024-05"}));
    // One header, in the month's own place.
    QCOMPARE(shownNav(), shownList(screen)->findChild<MonthNav *>());

    // Stepping by keyboard: the arrow keeps the focus from month to month.
    QApplication::setActiveWindow(m_env->nav);
    // hasFocus() is true only in the active window, so the focus checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_env->nav));
    shownNav()->nextButton()->setFocus();
    QVERIFY(shownNav()->nextButton()->hasFocus());
    QTest::keyClick(shownNav()->nextButton(), Qt::Key_Space);
    QTRY_COMPARE(held.size(), 4);
    // June has not been answered yet, so this covers the change from the month's own header to the
    // one shown while loading. shownNav() is asked again because the visible header may be another
    // widget now.
    QCOMPARE(QApplication::focusWidget(), shownNav()->nextButton());
    held.at(3)->respond(200, TestReply::ok(monthReply(QDate(2024, 6, 1))).body);
    QTRY_VERIFY(grid(screen));
    // And once more after the reply, when the header is back in the month's list.
    QCOMPARE(QApplication::focusWidget(), shownNav()->nextButton());
}

// A page kept open across midnight and a month's end: today's mark and today's month again
// when it shows or is refreshed; a month the user stepped to stays.
void TestCalendar::monthFollowsTodayWhileOpen()
{
    m_env->server.on("GET", "/work/month", [](const HttpRequest &r) {
        const QDate first = QDate::fromString(r.queryItems().value(0).second + QStringLiteral("-01"), Qt::ISODate);
        return TestReply::ok(monthReply(first));
    });
    // 23:50 on 31 May in India.
    m_env->clock->set(QDateTime(QDate(2024, 5, 31), QTime(18, 20), Qt::UTC));
    CalendarScreen *screen = openScreen(nullptr);
    const auto selected = [&] {
        QStringList dates;
        if (MonthGrid *g = grid(screen))
            for (const MonthDayCell *c : g->cells())
                if (c->isSelected())
                    dates << c->date();
        return dates;
    };
    // Covers the calendar with an empty page and takes that away again, which is how the calendar
    // gets shown anew.
    const auto showAgain = [&] {
        m_env->nav->push(new QWidget);
        m_env->nav->pop();
    };
    QTRY_COMPARE(selected(), QStringList{"2024-05-31"});

    // 00:10 on 1 June: shown again, the page moves on to June.
    m_env->clock->set(QDateTime(QDate(2024, 5, 31), QTime(18, 40), Qt::UTC));
    showAgain();
    // In UTC it is still 31 May at 18:40, so this passes only if the page counts its days by
    // Indian time.
    QTRY_COMPARE(selected(), QStringList{"2024-06-01"});
    QCOMPARE(screen->month(), QDate(2024, 6, 1));
    QCOMPARE(shownList(screen)->findChild<MonthNav *>()->titleLabel()->text(), QStringLiteral("June 2024"));

    // The next day, refreshed while shown: today's mark moves.
    m_env->clock->set(QDateTime(QDate(2024, 6, 2), QTime(4, 30), Qt::UTC));
    // The button is clicked right after, so its existence is checked first.
    QVERIFY(screen->page()->header()->refreshButton());
    QTest::mouseClick(screen->page()->header()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(selected(), QStringList{"2024-06-02"});

    // A month chosen by the user stays past the next month's end; it is loaded again.
    shownList(screen)->findChild<MonthNav *>()->previousButton()->click();
    // From here the month is the user's choice: the clock stands in June while the page shows May.
    QTRY_COMPARE(screen->month(), QDate(2024, 5, 1));
    QTRY_VERIFY(grid(screen));
    m_env->clock->set(QDateTime(QDate(2024, 7, 1), QTime(4, 30), Qt::UTC));
    showAgain();
    // So far May, June, June refreshed, May by the arrow, and May again on being shown. Waiting
    // for the fifth request keeps the refresh below a separate, sixth one.
    QTRY_COMPARE(requestedMonths().size(), 5);
    QTest::mouseClick(screen->page()->header()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(requestedMonths().size(), 6);
    // Today is 1 July by now, and neither showing the page again nor refreshing it moved the
    // month.
    QCOMPARE(screen->month(), QDate(2024, 5, 1));
    QCOMPARE(requestedMonths(), (QStringList{"2024-05", "2024-06", "2024-06", "2024-05", "2024-05", "2024-05"}));
}

// ---- pictures ----

void TestCalendar::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three forms, two sizes and two themes make 12 pictures.
    for (const char *form : {"month", "details", "entries"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestCalendar::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Has to come before the screen is built, so its widgets start out with the right colours.
    applyTheme(dark ? Brightness::dark : Brightness::light);

    // A month as the stand-in's demo gives it: worked days up to today, a half day, an
    // absence, two days of leave, a holiday, an event, a working Saturday.
    std::map<int, JsonValue> extra;
    for (int d = 1; d <= 15; ++d) {
        const QDate date(2024, 5, d);
        // Leaves 5 and 12 May without a record; monthReply() makes them weekly offs.
        if (date.dayOfWeek() == 7)
            continue;
        const QString ymd = date.toString(Qt::ISODate);
        const char *status = d == 15 ? "checked_in" : d == 7 ? "half_day" : d == 9 ? "absent" : d == 13 || d == 14 ? "leave" : "present";
        JsonValue record = {{"work_date", ymd.toStdString()}, {"status", status}, {"work_location", d % 3 ? "office" : "home"}};
        // An absence or a leave has no times, minutes or counts, so those keys are left out of the
        // record.
        if (QLatin1String(status) != QLatin1String("absent") && QLatin1String(status) != QLatin1String("leave")) {
            // The last digit of the day becomes the last digit of the minute, which keeps it at
            // two digits: 8 May gives 03:48, 15 May 03:45.
            record["check_in"] = (ymd + QStringLiteral("T03:4%1:00Z").arg(d % 10)).toStdString();
            // Today's day is still running and has no check-out.
            record["check_out"] = d == 15 ? JsonValue() : JsonValue((ymd + QStringLiteral("T12:20:00Z")).toStdString());
            record["worked_minutes"] = d == 7 ? 290 : 500 + d;
            record["counts"] = {{"static_posts", d % 3}, {"reels", 1 + d % 2}};
            // The sum of the two counts above. For 8 May that is 2 posts and 1 reel, so 3.
            record["total_content"] = d % 3 + 1 + d % 2;
        }
        extra[d] = {{"attendance", record}};
    }
    // Replaces what the loop stored for the 1st, so the holiday has no attendance.
    extra[1] = {{"day_type", "holiday"}, {"attendance", nullptr},
                {"items", {{{"kind", "holiday"}, {"title", "May Day"}, {"description", "Office closed."}}}}};
    // Adds to the loop's entry and does not replace it: today keeps its attendance and gets an
    // event as well.
    extra[15]["items"] = {{{"kind", "event"}, {"title", "Town hall"}, {"description", "4:30 PM in the big room. Snacks after."}}};
    extra[25] = {{"items", {{{"kind", "working_day"}, {"title", "Working Saturday"}, {"description", "Stock-taking day."}}}}};
    extra[28] = {{"day_type", "holiday"}, {"items", {{{"kind", "holiday"}, {"title", "Founders' day"}}}}};
    JsonValue served = monthReply(QDate(2024, 5, 1), extra);
    // Takes the place of the empty summary. The figures are fixed and not added up from the days
    // above.
    served["summary"] = {{"present", 9}, {"half_day", 1}, {"absent", 1}, {"leave", 2}, {"worked_minutes", 5120}, {"total_content", 31}};

    CalendarScreen *screen = openScreen(served, "content", size);
    QTRY_VERIFY(grid(screen));
    if (form != QLatin1String("month")) {
        // 15 May has attendance and opens the record's sheet; 1 May has only its holiday and opens
        // the plain one.
        cell(screen, form == QLatin1String("details") ? QStringLiteral("2024-05-15") : QStringLiteral("2024-05-01"))->click();
        QTRY_VERIFY(overlay());
    }
    // Gives the layout and an opening sheet a moment to be drawn before the picture is taken.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("calendar-") + form, size, dark));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
