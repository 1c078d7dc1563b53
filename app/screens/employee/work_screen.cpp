/*
 * Builds a page over one work history reply, either for people who count content or for report
 * writers. WorkScreen keeps the role and the chosen grouping; build() lays out the header, the
 * tabs and a column, and placeLoader() puts a Loader into that column. The loader calls
 * fetchHistory, then hands the JSON reply to workBody or reportsBody, which make a new widget tree
 * from it and keep no state of their own. A new grouping replaces only the loader, while a change
 * of role rebuilds the whole page. build() has to set m_column before it calls placeLoader().
 */
#include "screens/employee/work_screen.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "screens/employee/card_parts.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/page_header.h"
#include "widgets/stat_pair.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A day counts as worked once it has a check-in, whatever its hours or status. The chart's rows
// and the report tally both rest on this test.
bool worked(const JsonValue &day) { return Json::sOrNull(day, "check_in").has_value(); }

QLabel *workHeading(const QString &text, QWidget *parent)
{
    return new TextLabel(text, Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_work_heading")), parent);
}

// A value in title type above its label, in an equal share of the row.
QWidget *miniStat(const QString &label, const QString &value, QWidget *parent)
{
    auto *stat = new StatPair(new TextLabel(label, Text::style(ThemeX::t().bodySmall).secondary().elide()),
                              new TextLabel(value, Text::style(ThemeX::t().titleMedium).noWrap()), StatPair::valueFirst, 1, parent);
    stat->setObjectName(QStringLiteral("qv_work_stat"));
    return stat;
}

// The five figures share the row's width equally, as each is added with stretch 1. Minutes are
// turned into hours by Fmt::hours, while the day counts are printed as they come.
QWidget *miniStats(const JsonValue &totals, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(miniStat(QStringLiteral("Hours"), Fmt::hours(Record::number(totals, "worked_minutes")), row), 1);
    layout->addWidget(miniStat(QStringLiteral("Extra"), Fmt::hours(Record::number(totals, "overtime_minutes")), row), 1);
    layout->addWidget(miniStat(QStringLiteral("Present"), QString::number(Json::i(totals, "days_present")), row), 1);
    layout->addWidget(miniStat(QStringLiteral("Half"), QString::number(Json::i(totals, "days_half")), row), 1);
    layout->addWidget(miniStat(QStringLiteral("Absent"), QString::number(Json::i(totals, "days_absent")), row), 1);
    return row;
}

// `slot` picks the chart colour of the swatch; typeCounts passes the type's position in
// ContentTypes::keys(). The row has no spacing, so the gap between label and count is the blank
// added to the label.
QWidget *typeCount(int slot, const QString &label, qint64 count, QWidget *parent)
{
    auto *item = new QWidget(parent);
    item->setObjectName(QStringLiteral("qv_work_type"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Swatch(ChartColor::chart(slot), 9, 3, item), 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(new TextLabel(label + QLatin1Char(' '), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), item));
    row->addWidget(new TextLabel(QString::number(count), Text::style(ThemeX::t().bodySmall).weight(700).noWrap(), item));
    return item;
}

// The five content types' counts of `counts`, wrapping.
QWidget *typeCounts(const JsonValue &counts, int hGap, int vGap, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *flow = new FlowLayout(holder, FlowLayout::left, hGap, vGap);
    const QStringList &keys = ContentTypes::keys();
    // keys() and shortLabels() are read by the same index, so both lists need the same order and
    // length. A type added to one alone would shift the labels or run past the end.
    for (qsizetype i = 0; i < keys.size(); ++i)
        flow->addWidget(typeCount(int(i), ContentTypes::shortLabels().at(i), Json::i(counts, keys.at(i).toStdString()), holder));
    return holder;
}

// The figure in display type with its unit after it, bottoms aligned.
QWidget *displayFigure(const QString &value, QWidget *unit, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new TextLabel(value, Text::style(ThemeX::t().displaySmall).noWrap().named(QStringLiteral("qv_work_figure")), row),
                      0, Qt::AlignBottom);
    // Callers make the unit label without a parent; from here on it belongs to the row and goes
    // with it.
    unit->setParent(row);
    layout->addWidget(unit, 1, Qt::AlignBottom);
    return row;
}

// One week's or month's totals; not tappable.
AppCard *bucketCard(const JsonValue &bucket)
{
    auto *body = Box::column(nullptr, 8);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new TextLabel(Json::s(bucket, "label"), Text::style(ThemeX::t().titleSmall).weight(600), body), 1);
    top->addWidget(new TextLabel(QString::number(Json::i(bucket, "total_content")),
                               Text::style(ThemeX::t().titleLarge).noWrap(), body),
                   0, Qt::AlignBottom);
    top->addSpacing(4);
    top->addWidget(new TextLabel(Fmt::countNoun(double(Json::i(bucket, "total_content")), u"piece", u"pieces"),
                               Text::caption(), body),
                   0, Qt::AlignBottom);
    static_cast<QVBoxLayout *>(body->layout())->addLayout(top);

    const JsonValue &counts = Json::obj(bucket, "counts");
    body->layout()->addWidget(typeCounts(counts, 12, 4, body));
    if (Record::number(counts, "promotions") > 0)
        body->layout()->addWidget(new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(counts), Text::caption(), body));

    // Hours worked and full days are shown even at zero; extra time, half days and absences appear
    // only from 1 up. With no overtime, 5 days present, 1 half and none absent, the line ends in
    // "h worked · 5 full · 1 half".
    QString line = Fmt::hours(Record::number(bucket, "worked_minutes")) + QStringLiteral(" h worked");
    if (Json::i(bucket, "overtime_minutes") >= 1)
        line += QStringLiteral(" \u00B7 ") + Fmt::hours(Record::number(bucket, "overtime_minutes")) + QStringLiteral(" h extra");
    line += QStringLiteral(" \u00B7 ") + QString::number(Json::i(bucket, "days_present")) + QStringLiteral(" full");
    if (const qint64 half = Json::i(bucket, "days_half"); half >= 1)
        line += QStringLiteral(" \u00B7 ") + QString::number(half) + QStringLiteral(" half");
    if (const qint64 absent = Json::i(bucket, "days_absent"); absent >= 1)
        line += QStringLiteral(" \u00B7 ") + QString::number(absent) + QStringLiteral(" absent");
    QLabel *figures = new TextLabel(line, Text::caption(), body);
    figures->setObjectName(QStringLiteral("qv_bucket_line"));
    body->layout()->addWidget(figures);

    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_bucket_card"));
    card->setPadding(14);
    return card;
}

QWidget *dayGrid(AppContext &ctx, const QList<JsonValue> &days)
{
    // The cards keep the order of the reply, newest first, and include days without a check-in.
    auto *grid = new CardGrid(320, 8, 4);
    grid->setObjectName(QStringLiteral("qv_work_days"));
    for (const JsonValue &day : days)
        grid->addWidget(new DayCard(ctx, day));
    return grid;
}

// The body of those who count content.
QWidget *workBody(AppContext &ctx, const JsonValue &reply, const QString &group)
{
    const JsonValue &totals = Json::obj(reply, "totals");
    const JsonValue &counts = Json::obj(totals, "counts");
    const QList<JsonValue> days = Json::list(reply, "days");
    const QList<JsonValue> buckets = Json::list(reply, "buckets");
    // Any group other than "week" or "month" is shown as days, the same fallback that
    // WorkScreen::range uses for the dates. The two have to agree, or the caption would name
    // another period than the one fetched.
    const bool byDay = group != QLatin1String("week") && group != QLatin1String("month");
    const QString period = group == QLatin1String("week")    ? QStringLiteral("Last 12 weeks")
                           : group == QLatin1String("month") ? QStringLiteral("Last 12 months")
                                                             : QStringLiteral("Last 30 days");

    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_work_list"));
    list->setProperty("group", group);

    // The chart runs oldest first; the reply lists newest first.
    QList<JsonValue> rows;
    // Grows in step with `rows`: labels[i] names rows[i]. The table below reads both by one index,
    // so a row that is skipped must be skipped in both.
    QStringList labels;
    const QList<JsonValue> &source = byDay ? days : buckets;
    for (auto it = source.crbegin(); it != source.crend(); ++it) {
        if (byDay && !worked(*it))
            continue;
        // Days and weeks are labelled by a date, taken from "work_date" and "key". Months use the
        // first three letters of their label, so one that starts with "March" becomes "Mar" under
        // its column.
        rows.append(*it);
        if (byDay)
            labels.append(Fmt::dayShort(Json::s(*it, "work_date")));
        else if (group == QLatin1String("week"))
            labels.append(Fmt::dayShort(Json::s(*it, "key")));
        else
            labels.append(Json::s(*it, "label").left(3));
    }

    auto *summary = Box::column(nullptr, 10);
    summary->layout()->addWidget(new TextLabel(period, Text::caption(), summary));
    // The headline figure is the reply's own total, not a sum over the rows gathered above, so
    // leaving days out of the chart does not change it.
    summary->layout()->addWidget(displayFigure(Fmt::number(Record::number(totals, "total_content")),
                                               new TextLabel(Fmt::countNoun(Record::number(totals, "total_content"), u"piece", u"pieces"),
                                                           Text::style(ThemeX::t().bodyMedium).muted().noWrap()),
                                               summary));
    summary->layout()->addWidget(typeCounts(counts, 14, 6, summary));
    if (Json::i(counts, "promotions") > 0)
        summary->layout()->addWidget(new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(counts), Text::caption(), summary));
    summary->layout()->addWidget(CardParts::divider(summary));
    summary->layout()->addWidget(miniStats(totals, summary));
    auto *summaryCard = new AppCard(summary);
    summaryCard->setObjectName(QStringLiteral("qv_work_summary"));

    // Both lists get one entry for each chart row, in the same order: the counts feed the stacked
    // columns, the text lines feed the card's table.
    QList<JsonValue> rowCounts;
    QList<QStringList> table;
    const QStringList &keys = ContentTypes::keys();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const JsonValue &c = Json::obj(rows.at(r), "counts");
        rowCounts.append(c);
        // A table line holds the label, one count for each content type and the total. With five
        // types that makes seven cells, and `columns` below must name just as many in the same
        // order.
        QStringList line{labels.at(r)};
        for (const QString &key : keys)
            line.append(QString::number(Json::i(c, key.toStdString())));
        // Taken from the row itself rather than added up from the cells before it.
        line.append(QString::number(Json::i(rows.at(r), "total_content")));
        table.append(line);
    }
    // The first heading is blank because it stands over the row labels.
    QStringList columns{QString()};
    columns << ContentTypes::shortLabels() << QStringLiteral("Total");
    auto *chart = new ChartCard(QStringLiteral("Content created"),
                                QStringLiteral("By ") + (byDay ? QStringLiteral("day worked") : group),
                                new StackedColumns(labels, contentSeries(rowCounts), 210), columns, table);
    chart->setObjectName(QStringLiteral("qv_work_chart"));

    // Summary and chart go into a grid of their own, apart from the grid of days or buckets that
    // follows under the heading.
    auto *top = new CardGrid(440, 12, 2);
    top->addWidget(summaryCard);
    top->addWidget(chart);
    list->addWidget(top);
    list->addSpacing(20);

    list->addWidget(workHeading(byDay                               ? QStringLiteral("Daily sub totals")
                                : group == QLatin1String("week") ? QStringLiteral("Weekly sub totals")
                                                                   : QStringLiteral("Monthly sub totals"),
                                nullptr));
    list->addSpacing(10);
    // The test is on `days`, not on the chart's `rows`: a period in which nobody checked in but
    // days are listed still shows its day cards, under a chart without columns.
    if (byDay) {
        list->addWidget(days.isEmpty() ? static_cast<QWidget *>(emptyCard(Icons::work, QStringLiteral("No work yet"),
                                                                          QStringLiteral("Days you check in will appear here."),
                                                                          QStringLiteral("qv_work_empty")))
                                       : dayGrid(ctx, days));
    } else if (buckets.isEmpty()) {
        list->addWidget(emptyCard(Icons::work, QStringLiteral("No work yet"), QString(), QStringLiteral("qv_work_empty")));
    } else {
        auto *grid = new CardGrid(360, 8, 4);
        grid->setObjectName(QStringLiteral("qv_work_buckets"));
        for (const JsonValue &bucket : buckets)
            grid->addWidget(bucketCard(bucket));
        list->addWidget(grid);
    }
    return list;
}

// The body of report writers.
QWidget *reportsBody(AppContext &ctx, const JsonValue &reply)
{
    const JsonValue &totals = Json::obj(reply, "totals");
    const QList<JsonValue> days = Json::list(reply, "days");
    // Both tallies are counted here from the days, since a report is judged by its content. Only
    // the small stats further down come from the reply's totals.
    qint64 workedDays = 0;
    qint64 sent = 0;
    for (const JsonValue &day : days) {
        if (!worked(day))
            continue;
        ++workedDays;
        // A report counts as sent when the summary has more than blanks in it or at least one file
        // is attached. A summary of spaces alone does not count, but the same day with one file
        // does.
        if (!Json::s(day, "summary").trimmed().isEmpty() || !Json::list(day, "files").isEmpty())
            ++sent;
    }
    // Cannot fall below zero, because a day is added to `sent` only after it was added to
    // `workedDays`. With 20 days worked and 18 reports sent, 2 are left, and the line below reads
    // "20 days worked · 2 without a report" in the warning colour.
    const qint64 unsent = workedDays - sent;

    auto *list = new PageList(nullptr, 1000, 28);
    list->setObjectName(QStringLiteral("qv_work_list"));
    // Report writers have no grouping to choose, so the list carries "reports" where workBody puts
    // the group.
    list->setProperty("group", QStringLiteral("reports"));

    auto *summary = Box::column(nullptr, 10);
    summary->layout()->addWidget(new TextLabel(QStringLiteral("Last 30 days"), Text::caption(), summary));
    auto *unit = new TextLabel(sent == 1 ? QStringLiteral("report sent") : QStringLiteral("reports sent"), Text::style(ThemeX::t().bodyMedium).muted().elide());
    unit->setObjectName(QStringLiteral("qv_work_unit"));
    summary->layout()->addWidget(displayFigure(QString::number(sent), unit, summary));
    // This name hides the function worked() for the rest of the body, so calls to that function
    // have to stay above it.
    const QString worked = Fmt::countText(workedDays, u"day", u"days") + QStringLiteral(" worked");
    QLabel *line = new TextLabel(unsent < 1 ? worked
                                          : worked + QStringLiteral(" \u00B7 ")
                                                + QString::number(unsent) + QStringLiteral(" without a report"),
                               Text::style(ThemeX::t().bodySmall).color(unsent < 1 ? Text::Role::secondary : Text::Role::warn)
                                   .named(QStringLiteral("qv_reports_line")),
                               summary);
    summary->layout()->addWidget(line);
    summary->layout()->addWidget(CardParts::divider(summary));
    summary->layout()->addWidget(miniStats(totals, summary));
    auto *summaryCard = new AppCard(summary);
    summaryCard->setObjectName(QStringLiteral("qv_work_summary"));
    list->addWidget(summaryCard);
    list->addSpacing(20);

    list->addWidget(workHeading(QStringLiteral("Your days"), nullptr));
    list->addSpacing(10);
    list->addWidget(days.isEmpty() ? static_cast<QWidget *>(emptyCard(Icons::description, QStringLiteral("No reports yet"),
                                                                      QStringLiteral("Days you check in will appear here."),
                                                                      QStringLiteral("qv_work_empty")))
                                   : dayGrid(ctx, days));
    return list;
}

// Not a coroutine itself: it works out the dates when called and passes on the service's task. As
// the span is taken from India's date on each call, a load made after midnight asks for the new
// day without the screen being rebuilt.
QCoro::Task<JsonValue> fetchHistory(WorkService service, QString group)
{
    const QPair<QDate, QDate> span = WorkScreen::range(group, Fmt::nowIst().date());
    return service.history(group, span.first, span.second);
}

} // namespace

WorkScreen::WorkScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("qv_work_screen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Read before build(), which chooses the title, the tabs and the loader by it.
    m_reportWriter = m_ctx.session->isReportWriter();
    build();
    // The signal says only that something in the session changed. The page is rebuilt just when
    // the role differs from the one it was built for; otherwise the loaded content and the scroll
    // position would be lost for nothing. Naming `this` as context ends the connection with the
    // screen.
    connect(m_ctx.session.get(), &Session::changed, this, [this] {
        const bool reportWriter = m_ctx.session->isReportWriter();
        if (reportWriter == m_reportWriter)
            return;
        m_reportWriter = reportWriter;
        build();
    });
}

// Days: today and the 29 before it, so 30 June gives 1 June to 30 June. Weeks: back 84 days, to
// the same weekday twelve weeks ago. Months: from the first of this month back eleven, so any day
// in March starts at 1 April of the year before and covers twelve months, the current one
// included.
QPair<QDate, QDate> WorkScreen::range(const QString &group, const QDate &today)
{
    if (group == QLatin1String("week"))
        return {today.addDays(-84), today};
    if (group == QLatin1String("month"))
        return {QDate(today.year(), today.month(), 1).addMonths(-11), today};
    return {today.addDays(-29), today};
}

void WorkScreen::build()
{
    // deleteLater() leaves the old page alive until the event loop runs again. Taking it out of
    // the layout and hiding it keeps it from showing beside its successor until then.
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    // The old tabs and loader sit inside the old page and go with it. Cleared here, they cannot be
    // reached through the members: placeLoader() would otherwise delete the old loader at once,
    // and report writers would keep a pointer to tabs they do not have.
    m_tabs = nullptr;
    m_loader = nullptr;
    m_page = new Page(m_reportWriter ? QStringLiteral("Your reports") : QStringLiteral("Your work"), this);
    m_page->setObjectName(QStringLiteral("qv_work_page"));
    QPushButton *refresh = m_page->header()->addRefreshButton();
    // m_loader is looked up at the click rather than captured, because each change of grouping
    // puts another loader in its place.
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_loader)
            m_loader->refresh();
    });
    m_page->header()->addBell(m_ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    // placeLoader() adds to this column, so it has to exist before the call at the end of build().
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (!m_reportWriter) {
        const SegTabs<QString>::Options options{{QStringLiteral("day"), QStringLiteral("Days")},
                                                {QStringLiteral("week"), QStringLiteral("Weeks")},
                                                {QStringLiteral("month"), QStringLiteral("Months")}};
        // Starts on m_group, so the grouping chosen earlier is still the selected tab after a
        // rebuild.
        m_tabs = new SegTabs<QString>(options, m_group, [this](QString key) { selectGroup(key); });
        m_tabs->setObjectName(QStringLiteral("qv_work_tabs"));
        m_column->addWidget(new ListAlignedRow(m_tabs));
    }
    m_page->setBody(body);
    m_layout->addWidget(m_page);
    placeLoader();
}

// Choosing the grouping already shown does nothing, which spares a reload. m_group is set before
// the rest because placeLoader() reads it, and a repeated call with the same key ends at the first
// test.
void WorkScreen::selectGroup(const QString &group)
{
    if (group == m_group)
        return;
    m_group = group;
    if (m_tabs)
        m_tabs->setSelected(group);
    placeLoader();
}

void WorkScreen::placeLoader()
{
    // A grouping of its own for every loader: the one it replaces goes at once, so a reply
    // for a grouping no longer chosen has nowhere to land.
    delete m_loader.data();
    const WorkService service = m_ctx.services->work;
    Loader::Load load;
    Loader::Builder builder;
    if (m_reportWriter) {
        // Report writers are always asked for by day. Setting m_group as well means that group()
        // tells what was fetched, and that the tabs open on "Days" should the role change later.
        load = [this, service] {
            m_group = QStringLiteral("day");
            return fetchHistory(service, m_group);
        };
        builder = [this](const JsonValue &reply, Loader *) { return reportsBody(m_ctx, reply); };
    } else {
        // A copy for this loader alone: the request and the body built from its reply use the same
        // grouping, whatever m_group becomes afterwards.
        const QString group = m_group;
        load = [service, group] { return fetchHistory(service, group); };
        builder = [this, group](const JsonValue &reply, Loader *) { return workBody(m_ctx, reply, group); };
    }
    m_loader = new Loader(std::move(load), std::move(builder));
    m_loader->setObjectName(QStringLiteral("qv_work_loader"));
    // The ranges end today.
    m_loader->setDayBound(true);
    // The stretch gives the loader all the height the tabs leave over.
    m_column->addWidget(m_loader, 1);
}
