/*
 * Shows content and working-time figures for a chosen number of days. The screen holds a header
 * with a refresh button, a row of period tabs and, below them, a loader that asks the review
 * service for the period and hands the reply to build(). That function lays out the tiles, the
 * chart cards and one card per employee from the single reply, so they describe the same period.
 * Choosing another period replaces the loader, while refresh asks the current one again. The
 * helpers that make the cards read only the JSON passed to them and know nothing of the screen.
 */
#include "screens/admin/analytics_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "screens/admin/admin_figures.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/page_header.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The total is read from "kpis" itself, the five content types from "counts" inside it. Only the
// total and the promotions pass a caption that can hold text.
QWidget *contentTiles(const JsonValue &data)
{
    const JsonValue &kpis = Json::obj(data, "kpis");
    const JsonValue &counts = Json::obj(kpis, "counts");
    const JsonValue &changes = Json::obj(data, "changes");
    auto *grid = new TileGrid;
    grid->setObjectName(QStringLiteral("qv_analytics_tiles"));
    const auto add = [grid](const QString &label, double value, const QString &caption) {
        auto *t = new StatTile(label, Fmt::number(value), std::nullopt, caption);
        t->setObjectName(QStringLiteral("qv_analytics_tile"));
        grid->addWidget(t);
    };
    // A reply without this change passes a null JsonValue to changeText; if no text comes back,
    // the caption is empty.
    add(QStringLiteral("Total content"), Record::number(kpis, "total_content"),
        AdminFigures::changeText(changes.value("total_content", JsonValue())).value_or(QString()));
    add(QStringLiteral("Static posts"), Record::number(counts, "static_posts"), {});
    add(QStringLiteral("Carousel posts"), Record::number(counts, "carousel_posts"), {});
    add(QStringLiteral("Reels"), Record::number(counts, "reels"), {});
    add(QStringLiteral("Promotions"), Record::number(counts, "promotions"), ContentTypes::promoText(counts, QStringLiteral(", ")));
    add(QStringLiteral("Case studies"), Record::number(counts, "case_studies"), {});
    return grid;
}

AppCard *namedCard(QWidget *body, const QString &name)
{
    auto *c = new AppCard(body);
    c->setObjectName(name);
    return c;
}

// The bar colour of what a promotion promoted.
ChartColor promotedColor(const QString &key)
{
    if (key == QLatin1String("promo_static_posts"))
        return ChartColor::chart(0);
    if (key == QLatin1String("promo_carousel_posts"))
        return ChartColor::chart(1);
    if (key == QLatin1String("promo_reels"))
        return ChartColor::chart(2);
    // Any other key, including one added to the reply later, gets the faint colour and so still
    // has a bar.
    return ChartColor::role(&AppColors::faint);
}

// Two parts of the reply meet here: the count in the heading comes from "kpis" and its "counts",
// the bars from "promotion_mix" at the top level.
AppCard *promotedCard(const JsonValue &data)
{
    const JsonValue &counts = Json::obj(Json::obj(data, "kpis"), "counts");
    auto *body = Box::column(nullptr, 12);
    body->layout()->addWidget(new SectionHeader(QStringLiteral("What was promoted"),
                                                Fmt::number(Record::number(counts, "promotions")) + u' '
                                                    + Fmt::countNoun(Record::number(counts, "promotions"), u"promotion", u"promotions")
                                                    + QStringLiteral(", by what was promoted"),
                                                nullptr, body));
    // The count decides between bars and the empty state, not the length of the mix. With a count
    // of 0 the mix is not read at all.
    if (Json::i(counts, "promotions") != 0) {
        QList<BarItem> bars;
        for (const JsonValue &entry : Json::list(data, "promotion_mix"))
            bars << BarItem{Json::s(entry, "label"), Record::number(entry, "value"), promotedColor(Json::s(entry, "key"))};
        auto *list = new BarList(bars, body);
        list->setObjectName(QStringLiteral("qv_promotion_bars"));
        body->layout()->addWidget(list);
    } else {
        body->layout()->addWidget(new EmptyState(char32_t(ContentTypes::icon(QStringLiteral("promotions")).unicode()), QStringLiteral("No promotions in this period"), {}, nullptr, body));
    }
    return namedCard(body, QStringLiteral("qv_promoted_card"));
}

// Bars keep the order of `people` as the reply gives it; nothing is sorted here. They carry no
// colour of their own (nullopt), unlike those of the promotions card.
AppCard *outputCard(const QList<JsonValue> &people)
{
    auto *body = Box::column(nullptr, 12);
    body->layout()->addWidget(new SectionHeader(QStringLiteral("Output by employee"), QStringLiteral("Pieces in this period"), nullptr, body));
    if (people.isEmpty()) {
        body->layout()->addWidget(new EmptyState(Icons::group, QStringLiteral("No data for this period"), {}, nullptr, body));
    } else {
        QList<BarItem> bars;
        for (const JsonValue &person : people)
            bars << BarItem{Json::s(person, "name"), Record::number(person, "total"), std::nullopt};
        auto *list = new BarList(bars, body);
        list->setObjectName(QStringLiteral("qv_output_bars"));
        body->layout()->addWidget(list);
    }
    return namedCard(body, QStringLiteral("qv_output_card"));
}

// Labels, values and table rows are filled in one pass, so the same index means the same weekday
// in all three. The bars show the average only; the total of pieces appears in the table alone.
ChartCard *weekdayCard(const QList<JsonValue> &weekdays)
{
    QStringList labels;
    QList<double> values;
    QList<QStringList> rows;
    for (const JsonValue &day : weekdays) {
        labels << Json::s(day, "day");
        values << Record::number(day, "average");
        // The cells must stay in the order of the column titles given to the ChartCard below: day,
        // average, total.
        rows << QStringList{Json::s(day, "day"), AdminFigures::numberText(Json::n(day, "average")), Record::whole(day, "content")};
    }
    auto *c = new ChartCard(QStringLiteral("Weekday pattern"), QStringLiteral("Average pieces per person per day"),
                            new SingleBars(labels, values, QStringLiteral("on average")),
                            {QStringLiteral("Day"), QStringLiteral("Average"), QStringLiteral("Total")}, rows);
    c->setObjectName(QStringLiteral("qv_weekday_chart"));
    return c;
}

// Takes the same "trend" list as the content chart, read for its minutes.
ChartCard *hoursCard(const QList<JsonValue> &trend)
{
    QStringList labels;
    QList<double> values;
    QList<QStringList> rows;
    for (const JsonValue &day : trend) {
        const QString date = Fmt::dayShort(Json::s(day, "date"));
        labels << date;
        // The reply counts in minutes while the chart is labelled in hours, so the value is
        // converted before it is plotted. The table formats the same minutes with Fmt::hours, and
        // extra time is shown only there.
        values << AdminFigures::hoursOneDecimal(Record::number(day, "worked_minutes"));
        rows << QStringList{date, Fmt::hours(Record::number(day, "worked_minutes")), Fmt::hours(Record::number(day, "overtime_minutes"))};
    }
    auto *c = new ChartCard(QStringLiteral("Hours worked"), QStringLiteral("Team hours per day"),
                            new SingleBars(labels, values, QStringLiteral("hours")),
                            {QStringLiteral("Day"), QStringLiteral("Hours"), QStringLiteral("Extra")}, rows);
    c->setObjectName(QStringLiteral("qv_hours_chart"));
    return c;
}

// One employee's figures; not tappable.
AppCard *employeeCard(const JsonValue &person)
{
    // The card's lines are stacked in this column: name and total, pieces by type, promotions if
    // there are some, then hours and attendance.
    auto *body = Box::column(nullptr, 8);
    auto *top = new PersonHeader(Json::s(person, "name"), QString(), PersonHeader::row(34, 10), body);
    top->addTrailing(new TextLabel(Record::whole(person, "total"),
                                 Text::style(ThemeX::t().headlineSmall).noWrap().named(QStringLiteral("qv_employee_total"))));
    body->layout()->addWidget(top);

    QStringList types;
    const QStringList &keys = ContentTypes::keys();
    // keys() and shortLabels() are read as parallel lists: label k names the figure stored under
    // key k. Both must keep the same order, and shortLabels() must be at least as long as keys(),
    // since at() does not allow an index past the end.
    for (qsizetype k = 0; k < keys.size(); ++k)
        types << ContentTypes::shortLabels().at(k) + QLatin1Char(' ') + Record::whole(person, keys.at(k).toStdString());
    body->layout()->addWidget(new TextLabel(types.join(QStringLiteral(" \u00B7 ")), Text::caption().named(QStringLiteral("qv_employee_types")), body));
    // A person without promotions gets no such line, so cards can differ in height.
    if (Json::i(person, "promotions") > 0)
        body->layout()->addWidget(new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(person),
                                              Text::caption().named(QStringLiteral("qv_employee_promotions")), body));
    // Figures are joined in a fixed order, zeros included. With half 1, late 2 and absent 3 the
    // line ends in "1 half · 2 late · 3 absent".
    body->layout()->addWidget(new TextLabel(Fmt::hours(Record::number(person, "worked_minutes")) + QStringLiteral(" h \u00B7 ")
                                              + Fmt::hours(Record::number(person, "overtime_minutes")) + QStringLiteral(" h extra \u00B7 ")
                                              + Record::whole(person, "half") + QStringLiteral(" half \u00B7 ") + Record::whole(person, "late")
                                              + QStringLiteral(" late \u00B7 ") + Record::whole(person, "absent") + QStringLiteral(" absent"),
                                          Text::style(ThemeX::t().bodySmall).named(QStringLiteral("qv_employee_hours")), body));
    auto *c = namedCard(body, QStringLiteral("qv_employee_card"));
    c->setPadding(14);
    return c;
}

// Runs for each reply the loader hands over and returns a new page list, without a parent, for the
// loader to show.
QWidget *build(const JsonValue &data, int days)
{
    // Both lists are used twice: `trend` for the content and hours charts, `people` for the output
    // bars and the employee cards.
    const QList<JsonValue> trend = Json::list(data, "trend");
    const QList<JsonValue> people = Json::list(data, "by_employee");
    auto *list = new PageList(nullptr, PageList::kDefaultMaxWidth, PageList::kDefaultBottom);
    list->setObjectName(QStringLiteral("qv_analytics_list"));
    // Records on the widget which period it was built for.
    list->setProperty("days", days);
    list->addWidget(contentTiles(data));
    list->addSpacing(12);

    auto *grid = new CardGrid(460, 12, 2);
    grid->setObjectName(QStringLiteral("qv_analytics_cards"));
    grid->addWidget(AdminFigures::contentTrendCard(QStringLiteral("Content over time"), trend));
    grid->addWidget(promotedCard(data));
    grid->addWidget(outputCard(people));
    grid->addWidget(weekdayCard(Json::list(data, "weekday")));
    grid->addWidget(hoursCard(trend));
    list->addWidget(grid);
    list->addSpacing(20);

    list->addWidget(new TextLabel(QStringLiteral("Breakdown by employee"),
                                Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_breakdown_heading"))));
    list->addSpacing(10);
    // One card per employee, hundreds in a large company: made as the page comes to them.
    auto *cards = new LazyCardGrid(360, 8, 3);
    cards->setObjectName(QStringLiteral("qv_employee_cards"));
    // The maker holds its own copy of `people`, because it is called for cards after build() has
    // returned and `data` may be gone. QList shares its contents between copies, so the capture
    // does not duplicate the records.
    cards->setCards(int(people.size()), [people](int index) { return employeeCard(people.at(index)); });
    list->addWidget(cards);
    return list;
}

} // namespace

// The column has to exist before placeLoader() runs, as the loader is added to it below the tabs.
AnalyticsScreen::AnalyticsScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_page(new Page(QStringLiteral("Content analytics"), this))
{
    setObjectName(QStringLiteral("qv_analytics_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    QPushButton *refresh = m_page->header()->addRefreshButton();
    // Looks the loader up at the time of the click, so after a change of period the button
    // refreshes the current one.
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_loader)
            m_loader->refresh();
    });
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_tabs = AdminFigures::periodTabs(m_days, [this](int days) { selectDays(days); });
    m_column->addWidget(new ListAlignedRow(m_tabs));
    m_page->setBody(body);
    placeLoader();
}

// Choosing the period already shown does nothing, so its figures stay and no request is made.
// Otherwise m_days has to be set before placeLoader(), which reads it.
void AnalyticsScreen::selectDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    m_tabs->setSelected(days);
    placeLoader();
}

void AnalyticsScreen::placeLoader()
{
    // A loader of its own for every period, so a reply for a period no longer chosen has
    // nowhere to land; the old one's thousands of cards go a slice at a time.
    retire(m_loader.data());
    // The service and the days are copied into locals for the callbacks to capture. Neither
    // callback touches the screen, and each loader keeps asking for and building its own period
    // even after m_days has moved on.
    const AdminReviewService service = m_ctx.services->adminReview;
    const int days = m_days;
    m_loader = new Loader([service, days] { return service.analytics(days); },
                          [days](const JsonValue &data, Loader *) { return build(data, days); });
    m_loader->setObjectName(QStringLiteral("qv_analytics_loader"));
    // The period ends today: shown again on a later day, it asks again.
    m_loader->setDayBound(true);
    // The stretch of 1 gives the loader the height left under the tabs.
    m_column->addWidget(m_loader, 1);
}
