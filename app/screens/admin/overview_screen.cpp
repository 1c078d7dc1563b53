/*
 * Turns one overview reply into a page of cards: today's counts, menu rows that lead to other
 * screens, a choice of period, tiles and charts. The free functions take a piece of the JSON and
 * return a widget, while OverviewScreen keeps the page frame and puts a Loader into its column.
 * The loader asks for the chosen number of days and hands the reply to build(). Choosing another
 * period replaces the loader, so the body is built afresh. The menu rows start open(), a coroutine
 * that pushes a page and, where asked, reloads the figures afterwards.
 */
#include "screens/admin/overview_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/admin/admin_figures.h"
#include "screens/admin/admin_requests_screen.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/daily_review_screen.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Today's counts in five equal cells; not tappable.
QWidget *liveStrip(const JsonValue &summary)
{
    struct Cell {
        char32_t icon;
        const char *key;
        const char *label;
    };
    // The cells are shown in this order. The key is the field read from the summary and the label
    // is display text, so a label can change freely but a key has to match the reply.
    static const Cell cells[] = {{Icons::working, "working", "Working"},
                                 {Icons::onBreak, "on_break", "Break"},
                                 {Icons::done, "done", "Done"},
                                 {Icons::notIn, "not_in", "Not in"},
                                 {Icons::absent, "absent", "Absent"}};
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const Cell &cell : cells) {
        auto *box = Box::column(row, 2);
        box->setObjectName(QStringLiteral("qv_live_cell"));
        QLabel *icon = Icons::label(cell.icon, 22, box);
        Text::setRole(icon, Text::Role::secondary);
        box->layout()->addWidget(icon);
        box->layout()->setAlignment(icon, Qt::AlignHCenter);
        box->layout()->addWidget(new TextLabel(Record::whole(summary, cell.key),
                                             Text::style(ThemeX::t().headlineSmall).noWrap().centred().named(QStringLiteral("qv_live_count")),
                                             box));
        box->layout()->addWidget(new TextLabel(QString::fromLatin1(cell.label),
                                             Text::style(ThemeX::t().bodySmall).secondary().noWrap().centred(), box));
        // The same stretch factor for each cell is what shares the width evenly; without it the
        // longer labels would take more room.
        layout->addWidget(box, 1);
    }
    auto *card = new AppCard(row);
    card->setObjectName(QStringLiteral("qv_live_strip"));
    card->setPadding(QMargins(8, 14, 8, 14));
    return card;
}

// A card of menu rows, without the group's title.
MenuGroup *rowsCard(const QList<QWidget *> &rows, const QString &name)
{
    auto *group = new MenuGroup(QString(), rows);
    group->setObjectName(name);
    // The group is made with an empty title. Hiding the label takes it out of the layout, so no
    // blank strip is left above the rows.
    group->titleLabel()->hide();
    return group;
}

// A missing caption reaches StatTile as an empty string, so callers can hand over an optional
// without unwrapping it first.
StatTile *overviewTile(const QString &label, const QString &value, const QString &unit, const std::optional<QString> &caption)
{
    auto *t = new StatTile(label, value, std::nullopt, caption.value_or(QString()), unit);
    t->setObjectName(QStringLiteral("qv_overview_tile"));
    return t;
}

// Two tiles, total content and extra time, take their caption from "changes"; the other four make
// theirs from a second figure in "kpis". For example, an absent_days of 4 gives the attendance
// tile the caption "4 absent".
QWidget *overviewTiles(const JsonValue &analytics)
{
    const JsonValue &kpis = Json::obj(analytics, "kpis");
    const JsonValue &changes = Json::obj(analytics, "changes");
    // A key that is not in the object gives a null value here instead of an exception, and
    // changeText() then decides on the caption.
    const auto change = [&changes](const char *key) { return AdminFigures::changeText(changes.value(key, JsonValue())); };
    auto *grid = new TileGrid;
    grid->setObjectName(QStringLiteral("qv_overview_tiles"));
    grid->addWidget(overviewTile(QStringLiteral("Total content"), Fmt::number(Record::number(kpis, "total_content")), {}, change("total_content")));
    grid->addWidget(overviewTile(QStringLiteral("Per person-day"), Fmt::number(Record::number(kpis, "content_per_day")), {},
                                 Fmt::countText(Json::i(kpis, "attended_days"), u"day", u"days") + QStringLiteral(" worked")));
    grid->addWidget(overviewTile(QStringLiteral("Attendance"), Fmt::number(Record::number(kpis, "attendance_rate")), QStringLiteral("%"),
                                 Record::whole(kpis, "absent_days") + QStringLiteral(" absent")));
    // Both figures come in minutes: the total is turned into hours for the tile, and the average
    // is formatted as a duration in the caption.
    grid->addWidget(overviewTile(QStringLiteral("Hours worked"), Fmt::number(AdminFigures::hoursOneDecimal(Record::number(kpis, "worked_minutes"))),
                                 QStringLiteral("h"), QStringLiteral("avg ") + Fmt::duration(Record::number(kpis, "avg_worked_minutes"))));
    grid->addWidget(overviewTile(QStringLiteral("Extra time"), Fmt::hours(Record::number(kpis, "overtime_minutes")), QStringLiteral("h"),
                                 change("overtime_minutes")));
    grid->addWidget(overviewTile(QStringLiteral("Half days"), Record::whole(kpis, "half_days"), {},
                                 Record::whole(kpis, "late_days") + QStringLiteral(" late")));
    return grid;
}

// Walks the trend once and fills the chart and its table together, so the two show the same days
// in the same order.
ChartCard *attendanceCard(const QList<JsonValue> &trend)
{
    QStringList labels;
    QList<QStringList> rows;
    // keys[k] fills series[k], and the table heads given to ChartCard follow the same order after
    // an empty one for the date. A result added or moved in one list has to be changed in the
    // others and in the loop's bound of 4.
    const char *const keys[] = {"present", "half", "absent", "leave"};
    QList<Series> series{{QStringLiteral("Present"), ChartColor::role(&AppColors::good), {}},
                         {QStringLiteral("Half day"), ChartColor::role(&AppColors::warn), {}},
                         {QStringLiteral("Absent"), ChartColor::role(&AppColors::bad), {}},
                         {QStringLiteral("Leave"), ChartColor::role(&AppColors::faint), {}}};
    for (const JsonValue &day : trend) {
        const QString date = Fmt::dayShort(Json::s(day, "date"));
        labels << date;
        // The date comes first, under the empty head. A day with 8 present, 1 half, 2 absent and 0
        // on leave adds one value to each series and gives the row date, 8, 1, 2, 0.
        QStringList row{date};
        for (int k = 0; k < 4; ++k) {
            series[k].values << Record::number(day, keys[k]);
            row << Record::whole(day, keys[k]);
        }
        rows << row;
    }
    auto *card = new ChartCard(QStringLiteral("Daily attendance"), QStringLiteral("People per day, by result"),
                               new StackedColumns(labels, series, 170),
                               {QString(), QStringLiteral("Full"), QStringLiteral("Half"), QStringLiteral("Absent"), QStringLiteral("Leave")},
                               rows);
    card->setObjectName(QStringLiteral("qv_attendance_chart"));
    return card;
}

AppCard *totalsMixCard(const JsonValue &counts)
{
    auto *body = Box::column(nullptr, 12);
    body->layout()->addWidget(new SectionHeader(QStringLiteral("Content mix"), QStringLiteral("Total pieces by type"), nullptr, body));
    QList<BarItem> bars;
    const QStringList &keys = ContentTypes::keys();
    // One index picks the key, the label and the chart colour. labels() therefore needs at least
    // as many entries as keys(), in the same order.
    for (qsizetype k = 0; k < keys.size(); ++k)
        bars << BarItem{ContentTypes::labels().at(k), Record::number(counts, keys.at(k).toStdString()), ChartColor::chart(int(k))};
    body->layout()->addWidget(new BarList(bars, body));
    // Promotions have a line of text of their own below the bars, left out when the count is zero
    // or missing.
    if (Record::number(counts, "promotions") > 0)
        body->layout()->addWidget(new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(counts),
                                              Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_mix_promotions")),
                                              body));
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_mix_card"));
    return card;
}

AppCard *performersCard(const JsonValue &board)
{
    const QList<JsonValue> rows = Json::list(board, "rows");
    auto *body = Box::column(nullptr, 12);
    body->layout()->addWidget(new SectionHeader(QStringLiteral("Top performers"), Json::s(Json::obj(board, "range"), "label"), nullptr, body));
    // Takes the first three rows as the reply orders them; nothing is sorted here. A board with
    // two rows shows two lines.
    for (qsizetype i = 0; i < rows.size() && i < 3; ++i) {
        const JsonValue &r = rows.at(i);
        auto *line = new QWidget(body);
        line->setObjectName(QStringLiteral("qv_performer"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        // A report writer's work is their reports, as on the ranking's row.
        const QString work = Json::s(r, "work_mode") == QLatin1String("report")
                                 ? Fmt::countText(Json::i(r, "days_reported"), u"report", u"reports")
                                 : Fmt::number(Record::number(r, "total_content")) + u' '
                                       + Fmt::countNoun(Record::number(r, "total_content"), u"piece", u"pieces");
        PersonHeader::Look look = PersonHeader::row(36);
        // The highlight follows the rank field and not the position in the list, so two people who
        // share rank 1 are both highlighted.
        look.highlighted = Json::i(r, "rank") == 1;
        look.lineGap = 1;
        // The second line joins the work and the tier with a dot. A total of 12 gives "12 pieces"
        // before the dot, while someone in report mode with 3 reported days gets "3 reports".
        auto *who = new PersonHeader(Json::s(r, "name"), work + QStringLiteral(" \u00B7 ") + Json::s(r, "tier"), look, line);
        who->line()->setObjectName(QStringLiteral("qv_performer_line"));
        layout->addWidget(who, 1);
        layout->addWidget(new TextLabel(Fmt::number(Record::number(r, "score")), Text::style(ThemeX::t().titleMedium).noWrap().named(QStringLiteral("qv_performer_score")), line));
        body->layout()->addWidget(line);
    }
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_performers_card"));
    return card;
}

} // namespace

// The order matters at the end: placeLoader() inserts into m_column, so the column has to exist by
// then. updateHeader() is called once directly, because the session's signal reports later changes
// and not the present state.
OverviewScreen::OverviewScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_page(new Page(QString(), this))
{
    setObjectName(QStringLiteral("qv_overview_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    QPushButton *refresh = m_page->header()->addRefreshButton();
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_loader)
            m_loader->refresh();
    });
    m_page->header()->addBell(m_ctx, &NotificationsScreen::make);
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_page->setBody(body);
    updateHeader();
    // With this screen as the receiver, Qt drops the connection when the screen is destroyed, even
    // if the session lives on.
    connect(m_ctx.session.get(), &Session::changed, this, &OverviewScreen::updateHeader);
    placeLoader();
}

// The page is made without a parent, so the caller has to pass it on to an owner; open() gives it
// straight to the navigator.
QWidget *OverviewScreen::linkedPage(AppContext &ctx, Link link)
{
    switch (link) {
    case Link::dailyReview:
        return new DailyReviewScreen(ctx);
    case Link::requests:
        return new AdminRequestsScreen(ctx);
    case Link::reviewLog:
        return new AttendanceLogScreen(ctx, QStringLiteral("review"));
    }
    // Reached only by a value outside the three enumerators. As the switch has no default, a
    // compiler can still warn when a new Link has no case.
    return new AttendanceLogScreen(ctx);
}

void OverviewScreen::updateHeader()
{
    m_page->header()->setTitle(m_ctx.session->companyName());
    m_page->header()->setSubtitle(QStringLiteral("Hello, ") + m_ctx.session->firstName());
}

// Choosing the period already shown does nothing, which avoids a needless request. Otherwise
// m_days is set first, because placeLoader() copies it into the new load.
void OverviewScreen::selectDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    placeLoader();
}

void OverviewScreen::placeLoader()
{
    // A loader of its own for every period, so replies for a period no longer chosen have
    // nowhere to land. The old one holds the tabs whose click got here, so it goes later.
    if (Loader *old = m_loader.data()) {
        m_column->removeWidget(old);
        // deleteLater() waits for the event loop, so the old loader would still be visible beside
        // the new one if it were not hidden now.
        old->hide();
        old->deleteLater();
    }
    // The service and the number of days are copied into the load, which then needs nothing from
    // the screen. The builder does use the screen, and the loader becomes part of its widget tree
    // through m_column.
    const AdminReviewService service = m_ctx.services->adminReview;
    const int days = m_days;
    m_loader = new Loader([service, days] { return service.overview(days); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_overview_loader"));
    // Today's figures and a period ending today: shown again on a later day, it asks again.
    m_loader->setDayBound(true);
    m_column->addWidget(m_loader, 1);
}

// Pushes the linked page, waits for the push to finish and then, if reloadAfter is set, asks the
// current loader for new figures. Without a navigator above this widget nothing happens.
QCoro::Task<> OverviewScreen::open(Link link, bool reloadAfter)
{
    // Taken before the first wait, because the screen may be destroyed while the coroutine is
    // suspended.
    const auto self = watch(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    auto pushed = nav->push(linkedPage(m_ctx, link));
    co_await std::move(pushed);
    // alive() has to be tested first: m_loader is a member and may not be read once the screen is
    // gone. The loader is looked up only now, so a period chosen meanwhile reloads its own loader.
    if (!alive(self) || !reloadAfter || !m_loader)
        co_return;
    auto reload = m_loader->reload();
    co_await std::move(reload);
}

QWidget *OverviewScreen::build(const JsonValue &data)
{
    // These are references used while build() runs. The handlers below outlive the call, so they
    // capture the screen and not these values.
    const JsonValue &live = Json::obj(data, "live");
    const JsonValue &analytics = Json::obj(data, "analytics");
    const JsonValue &board = Json::obj(data, "board");
    const QList<JsonValue> trend = Json::list(analytics, "trend");

    auto *list = new PageList(nullptr, PageList::kDefaultMaxWidth, PageList::kDefaultBottom);
    list->setObjectName(QStringLiteral("qv_overview_list"));
    list->setProperty("days", m_days);
    list->addWidget(liveStrip(Json::obj(live, "summary")));
    list->addSpacing(12);

    auto *review = new MenuRow(Icons::taskAlt, QStringLiteral("Daily review"));
    review->setObjectName(QStringLiteral("qv_daily_review"));
    review->setSubtitle(QStringLiteral("Today's content and reports, person by person"));
    // No reload afterwards: this row has fixed text and shows no count that a visit could make out
    // of date.
    review->setTap([this] { startDetached(open(Link::dailyReview, false), QStringLiteral("Overview: ")); });
    list->addWidget(rowsCard({review}, QStringLiteral("qv_review_card")));
    list->addSpacing(12);

    const JsonValue &pending = Json::obj(live, "pending");
    // Leaves and corrections share one row because both are decided on the same page. With 2
    // leaves and 1 correction it reads "3 requests to decide".
    const qint64 requests = Json::i(pending, "leaves") + Json::i(pending, "corrections");
    const qint64 reviews = Json::i(pending, "reviews");
    // A positive sum means at least one of the two counts is positive, so the card is not built
    // without rows. When nothing waits, the card and its spacing are both left out.
    if (requests + reviews > 0) {
        QList<QWidget *> rows;
        if (requests > 0) {
            auto *row = new MenuRow(Icons::pendingActions, Fmt::countText(requests, u"request", u"requests") + QStringLiteral(" to decide"));
            row->setObjectName(QStringLiteral("qv_pending_requests"));
            // Reloads afterwards, since decisions made on that page change the count in this row.
            row->setTap([this] { startDetached(open(Link::requests, true), QStringLiteral("Overview: ")); });
            rows << row;
        }
        if (reviews > 0) {
            auto *row = new MenuRow(Icons::history, Fmt::countText(reviews, u"auto check-out", u"auto check-outs") + QStringLiteral(" to review"));
            row->setObjectName(QStringLiteral("qv_pending_reviews"));
            row->setTap([this] { startDetached(open(Link::reviewLog, true), QStringLiteral("Overview: ")); });
            rows << row;
        }
        MenuGroup *card = rowsCard(rows, QStringLiteral("qv_pending_card"));
        card->card()->setBorderColor(Brand::yellow);
        list->addWidget(card);
        list->addSpacing(12);
    }

    // The tabs are part of the content they replace: a choice runs selectDays(), and the new
    // loader's build() makes them again with the new m_days.
    list->addWidget(AdminFigures::periodTabs(m_days, [this](int days) { selectDays(days); }));
    list->addSpacing(12);
    list->addWidget(overviewTiles(analytics));
    list->addSpacing(12);

    auto *grid = new CardGrid(460, 12, 2);
    grid->setObjectName(QStringLiteral("qv_overview_cards"));
    grid->addWidget(AdminFigures::contentTrendCard(QStringLiteral("Content created"), trend));
    grid->addWidget(attendanceCard(trend));
    grid->addWidget(totalsMixCard(Json::obj(Json::obj(analytics, "kpis"), "counts")));
    // An empty board gets no card at all. performersCard() counts on this, as it has no text for a
    // board without rows and would show a bare heading.
    if (!Json::list(board, "rows").isEmpty())
        grid->addWidget(performersCard(board));
    list->addWidget(grid);
    return list;
}
