/*
 * Turns one reply of the calendar service per month into a page: the day grid with its legend on
 * one side, the totals and the month's entries on the other. The pager fetches a month and hands
 * the reply to buildMonth, which makes new widgets from it; the screen itself keeps no copy of the
 * reply. A tapped day goes to openDay, which shows either the attendance details or a sheet of its
 * own. Both can lead through correctionButton to openRequests, which pushes a page on the
 * navigator. Dialog contents can be built or clicked after the call that opened them has returned,
 * so they hold copies and a watched screen pointer.
 */
#include "screens/employee/calendar_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/employee/day_card.h"
#include "screens/employee/requests_screen.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/month_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/responsive.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// One calendar entry: its kind's icon, the title, and under it the date (when given) and the
// description, or the kind's name when there is neither.
QWidget *itemRow(const JsonValue &item, const std::optional<QString> &date, QWidget *parent)
{
    // A kind other than the two tested below keeps the event look set here, so a new kind from the
    // service still gets a usable row.
    const QString kind = Json::s(item, "kind");
    char32_t icon = Icons::event;
    Text::Role role = Text::Role::info;
    QString kindLabel = QStringLiteral("Event");
    if (kind == QLatin1String("holiday")) {
        icon = Icons::eventBusy;
        role = Text::Role::bad;
        kindLabel = QStringLiteral("Holiday");
    } else if (kind == QLatin1String("working_day")) {
        icon = Icons::work;
        role = Text::Role::good;
        kindLabel = QStringLiteral("Working day");
    }

    // With both parts the date comes first and a middle dot stands between them. With neither,
    // join gives an empty string and the kind's name fills in, so a holiday without date and
    // description reads "Holiday".
    QStringList parts;
    if (date)
        parts << Fmt::dayMedium(*date);
    if (const auto description = Json::sOrNull(item, "description"))
        parts << *description;
    QString line = parts.join(QStringLiteral(" \u00B7 "));
    if (line.isEmpty())
        line = kindLabel;

    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("qv_calendar_item"));
    // The kind as received, not the one displayed: an unknown kind looks like an event but keeps
    // its own value here.
    row->setProperty("kind", kind);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *glyph = Icons::label(icon, 22, row);
    Text::setRole(glyph, role);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addSpacing(10);
    auto *texts = Box::column(row, 1);
    Box::columnOf(texts)->addWidget(new TextLabel(Json::s(item, "title"),
                                                Text::style(ThemeX::t().titleSmall).named(QStringLiteral("qv_item_title")), texts));
    Box::columnOf(texts)->addWidget(new TextLabel(line, Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_item_line")),
                                                texts));
    layout->addWidget(texts, 1);
    return row;
}

// The colours and meanings here repeat the choices made in dotColor, where absent shares a colour
// with holiday and checked in shares one with event. A change in one needs the same change in the
// other.
QWidget *dayLegend(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("qv_calendar_legend"));
    auto *flow = new FlowLayout(holder, FlowLayout::left, 12, 4);
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::good), QStringLiteral("Present"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::warn), QStringLiteral("Half day"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::bad), QStringLiteral("Absent or holiday"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::info), QStringLiteral("Event or working"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::faint), QStringLiteral("Leave"), holder));
    return holder;
}

// The last of the tiles depends on who is looking: report writers get the days they worked, others
// get their content total.
QWidget *monthTiles(const JsonValue &summary, bool reportWriter, QWidget *parent)
{
    auto *grid = new TileGrid(3, parent);
    grid->setObjectName(QStringLiteral("qv_calendar_tiles"));
    const qint64 present = Json::i(summary, "present");
    const qint64 half = Json::i(summary, "half_day");
    grid->addWidget(new StatTile(QStringLiteral("Present days"), QString::number(present)));
    grid->addWidget(new StatTile(QStringLiteral("Half days"), QString::number(half)));
    grid->addWidget(new StatTile(QStringLiteral("Absent"), QString::number(Json::i(summary, "absent"))));
    grid->addWidget(new StatTile(QStringLiteral("On leave"), QString::number(Json::i(summary, "leave"))));
    grid->addWidget(new StatTile(QStringLiteral("Hours"), Fmt::hours(Record::number(summary, "worked_minutes"))));
    // A half day counts as a whole one in this sum: 18 present and 3 half days give 21 days
    // worked.
    grid->addWidget(reportWriter ? new StatTile(QStringLiteral("Days worked"), QString::number(present + half))
                                 : new StatTile(QStringLiteral("Content"), Fmt::number(Record::number(summary, "total_content"))));
    return grid;
}

} // namespace

CalendarScreen::CalendarScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_calendar_screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_page = new Page(QStringLiteral("Work calendar"), this);
    m_page->setObjectName(QStringLiteral("qv_calendar_page"));
    m_requests = m_page->header()->addIconAction(Icons::pendingActions, QStringLiteral("Leave and corrections"));
    m_requests->setObjectName(QStringLiteral("qv_calendar_requests"));
    // The empty date means no particular day, unlike correctionButton, which passes the tapped
    // one.
    connect(m_requests, &QPushButton::clicked, this, [this] { openRequests(QString()); });

    // The service is copied into the lambda, so loading a month does not go through the screen.
    // The lambda is not mutable, so workMonth has to be callable on a const service.
    MonthPager::Load load = [calendar = m_ctx.services->calendar](QDate month) { return calendar.workMonth(month); };
    // Building does need the screen: the grid's tap handler calls openDay on it, and the tiles ask
    // its session for the role.
    MonthPager::Builder builder = [this](QDate month, const JsonValue &reply, MonthNav *nav) {
        return buildMonth(month, reply, nav);
    };
    m_months = new MonthPager(std::move(load), std::move(builder), 1200);
    m_months->setObjectName(QStringLiteral("qv_calendar_months"));
    // Holds the pointer to this very pager. If m_months were ever replaced, the refresh would have
    // to be set again.
    m_page->setRefresh([months = m_months] { return months->refresh(); });
    m_page->header()->addBell(m_ctx, &NotificationsScreen::make);
    m_page->setBody(m_months);
    outer->addWidget(m_page);
}

// Asked of the pager each time, so the screen has no second copy of the month that could fall out
// of step.
QDate CalendarScreen::month() const { return m_months->month(); }

Loader *CalendarScreen::loader() const { return m_months->loader(); }

// Static and without captures, so buildMonth can hand its address to the grid as a plain callback.
QColor CalendarScreen::dotColor(const JsonValue &day)
{
    const AppColors &c = ThemeX::c();
    switch (CalendarDay::ownMark(day)) {
    case CalendarDay::Mark::holiday:
    case CalendarDay::Mark::absent:
        return c.bad;
    case CalendarDay::Mark::present:
        return c.good;
    case CalendarDay::Mark::partial:
        return c.warn;
    case CalendarDay::Mark::leave:
        return c.faint;
    case CalendarDay::Mark::checkedIn:
    case CalendarDay::Mark::event:
        return c.info;
    // Also catches a mark added later: it would get no dot, and the compiler would not warn about
    // the missing case.
    default:
        return QColor();
    }
}

// Called by the pager for each reply. The same list of days feeds both the grid and the entry
// list, so the two show the same data. The finished list is returned without a parent, for the
// caller to place.
QWidget *CalendarScreen::buildMonth(QDate first, const JsonValue &reply, MonthNav *nav)
{
    const QList<JsonValue> days = Json::list(reply, "days");

    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_calendar_list"));
    auto *panes = new TwoPane(480, 900, 20);

    auto *left = Box::column(nullptr, 0);
    // Without a nav the grid card comes first in the pane, and the gap below the nav is left out
    // with it.
    if (nav) {
        Box::columnOf(left)->addWidget(nav);
        Box::columnOf(left)->addSpacing(4);
    }
    auto *grid = new MonthGrid(first, CalendarDay::today(), days, [this](const JsonValue &day) { openDay(day); }, &dotColor);
    grid->setObjectName(QStringLiteral("qv_calendar_grid"));
    auto *gridCard = new AppCard(grid, left);
    gridCard->setPadding(10);
    Box::columnOf(left)->addWidget(gridCard);
    Box::columnOf(left)->addSpacing(10);
    Box::columnOf(left)->addWidget(dayLegend(left));
    Box::columnOf(left)->addSpacing(14);
    panes->addLeft(left);

    auto *right = Box::column(nullptr, 0);
    Box::columnOf(right)->addWidget(monthTiles(Json::obj(reply, "summary"), m_ctx.session->isReportWriter(), right));
    // Filled before it is known whether the month has entries at all; it gets a card only if
    // something went in.
    auto *entries = Box::column(nullptr, 0);
    // Rows follow the order of the reply, without sorting. An entry the service lists under two
    // days gets two rows, each with its own date.
    for (const JsonValue &day : days) {
        const QList<JsonValue> items = Json::list(day, "items");
        for (const JsonValue &item : items) {
            Box::columnOf(entries)->addSpacing(5);
            Box::columnOf(entries)->addWidget(itemRow(item, Json::s(day, "date"), entries));
            Box::columnOf(entries)->addSpacing(5);
        }
    }
    // The count covers spacings as well as rows: each entry adds three layout items, so two
    // entries give 6. Only zero or not zero matters here.
    if (Box::columnOf(entries)->count() > 0) {
        Box::columnOf(right)->addSpacing(16);
        Box::columnOf(right)->addWidget(new TextLabel(QStringLiteral("This month"), Text::style(ThemeX::t().titleMedium), right));
        auto *card = new AppCard(entries, right);
        card->setObjectName(QStringLiteral("qv_calendar_entries"));
        card->setPadding(16);
        Box::columnOf(right)->addSpacing(10);
        Box::columnOf(right)->addWidget(card);
    } else {
        // The column was made without a parent and went into no card, so nothing else would free
        // it.
        delete entries;
    }
    panes->addRight(right);

    list->addWidget(panes);
    return list;
}

// Used in both the details footer and the sheet. It looks for its overlay only when clicked,
// because the button is created before it sits in one.
QWidget *CalendarScreen::correctionButton(const QString &date, QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(Icons::edit, ThemeX::c().text, 18), QStringLiteral("Request a correction"), parent);
    button->setObjectName(QStringLiteral("qv_calendar_correction"));
    button->setCursor(Qt::PointingHandCursor);
    const auto screen = watch(this);
    // The button is the connection's context, so the connection ends with the button. Nothing here
    // ties the button's life to the screen's, hence the watched pointer and the check before the
    // screen is used.
    connect(button, &QPushButton::clicked, button, [button, screen, date] {
        // Closed first: the requests screen opens its own form over the page.
        if (Overlay *overlay = Overlay::of(button))
            overlay->close();
        if (alive(screen))
            screen->openRequests(date);
    });
    return button;
}

// A day with attendance opens the shared details with a footer added; a day without one opens a
// sheet built here. Items, date and flags are copied out first, because `day` is only a reference
// and the builders can run after this method has returned.
void CalendarScreen::openDay(const JsonValue &day)
{
    const QString date = Json::s(day, "date");
    const QList<JsonValue> items = Json::list(day, "items");
    // Compared as text, which matches calendar order only while both are written year-month-day
    // with leading zeros: "03-09" sorts before "03-10", but "3-9" would not. Today itself counts
    // as past.
    const bool past = date <= CalendarDay::today();
    const auto screen = watch(this);

    if (const JsonValue *attendance = Json::mapOrNull(day, "attendance")) {
        auto footer = [screen, items, past, date]() -> QWidget * {
            // The correction button is made by a method of the screen, so without the screen there
            // is no footer.
            if (!alive(screen))
                return nullptr;
            auto *block = Box::column(nullptr, 0);
            block->setObjectName(QStringLiteral("qv_calendar_footer"));
            for (const JsonValue &item : items) {
                Box::columnOf(block)->addWidget(itemRow(item, std::nullopt, block));
                Box::columnOf(block)->addSpacing(8);
            }
            // Whatever the day type, a recorded day up to today can be corrected, so work on a
            // weekly off gets the button too. The sheet further down is stricter.
            if (past)
                Box::columnOf(block)->addWidget(screen->correctionButton(date, block), 0, Qt::AlignLeft);
            return block;
        };
        // This method is no coroutine and cannot await the dialog, so the task runs by itself and
        // the method returns while the dialog is open.
        startDetached(showDayDetails(this, m_ctx, *attendance, footer), QStringLiteral("Day: "));
        return;
    }

    const QString dayType = Json::s(day, "day_type");
    // The dialog of large windows sets its content 20 below its top; a bottom sheet has no room there.
    const int top = ResponsiveContext::isLargeScreen(this) ? 0 : 20;
    ContentBuilder build = [screen, items, past, date, dayType, top]() -> QWidget * {
        auto *content = Box::column(nullptr, 0, QMargins(20, top, 20, 20));
        content->setObjectName(QStringLiteral("qv_calendar_sheet"));
        QVBoxLayout *layout = Box::columnOf(content);
        layout->addWidget(new TextLabel(Fmt::dayLong(date), Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_calendar_day")),
                                      content));
        layout->addSpacing(10);
        // The note stands in for missing entries only. The weekly off is tested first, so a past
        // weekly off does not read as missing attendance. A workday without a record says "No
        // attendance recorded." from today backwards and "A normal working day." from tomorrow on.
        if (items.isEmpty()) {
            const QString note = dayType == QLatin1String("weekly_off") ? QStringLiteral("Weekly off.")
                                 : past                                 ? QStringLiteral("No attendance recorded.")
                                                                        : QStringLiteral("A normal working day.");
            layout->addWidget(new TextLabel(note, Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_calendar_note")),
                                          content));
        }
        for (const JsonValue &item : items) {
            // No date on these rows, as the title above already gives it.
            layout->addWidget(itemRow(item, std::nullopt, content));
            layout->addSpacing(8);
        }
        // A weekly off or a day still to come has nothing to correct here. If the screen is gone,
        // the sheet still shows its text and only the button is left out.
        if (past && dayType == QLatin1String("workday") && alive(screen)) {
            layout->addSpacing(10);
            layout->addWidget(screen->correctionButton(date, content), 0, Qt::AlignLeft);
        }
        return content;
    };
    startDetached(dropResult(showSheet(this, std::move(build))), QStringLiteral("Day: "));
}

// Does nothing when the screen is not inside a navigator.
void CalendarScreen::openRequests(const QString &date)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Created only once a navigator is found, since without one the page would have no owner.
    auto *page = new RequestsScreen(m_ctx, date, false);
    startDetached(dropResult(navigator->push(page)), QStringLiteral("Requests: "));
}
