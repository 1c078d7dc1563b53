// The administrators' company calendar against the test server: the dot of each day, the day
// sheet, the entry form and what it sends, removal with its question, the months asked for as
// the administrator steps across a year, and the empty month.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/admin/admin_calendar_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tab_order.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/month_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <map>

namespace {

// 00:30 on Tuesday 1 December 2026 in India, still 30 November in UTC.
const QDateTime kNow(QDate(2026, 11, 30), QTime(19, 0), Qt::UTC);

// Lets a test write its data as raw JSON text, so a row can hold shapes that typed builders make
// awkward, such as a null or a stray string among the entries.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// Every day of the month from the 1st, Sundays off, with `extra` merged into the days it names.
JsonValue monthReply(QDate first, const std::map<int, JsonValue> &extra = {})
{
    JsonValue days = JsonValue::array();
    // Steps day by day until the month number changes, so the length needs no table: from 1
    // December it yields 31 days. `first` has to be a valid date and the 1st, since days before it
    // would be missing.
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        JsonValue day = {{"date", d.toString(Qt::ISODate).toStdString()},
                         {"day_type", d.dayOfWeek() == 7 ? "weekly_off" : "workday"},
                         {"items", JsonValue::array()}};
        // The key is the day of the month. The merge works on the day's own fields: one that is
        // named replaces the default, the others stay. In December 2026 a "day_type" of "workday"
        // for day 20, a Sunday, replaces "weekly_off" while the date remains.
        if (const auto it = extra.find(d.day()); it != extra.end())
            day.update(it->second);
        days.push_back(day);
    }
    return {{"days", days}};
}

// Turns the request's "2026-12" into 1 December 2026. It reads the first query item by position,
// whatever its name; monthsAcrossTheYear checks that a month request carries a single item.
QDate monthOf(const HttpRequest &r) { return QDate::fromString(r.queryItems().value(0).second + QStringLiteral("-01"), Qt::ISODate); }

// Gives a dot's colour as a word, so the rows of dots_data stay readable and don't depend on a
// theme's values. An invalid colour, meaning no dot, becomes "none".
QString colourName(const QColor &colour)
{
    const AppColors &c = ThemeX::c();
    if (!colour.isValid())
        return QStringLiteral("none");
    const std::pair<QColor, const char *> names[] = {{c.good, "good"}, {c.bad, "bad"}, {c.info, "info"}};
    for (const auto &[known, name] : names)
        if (colour == known)
            return QString::fromLatin1(name);
    // A colour outside the list comes back as its hex text. That matches no expected word, so the
    // failing comparison prints the colour that was found.
    return colour.name();
}

// The entries under `root` as "title | line (remove)".
QStringList itemTexts(const QWidget *root)
{
    QStringList rows;
    if (root)
        for (const QWidget *row : root->findChildren<QWidget *>(QStringLiteral("qv_admin_calendar_item")))
            rows << row->findChild<QLabel *>(QStringLiteral("qv_item_title"))->text() + QStringLiteral(" | ")
                        + row->findChild<QLabel *>(QStringLiteral("qv_item_line"))->text()
                        + (row->findChild<QPushButton *>(QStringLiteral("qv_admin_calendar_remove")) ? QStringLiteral(" (remove)")
                                                                                                     : QString());
    return rows;
}

} // namespace

// Qt Test runs init() and cleanup() around every test and around every data row, so each row has
// its own server, navigator and request log. The helpers look widgets up afresh on each call
// instead of keeping pointers, because a load or a closing overlay changes what is on show; most
// return null until their widget is there, which is why tests poll them with QTRY_ macros.
class TestAdminCalendar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dots_data();
    void dots();
    void emptyMonth_data();
    void emptyMonth();
    void monthEntries();
    void monthsAcrossTheYear();
    void failedMonthKeepsItsHeader();

    void daySheet_data();
    void daySheet();
    void daySheetOpensTheFormForItsDay();
    void addButtonUsesIndiasToday();
    void pickerRangeFollowsTheChosenDate();

    void submit_data();
    void submit();
    void refusalKeepsTheForm();
    void formByKeyboard();
    void successWithoutDataClosesAndReloadsOnce();

    void remove_data();
    void remove();
    void unaddressableEntrySendsNothing_data();
    void unaddressableEntrySendsNothing();

    void renders_data();
    void renders();

private:
    // With `served` null each request is answered with a generated month for the month it asks
    // for. With a value, that same reply answers whatever month is asked.
    AdminCalendarScreen *openScreen(const JsonValue &served = nullptr, QSize size = {1280, 820});
    PageList *shownList(const AdminCalendarScreen *screen) const;
    MonthGrid *grid(const AdminCalendarScreen *screen) const;
    MonthDayCell *cell(const AdminCalendarScreen *screen, const QString &date) const;
    Overlay *overlay() const;
    CalendarEntryForm *form() const;
    QString overlayTitle() const;
    // The day sheet, while its overlay is open.
    QWidget *openSheet() const;
    HttpRequest lastOf(const QByteArray &method) const;
    QPushButton *button(const char *name) const;
    QStringList requestedMonths() const;
    qsizetype count(const QByteArray &method, const QByteArray &prefix) const;

    // Holds the server, the context and the navigator for one test. Pointers the helpers return
    // belong to its widgets and mustn't be used after cleanup().
    std::unique_ptr<ScreenFixture> m_env;
};

void TestAdminCalendar::init()
{
    // The clock is set to `kNow`, so "today" is 1 December 2026 in India on every run.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow});
}

void TestAdminCalendar::cleanup()
{
    m_env.reset();
}

AdminCalendarScreen *TestAdminCalendar::openScreen(const JsonValue &served, QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Priya Shah"}, {"role", "admin"}});
    // The route is set up before the screen exists, so its first request already finds an answer,
    // whenever the screen sends it.
    if (!served.is_null())
        m_env->server.on("GET", "/admin/calendar", TestReply::ok(served));
    else
        m_env->server.on("GET", "/admin/calendar", [](const HttpRequest &r) { return TestReply::ok(monthReply(monthOf(r))); });
    auto *screen = new AdminCalendarScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Null while the loader shows something other than a loaded page, such as an error, or when there
// is no loader yet. Waiting for a non-null result is therefore the way to wait for the month to
// arrive.
PageList *TestAdminCalendar::shownList(const AdminCalendarScreen *screen) const
{
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

MonthGrid *TestAdminCalendar::grid(const AdminCalendarScreen *screen) const
{
    PageList *list = shownList(screen);
    return list ? list->findChild<MonthGrid *>(QStringLiteral("qv_admin_calendar_grid")) : nullptr;
}

// Finds a day by its ISO text, as in "2026-12-14". Null both while the month is loading and when
// the reply had no such day, so callers wait for it before they click.
MonthDayCell *TestAdminCalendar::cell(const AdminCalendarScreen *screen, const QString &date) const
{
    if (MonthGrid *g = grid(screen))
        for (MonthDayCell *c : g->cells())
            if (c->date() == date)
                return c;
    return nullptr;
}

Overlay *TestAdminCalendar::overlay() const
{
    Overlay *open = nullptr;
    // A closed overlay can still be among the navigator's children, hence the isClosed() check. If
    // several are open, the last one found is returned.
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            open = o;
    return open;
}

// A form whose overlay has closed counts as gone even if its object still exists, so `!form()`
// means "the form has closed" and not "the form has been deleted".
CalendarEntryForm *TestAdminCalendar::form() const
{
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            if (auto *f = o->findChild<CalendarEntryForm *>())
                return f;
    return nullptr;
}

// Skips closed overlays as form() does. Tests use it to prove that the day sheet has gone by the
// time the next overlay is up.
QWidget *TestAdminCalendar::openSheet() const
{
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            if (auto *sheet = o->findChild<QWidget *>(QStringLiteral("qv_admin_calendar_sheet")))
                return sheet;
    return nullptr;
}

// Later matches overwrite earlier ones, leaving the newest. With no match the result is an empty
// request, so callers check count() first to keep a missing request from looking like a wrong one.
HttpRequest TestAdminCalendar::lastOf(const QByteArray &method) const
{
    HttpRequest found;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method == method)
            found = r;
    return found;
}

// The first label of the open overlay: a form sheet's or a question's title.
QString TestAdminCalendar::overlayTitle() const
{
    Overlay *o = overlay();
    const QList<QLabel *> labels = o ? o->findChildren<QLabel *>() : QList<QLabel *>();
    // Relies on the title coming before the overlay's other labels in the widget tree.
    // isVisibleTo() asks whether the label is hidden within the overlay itself, so the answer
    // doesn't depend on the overlay being on screen already; hidden and empty labels are passed
    // over.
    for (const QLabel *label : labels)
        if (!label->text().isEmpty() && label->isVisibleTo(o))
            return label->text();
    return QString();
}

QPushButton *TestAdminCalendar::button(const char *name) const
{
    // Searches the whole window, not just the navigator, and accepts a visible button only,
    // because a hidden one may bear the same name. Null when there is none.
    for (QPushButton *b : m_env->nav->window()->findChildren<QPushButton *>(QString::fromLatin1(name)))
        if (b->isVisible())
            return b;
    return nullptr;
}

// The months asked for, oldest first, as "month=2026-12". Keeping the parameter's name checks that
// too, and the number of entries serves the tests as the number of times the month was loaded.
QStringList TestAdminCalendar::requestedMonths() const
{
    QStringList months;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method == "GET" && r.path == "/admin/calendar")
            months << r.queryItems().value(0).first + QLatin1Char('=') + r.queryItems().value(0).second;
    return months;
}

qsizetype TestAdminCalendar::count(const QByteArray &method, const QByteArray &prefix) const
{
    qsizetype n = 0;
    // The comparison adds 0 or 1. As the path is matched by its start, "/admin/calendar" also
    // counts "/admin/calendar/12", so a count of zero rules out a request for any single entry as
    // well.
    for (const HttpRequest &r : m_env->server.requests())
        n += r.method == method && r.path.startsWith(prefix);
    return n;
}

// ---- the month ----

void TestAdminCalendar::dots_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("colour");
    const char *holiday = R"({"kind":"holiday","title":"Festival"})";
    const char *event = R"({"kind":"event","title":"Town hall"})";
    const char *working = R"({"kind":"working_day","title":"Stock-taking"})";
    // Joins two entries with a comma, ready to stand between the brackets of "items". In the three
    // rows that use it the entry that must win comes second, so a dot taken from the first entry
    // would fail.
    const auto both = [](const char *a, const char *b) { return QStringLiteral("%1,%2").arg(QLatin1String(a), QLatin1String(b)); };
    QTest::newRow("holiday and event: holiday") << both(event, holiday) << "bad";
    QTest::newRow("holiday and working day: holiday") << both(working, holiday) << "bad";
    QTest::newRow("working day and event: working day") << both(event, working) << "good";
    QTest::newRow("event") << QString::fromLatin1(event) << "info";
    // A kind the calendar doesn't know leaves the day without a dot, though it has an entry.
    QTest::newRow("unknown kind: none") << R"({"kind":"meeting","title":"Review"})" << "none";
    // The bare string is passed over and the event after it still colours the day, so one bad
    // entry doesn't spoil the others.
    QTest::newRow("an entry that is no record is dropped") << R"("holiday",{"kind":"event"})" << "info";
    QTest::newRow("no entries") << "" << "none";
}

void TestAdminCalendar::dots()
{
    QFETCH(QString, items);
    QFETCH(QString, colour);
    const JsonValue day = json(QStringLiteral(R"({"date":"2026-12-10","day_type":"workday","items":[%1]})").arg(items));
    AdminCalendarScreen *screen = openScreen({{"days", {day}}});
    QTRY_VERIFY(grid(screen));
    // The reply names one day of December, so one cell is expected: the grid shows the days it is
    // served and doesn't fill up the month itself.
    QCOMPARE(grid(screen)->cells().size(), 1);
    QCOMPARE(colourName(grid(screen)->cells().first()->dot()), colour);
}

void TestAdminCalendar::emptyMonth_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("cells");
    // Three ways of having no entries, an empty list, no "items" at all and a null, must all read
    // the same. The days keep their cells, so there are 3.
    QTest::newRow("days without entries") << R"({"days":[{"date":"2026-12-01","day_type":"workday","items":[]},
        {"date":"2026-12-02","day_type":"workday"},{"date":"2026-12-03","items":null}]})" << 3;
    // All three entries are dropped because none is an object. The month then counts as empty
    // although "items" isn't, and the day keeps its cell.
    QTest::newRow("entries that are no records") << R"({"days":[{"date":"2026-12-01","items":["holiday",null,3]}]})" << 1;
    QTest::newRow("no days") << R"({"days":[]})" << 0;
    // A reply of the wrong shape is shown as a month without days, not as an error.
    QTest::newRow("a reply that is no record") << R"(["2026-12-01"])" << 0;
}

void TestAdminCalendar::emptyMonth()
{
    QFETCH(QString, reply);
    QFETCH(int, cells);
    AdminCalendarScreen *screen = openScreen(json(reply));
    // The grid must be there even when it has 0 cells; the empty state comes in addition to it,
    // not in its place.
    QTRY_VERIFY(grid(screen));
    QCOMPARE(grid(screen)->cells().size(), cells);
    auto *empty = shownList(screen)->findChild<EmptyState *>(QStringLiteral("qv_admin_calendar_empty"));
    QVERIFY(empty);
    QCOMPARE(empty->title(), QStringLiteral("Nothing scheduled this month"));
    QCOMPARE(empty->message(), QStringLiteral("Tap a day to add a holiday or event."));
    QCOMPARE(itemTexts(shownList(screen)), QStringList{});
}

void TestAdminCalendar::monthEntries()
{
    // The entry with id 4 has no title and yet keeps its row, with an empty title. 5 December has
    // no entries and so gives no row. The ids cover a number, a text and a null, and the null is
    // the one that costs its entry the removal button.
    const JsonValue served = json(R"({"days":[
        {"date":"2026-12-04","day_type":"holiday","items":[{"id":3,"kind":"holiday","title":"Festival","description":"Closed"},
                                                         {"id":4,"kind":"event","description":null}]},
        {"date":"2026-12-05","day_type":"workday","items":[]},
        {"date":"2026-12-06","day_type":"workday","items":[{"id":"A7","kind":"working_day","title":"Stock-taking"},
                                                         {"id":null,"kind":"event","title":"Without an id"}]}]})");
    AdminCalendarScreen *screen = openScreen(served);
    QTRY_VERIFY(shownList(screen));
    QVERIFY(!shownList(screen)->findChild<EmptyState *>(QStringLiteral("qv_admin_calendar_empty")));
    // In the order of the days, then of each day's entries; the kind with blanks, never the
    // description; an entry that cannot be addressed offers no removal.
    QCOMPARE(itemTexts(shownList(screen)->findChild<AppCard *>(QStringLiteral("qv_admin_calendar_entries"))),
             (QStringList{"Festival | Fri, 4 Dec \u00B7 holiday (remove)", " | Fri, 4 Dec \u00B7 event (remove)",
                          "Stock-taking | Sun, 6 Dec \u00B7 working day (remove)", "Without an id | Sun, 6 Dec \u00B7 event"}));
    // first() needs a list that isn't empty; the comparison above has already shown three rows
    // with a removal button.
    const auto remove = shownList(screen)->findChildren<QPushButton *>(QStringLiteral("qv_admin_calendar_remove"));
    QCOMPARE(remove.first()->toolTip(), QStringLiteral("Remove"));
    QCOMPARE(screen->addButton()->toolTip(), QStringLiteral("Add to calendar"));
}

// A month that fails shows its error under the header, whose arrows lead back.
void TestAdminCalendar::failedMonthKeepsItsHeader()
{
    AdminCalendarScreen *screen = openScreen();
    // Replaces the route that openScreen() set. The first load asks for December, which both
    // handlers answer alike, so it doesn't matter which of them serves it; January then fails with
    // a 500.
    m_env->server.on("GET", "/admin/calendar", [](const HttpRequest &r) {
        return monthOf(r).month() == 1 ? TestReply::fail(500, QStringLiteral("server"), QStringLiteral("Not now"))
                                       : TestReply::ok(monthReply(monthOf(r)));
    });
    // Looks through the whole screen instead of shownList(), which is null while the error is
    // shown. Visibility picks the header in use, and the search is repeated on each call since the
    // header on show can change with the content.
    const auto shownNav = [&]() -> MonthNav * {
        for (MonthNav *nav : screen->findChildren<MonthNav *>())
            if (nav->isVisible())
                return nav;
        return nullptr;
    };
    QTRY_VERIFY(grid(screen));
    QTest::mouseClick(shownNav()->nextButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->loader()->findChild<ErrorRetry *>()->isVisible());
    QVERIFY(shownNav());
    QCOMPARE(shownNav()->titleLabel()->text(), QStringLiteral("January 2027"));
    QTest::mouseClick(shownNav()->previousButton(), Qt::LeftButton);
    QTRY_VERIFY(grid(screen));
    QCOMPARE(screen->month(), QDate(2026, 12, 1));
    // December appears twice: going back loads the month again and doesn't reuse the first reply.
    QCOMPARE(requestedMonths(), (QStringList{"month=2026-12", "month=2027-01", "month=2026-12"}));
}

void TestAdminCalendar::monthsAcrossTheYear()
{
    AdminCalendarScreen *screen = openScreen();
    const auto nav = [&]() -> MonthNav * {
        PageList *list = shownList(screen);
        return list ? list->findChild<MonthNav *>() : nullptr;
    };
    // Reads the month from the first cell, "2026-12-01" cut to "2026-12", and so from the reply
    // that was drawn. screen->month() alone wouldn't tell that the new days have arrived. Empty
    // while loading, which keeps QTRY_COMPARE waiting.
    const auto shown = [&] {
        MonthGrid *g = grid(screen);
        return g && !g->cells().isEmpty() ? g->cells().first()->date().left(7) : QString();
    };
    // India's month, though UTC is still in November.
    QTRY_COMPARE(shown(), QStringLiteral("2026-12"));
    QCOMPARE(screen->month(), QDate(2026, 12, 1));
    // Safe to follow the pointer here because the wait above has seen a loaded list. The same
    // order, wait and then click, holds for each later step.
    nav()->nextButton()->click();
    QTRY_COMPARE(shown(), QStringLiteral("2027-01"));
    QCOMPARE(nav()->titleLabel()->text(), QStringLiteral("January 2027"));
    QCOMPARE(screen->month(), QDate(2027, 1, 1));
    nav()->previousButton()->click();
    QTRY_COMPARE(shown(), QStringLiteral("2026-12"));
    nav()->previousButton()->click();
    QTRY_COMPARE(shown(), QStringLiteral("2026-11"));
    // One request for each step, in order, with the year changing in both directions between
    // December and January.
    QCOMPARE(requestedMonths(), (QStringList{"month=2026-12", "month=2027-01", "month=2026-12", "month=2026-11"}));
    QCOMPARE(m_env->server.last().queryItems().size(), 1);
}

// ---- the day sheet ----

void TestAdminCalendar::daySheet_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("lines");
    // Covers what an entry's line shows. "Closed" is shown as it is; an empty description stays
    // empty, which leaves two blanks in "Lunch |  (remove)"; a missing or null one gives way to
    // the kind, with "working_day" written as "working day". The string "stray" gets no row.
    QTest::newRow("holiday: description, empty description, none, null")
        << R"({"date":"2026-12-07","day_type":"holiday","items":[{"id":1,"kind":"holiday","title":"Festival","description":"Closed"},
              {"id":2,"kind":"event","title":"Lunch","description":""},{"id":3,"kind":"working_day","title":"Audit"},
              {"id":4,"kind":"event","title":"Drive","description":null},"stray"]})"
        << QStringList{"Monday, 7 December", "Holiday", "Festival | Closed (remove)", "Lunch |  (remove)",
                       "Audit | working day (remove)", "Drive | event (remove)"};
    QTest::newRow("weekly off, nothing on it")
        << R"({"date":"2026-12-06","day_type":"weekly_off","items":[]})" << QStringList{"Sunday, 6 December", "Weekly off"};
    QTest::newRow("workday")
        << R"({"date":"2026-12-08","day_type":"workday"})" << QStringList{"Tuesday, 8 December", "Working day"};
    // An unknown day type falls back to "Working day". The entry has no id, so its line ends
    // without "(remove)".
    QTest::newRow("another day type reads as a working day")
        << R"({"date":"2026-12-08","day_type":"maybe","items":[{"kind":"event","title":"No id"}]})"
        << QStringList{"Tuesday, 8 December", "Working day", "No id | event"};
}

void TestAdminCalendar::daySheet()
{
    QFETCH(QString, day);
    QFETCH(QStringList, lines);
    const JsonValue record = json(day);
    AdminCalendarScreen *screen = openScreen({{"days", {record}}});
    QTRY_VERIFY(cell(screen, Json::s(record, "date")));
    cell(screen, Json::s(record, "date"))->click();
    QTRY_VERIFY(overlay() && overlay()->findChild<QWidget *>(QStringLiteral("qv_admin_calendar_sheet")));
    QWidget *sheet = overlay()->findChild<QWidget *>(QStringLiteral("qv_admin_calendar_sheet"));
    // Puts the day and its type ahead of the entries, in the order of the `lines` column, so a
    // single comparison covers the whole sheet.
    QStringList shown{sheet->findChild<QLabel *>(QStringLiteral("qv_admin_calendar_day"))->text(),
                      sheet->findChild<QLabel *>(QStringLiteral("qv_admin_calendar_type"))->text()};
    shown << itemTexts(sheet);
    QCOMPARE(shown, lines);
    QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("qv_admin_calendar_day_add"))->text(),
             QStringLiteral("Add holiday or event"));
}

void TestAdminCalendar::daySheetOpensTheFormForItsDay()
{
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(cell(screen, QStringLiteral("2026-12-14")));
    cell(screen, QStringLiteral("2026-12-14"))->click();
    // Waits for the button to be visible, not merely for the click to return, as the sheet opens
    // in its own time.
    QTRY_VERIFY(button("qv_admin_calendar_day_add"));
    button("qv_admin_calendar_day_add")->click();
    QTRY_VERIFY(form());
    // The day sheet went before the form opened.
    QVERIFY(!openSheet());
    // One date in three forms: short in the title, ISO in the form's own value, and long in the
    // date field.
    QCOMPARE(overlayTitle(), QStringLiteral("Add to Mon, 14 Dec"));
    QCOMPARE(form()->date(), QStringLiteral("2026-12-14"));
    QCOMPARE(form()->dateField()->value(), QStringLiteral("Monday, 14 December"));
}

void TestAdminCalendar::addButtonUsesIndiasToday()
{
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(grid(screen));
    // Moves to January first, so that today and the month on show differ. The form must then start
    // at 1 December 2026 and not at a day in January.
    shownList(screen)->findChild<MonthNav *>()->nextButton()->click();
    QTRY_COMPARE(screen->month(), QDate(2027, 1, 1));
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    QCOMPARE(form()->date(), QStringLiteral("2026-12-01"));
    QCOMPARE(overlayTitle(), QStringLiteral("Add to Tue, 1 Dec"));
    // The form's start: a holiday, everyone told, empty texts.
    QCOMPARE(form()->typeField()->key(), QStringLiteral("holiday"));
    QCOMPARE(form()->typeField()->combo()->currentText(), QStringLiteral("Holiday (no attendance needed)"));
    QVERIFY(form()->notifySwitch()->isOn());
    // The limits sit in the input itself, so typing stops at 120 characters for the title and 500
    // for the description.
    QCOMPARE(form()->titleField()->edit()->maxLength(), 120);
    QCOMPARE(form()->descriptionField()->edit()->maxLength(), 500);
    // The sheet's title names the date the form now holds.
    form()->setDate(QStringLiteral("2027-03-09"));
    QCOMPARE(overlayTitle(), QStringLiteral("Add to Tue, 9 Mar"));
}

void TestAdminCalendar::pickerRangeFollowsTheChosenDate()
{
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    // Accepts a visible picker only, so a calendar left from an earlier opening isn't mistaken for
    // the one just opened.
    const auto calendar = [this]() -> QCalendarWidget * {
        for (QCalendarWidget *c : m_env->nav->window()->findChildren<QCalendarWidget *>(QStringLiteral("qv_picker_calendar")))
            if (c->isVisible())
                return c;
        return nullptr;
    };
    // Emits the field's signal directly, which is what the form acts on to show the picker, so the
    // test doesn't depend on where the field would have to be clicked.
    emit form()->dateField()->opened();
    QTRY_VERIFY(calendar());
    QCOMPARE(calendar()->selectedDate(), QDate(2026, 12, 1));
    // The range is counted in days from the date the form holds: from 1 December 2026 it runs from
    // 1 December 2025 to 30 November 2028, a day short of two years because 2028 is a leap year.
    QCOMPARE(calendar()->minimumDate(), QDate(2026, 12, 1).addDays(-365));
    QCOMPARE(calendar()->maximumDate(), QDate(2026, 12, 1).addDays(730));
    calendar()->setSelectedDate(QDate(2027, 12, 20));
    button("qv_picker_ok")->click();
    QTRY_COMPARE(form()->date(), QStringLiteral("2027-12-20"));
    QCOMPARE(form()->dateField()->value(), QStringLiteral("Monday, 20 December"));
    QCOMPARE(overlayTitle(), QStringLiteral("Add to Mon, 20 Dec"));

    emit form()->dateField()->opened();
    QTRY_VERIFY(calendar());
    // The range has moved with the choice: 730 days after 20 December 2027 is 19 December 2029. A
    // range fixed around today would still end in 2028.
    QCOMPARE(calendar()->maximumDate(), QDate(2027, 12, 20).addDays(730));
    QCOMPARE(calendar()->minimumDate(), QDate(2027, 12, 20).addDays(-365));
    button("qv_picker_cancel")->click();
    // The picker has to be gone before the next one is opened, or calendar() could return the old
    // one. Cancelling leaves the date as it was.
    QTRY_VERIFY(!calendar());
    QCOMPARE(form()->date(), QStringLiteral("2027-12-20"));

    // A date that does not read as one opens at today.
    form()->setDate(QStringLiteral("soon"));
    emit form()->dateField()->opened();
    QTRY_VERIFY(calendar());
    QCOMPARE(calendar()->selectedDate(), QDate(2026, 12, 1));
    button("qv_picker_cancel")->click();
    QTRY_VERIFY(!calendar());
}

// ---- adding ----

void TestAdminCalendar::submit_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // An empty kind leaves the type field untouched, so the row also checks that the form's
    // default is sent.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("switchOff");
    QTest::addColumn<QString>("body"); // empty: nothing sent, the title's error shown

    QTest::newRow("empty title") << "" << "Closed" << "" << false << "";
    // Blanks and tabs are trimmed before the title is checked, so this counts as no title.
    QTest::newRow("blanks only") << "   \t " << "" << "event" << false << "";
    QTest::newRow("trimmed, empty description, everyone told")
        << "  Founders' day " << "" << "" << false
        << R"({"day":"2026-12-01","kind":"holiday","title":"Founders' day","description":"","notify":true})";
    QTest::newRow("event with description, nobody told")
        << "Town hall" << "  4 PM in the big room  " << "event" << true
        << R"({"day":"2026-12-01","kind":"event","title":"Town hall","description":"4 PM in the big room","notify":false})";
    // A description of one blank is sent as an empty text: the field is still present in the body,
    // not left out.
    QTest::newRow("working day")
        << "Stock-taking" << " " << "working_day" << false
        << R"({"day":"2026-12-01","kind":"working_day","title":"Stock-taking","description":"","notify":true})";
}

void TestAdminCalendar::submit()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, kind);
    QFETCH(bool, switchOff);
    QFETCH(QString, body);
    m_env->server.on("POST", "/admin/calendar", TestReply::ok({{"item", {{"id", 9}}}}));
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    CalendarEntryForm *f = form();
    f->titleField()->setText(title);
    f->descriptionField()->setText(description);
    if (!kind.isEmpty()) {
        QComboBox *combo = f->typeField()->combo();
        combo->setCurrentIndex(combo->findData(kind));
        // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(). The
        // test therefore sends it by hand, and the check of kind() below confirms that the form
        // took the choice.
        emit combo->activated(combo->currentIndex());
        QCOMPARE(f->kind(), kind);
    }
    if (switchOff) {
        f->notifySwitch()->click();
        QVERIFY(!f->notifySwitch()->isOn());
    }
    f->addButton()->click();
    if (body.isEmpty()) {
        QTRY_COMPARE(f->titleField()->error(), std::optional<QString>(QStringLiteral("Give it a title")));
        Settle::nothingMore(); // nothing to wait for: no request may go out
        QCOMPARE(count("POST", "/admin/calendar"), 0);
        // The same form is still open, so the administrator can put the title right without
        // starting over.
        QCOMPARE(form(), f);
        return;
    }
    QTRY_COMPARE(count("POST", "/admin/calendar"), 1);
    // Both sides are parsed first, so the comparison is about the fields and their values and not
    // about spacing in the JSON text.
    QCOMPARE(qs(parsed(lastOf("POST").body)), qs(json(body)));
    // Once the form has closed `f` may point to a deleted object, so nothing after this uses it.
    QTRY_VERIFY(!form());
    QTRY_COMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Added to the calendar"));
}

// Tab walks the form as it reads, and Enter in a field hands it in (its one primary action).
void TestAdminCalendar::formByKeyboard()
{
    AdminCalendarScreen *screen = openScreen();
    m_env->nav->activateWindow();
    // Keyboard focus works only in an active window; without this wait setFocus() and the key
    // press might have no effect.
    QVERIFY(QTest::qWaitForWindowActive(m_env->nav));
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    CalendarEntryForm *f = form();
    // The walk starts at the date field and covers the overlay's panel, so its buttons are
    // included. An empty list means that no fault was found.
    QCOMPARE(tabOrderFaults(overlay()->panel(), f->findChild<QWidget *>(QStringLiteral("qv_calendar_entry_date"))),
             QStringList());
    QWidget *title = f->titleField()->input();
    title->setFocus();
    // The title is left empty on purpose: its error shows that Enter reached the form's check, and
    // no entry has to be sent to prove it.
    QTest::keyClick(title, Qt::Key_Return);
    QTRY_COMPARE(f->titleField()->error(), std::optional<QString>(QStringLiteral("Give it a title")));
    QCOMPARE(count("POST", "/admin/calendar"), 0);
}

void TestAdminCalendar::refusalKeepsTheForm()
{
    m_env->server.on("POST", "/admin/calendar", TestReply::fail(422, QStringLiteral("invalid_input"), QStringLiteral("Pick a real day.")));
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    CalendarEntryForm *f = form();
    // The blanks around the title show that a refusal leaves the field as typed, even though the
    // text is trimmed for sending.
    f->titleField()->setText(QStringLiteral(" Festival "));
    f->descriptionField()->setText(QStringLiteral("Closed"));
    f->typeField()->combo()->setCurrentIndex(1);
    emit f->typeField()->combo()->activated(1);
    f->addButton()->click();
    QTRY_COMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Pick a real day."));
    // The button is busy while the request runs. It must become usable again after a refusal, or
    // the form could not be sent a second time.
    QTRY_VERIFY(!f->addButton()->isBusy());
    QCOMPARE(form(), f);
    QCOMPARE(f->titleField()->text(), QStringLiteral(" Festival "));
    QCOMPARE(f->descriptionField()->text(), QStringLiteral("Closed"));
    QCOMPARE(f->kind(), QStringLiteral("event"));
    // The server's refusal appears as a message and isn't pinned on the title, which passed the
    // form's own check.
    QCOMPARE(f->titleField()->error(), std::nullopt);
    // The one request is the first load: nothing was added, so the month isn't loaded again.
    QCOMPARE(requestedMonths().size(), 1);
}

// A success answered with data null still closes the form, so a second press cannot add
// the entry twice; the month loads once more.
void TestAdminCalendar::successWithoutDataClosesAndReloadsOnce()
{
    m_env->server.on("POST", "/admin/calendar", TestReply::ok(nullptr));
    AdminCalendarScreen *screen = openScreen();
    QTRY_VERIFY(grid(screen));
    screen->addButton()->click();
    QTRY_VERIFY(form());
    // A QPointer turns null if the form is deleted, whereas a plain pointer would be left dangling
    // once it has closed.
    QPointer<CalendarEntryForm> f = form();
    f->titleField()->setText(QStringLiteral("Festival"));
    f->addButton()->click();
    // No events are handled between the two presses, so the second comes before the first reply
    // could close the form. Still only one POST may go out.
    f->addButton()->click();
    QTRY_VERIFY(!form());
    // Two loads in all: the one on opening and the one after the entry was added.
    QTRY_COMPARE(requestedMonths().size(), 2);
    Settle::nothingMore(); // nothing to wait for: no further request may go out
    QCOMPARE(count("POST", "/admin/calendar"), 1);
    QCOMPARE(requestedMonths().size(), 2);
}

// ---- removing ----

void TestAdminCalendar::remove_data()
{
    // Holds the id as JSON text, pasted into the day as it stands: 12 is a number, while "A7"
    // carries its own quotes and is a string.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("fromSheet");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path"); // empty: nothing sent
    QTest::addColumn<QString>("message");

    QTest::newRow("confirmed") << "12" << false << true << 200 << "/admin/calendar/12" << "Removed";
    QTest::newRow("confirmed from the day sheet") << "12" << true << true << 200 << "/admin/calendar/12" << "Removed";
    QTest::newRow("text id") << R"("A7")" << false << true << 200 << "/admin/calendar/A7" << "Removed";
    // A refusal shows the server's message instead of "Removed", yet the month is loaded again,
    // since an entry that is already gone should leave the list too.
    QTest::newRow("refused: loads again all the same") << "12" << false << true << 404 << "/admin/calendar/12" << "Gone already.";
    QTest::newRow("cancelled") << "12" << false << false << 200 << "" << "";
    QTest::newRow("cancelled from the day sheet") << "12" << true << false << 200 << "" << "";
}

void TestAdminCalendar::remove()
{
    QFETCH(QString, id);
    QFETCH(bool, fromSheet);
    QFETCH(bool, confirm);
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(QString, message);
    // Rows that cancel have no path but still get a working route, so a DELETE sent by mistake
    // would be answered normally and show up in the count.
    const QByteArray route = path.isEmpty() ? QByteArray("/admin/calendar/12") : path.toLatin1();
    m_env->server.on("DELETE", route,
                     status == 200 ? TestReply::ok({{"removed", true}})
                                   : TestReply::fail(status, QStringLiteral("not_found"), QStringLiteral("Gone already.")));
    const JsonValue day = json(QStringLiteral(R"({"date":"2026-12-10","day_type":"holiday",
        "items":[{"id":%1,"kind":"holiday","title":"Festival"}]})").arg(id));
    AdminCalendarScreen *screen = openScreen({{"days", {day}}});
    QTRY_VERIFY(cell(screen, QStringLiteral("2026-12-10")));
    if (fromSheet) {
        cell(screen, QStringLiteral("2026-12-10"))->click();
        QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>(QStringLiteral("qv_admin_calendar_remove")));
        // Searches within the overlay, because the month's list underneath has a removal button of
        // the same name.
        overlay()->findChild<QPushButton *>(QStringLiteral("qv_admin_calendar_remove"))->click();
    } else {
        shownList(screen)->findChild<QPushButton *>(QStringLiteral("qv_admin_calendar_remove"))->click();
    }
    QTRY_VERIFY(button("qv_confirm_ok"));
    // The day sheet has closed before the question appears, so the two are never open at once.
    QVERIFY(!openSheet());
    QCOMPARE(overlayTitle(), QStringLiteral("Remove \"Festival\"?"));
    QCOMPARE(button("qv_confirm_ok")->text(), QStringLiteral("Remove"));
    button(confirm ? "qv_confirm_ok" : "qv_confirm_cancel")->click();
    if (path.isEmpty()) {
        // Cancelling leaves no overlay at all: the day sheet doesn't come back, even when the
        // removal was started there.
        QTRY_VERIFY(!overlay());
        Settle::nothingMore(); // nothing to wait for: no request may go out
        QCOMPARE(count("DELETE", "/admin/calendar"), 0);
        QCOMPARE(requestedMonths().size(), 1);
        return;
    }
    // Waits for the second load first. It is expected after the DELETE was answered, whether with
    // success or refusal, so the counts below are read once the removal is over.
    QTRY_COMPARE(requestedMonths().size(), 2);
    QCOMPARE(count("DELETE", "/admin/calendar"), 1);
    QCOMPARE(QString::fromLatin1(lastOf("DELETE").path), path);
    QTRY_COMPARE(MessageHost::find(m_env->nav)->text(), message);
}

void TestAdminCalendar::unaddressableEntrySendsNothing_data()
{
    // Holds the whole field with its trailing comma, so the empty row leaves the key out
    // altogether and the others fit in front of "kind".
    QTest::addColumn<QString>("id");
    QTest::newRow("missing") << "";
    QTest::newRow("null") << R"("id":null,)";
    QTest::newRow("fraction") << R"("id":1.5,)";
    QTest::newRow("blank text") << R"("id":" ",)";
    // An id becomes the last part of the request's path, as in "/admin/calendar/12", where ".."
    // would stand for the level above and not for an entry.
    QTest::newRow("dot dot") << R"("id":"..",)";
    QTest::newRow("a record") << R"("id":{"n":1},)";
}

void TestAdminCalendar::unaddressableEntrySendsNothing()
{
    QFETCH(QString, id);
    const JsonValue item = json(QStringLiteral(R"({%1"kind":"event","title":"Odd"})").arg(id));
    AdminCalendarScreen *screen = openScreen({{"days", {{{"date", "2026-12-10"}, {"items", {item}}}}}});
    QTRY_VERIFY(shownList(screen));
    // Not offered, and asked for anyway: no question, no request.
    QCOMPARE(itemTexts(shownList(screen)), QStringList{"Odd | Thu, 10 Dec \u00B7 event"});
    // Calls the screen's own method, since the row has no button to press. The task must finish by
    // itself, without waiting for an answer to a question.
    const Ended end = finish(screen->remove(item));
    QVERIFY(end.finished);
    QVERIFY(!overlay());
    QCOMPARE(count("DELETE", "/admin/calendar"), 0);
    QCOMPARE(requestedMonths().size(), 1);
}

// ---- pictures ----

void TestAdminCalendar::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Four views in two sizes and two themes make 16 pictures, each with its own row name.
    for (const char *form : {"month", "day", "entry", "empty"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestAdminCalendar::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is set before the screen is built, so its widgets are created with the right
    // colours.
    applyTheme(dark ? Brightness::dark : Brightness::light);

    // A month as the stand-in's demo gives it: holidays, events and a working Sunday.
    std::map<int, JsonValue> extra;
    extra[4] = {{"day_type", "holiday"},
                {"items", {{{"id", 1}, {"kind", "holiday"}, {"title", "Harvest festival"}, {"description", "Office closed."}}}}};
    extra[10] = {{"items", {{{"id", 2}, {"kind", "event"}, {"title", "Town hall"}, {"description", "4:30 PM in the big room. Snacks after."}},
                            {{"id", 3}, {"kind", "event"}, {"title", "Design review"}, {"description", nullptr}}}}};
    extra[20] = {{"day_type", "workday"},
                 {"items", {{{"id", 4}, {"kind", "working_day"}, {"title", "Working Sunday"}, {"description", "Stock-taking day."}}}}};
    extra[25] = {{"day_type", "holiday"}, {"items", {{{"id", 5}, {"kind", "holiday"}, {"title", "Christmas"}}}}};
    // Without extras every day still has its cell but no entries, which brings up the empty state.
    if (form == QLatin1String("empty"))
        extra.clear();
    AdminCalendarScreen *screen = openScreen(monthReply(QDate(2026, 12, 1), extra), size);
    QTRY_VERIFY(grid(screen));
    if (form == QLatin1String("day")) {
        cell(screen, QStringLiteral("2026-12-10"))->click();
        QTRY_VERIFY(overlay());
    } else if (form == QLatin1String("entry")) {
        screen->addButton()->click();
        // `this->` is needed because the fetched column `form`, a string, hides the method of the
        // same name inside this function.
        QTRY_VERIFY(this->form());
        this->form()->titleField()->setText(QStringLiteral("Founders' day"));
    }
    // Gives the overlay and the layout 50 ms, then handles the events still pending, so that
    // changes queued by the click or the new text are in the picture.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("admin-calendar-") + form, size, dark));
}

// The class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included here, after the class, for the test to link.
QTEST_MAIN(TestAdminCalendar)
#include "test_admin_calendar.moc"
