/*
 * Builds two pieces for dashboards: the tabs that choose a period, and a chart card that shows one
 * trend both as stacked columns and as a table.
 */
#include "screens/admin/admin_figures.h"

#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "widgets/charts.h"

namespace AdminFigures {

SegTabs<int> *periodTabs(int days, std::function<void(int)> onChanged, QWidget *parent)
{
    const SegTabs<int>::Options options{{7, QStringLiteral("7 days")},
                                        {30, QStringLiteral("30 days")},
                                        {90, QStringLiteral("90 days")}};
    // The number beside each label is the key, so `days` should be 7, 30 or 90 to match a tab.
    auto *tabs = new SegTabs<int>(options, days, std::move(onChanged), parent);
    tabs->setObjectName(QStringLiteral("qv_period_tabs"));
    return tabs;
}

ChartCard *contentTrendCard(const QString &title, const QList<JsonValue> &trend)
{
    QStringList labels;
    QList<QStringList> rows;
    for (const JsonValue &day : trend) {
        const QString date = Fmt::dayShort(Json::s(day, "date"));
        labels << date;
        QStringList row{date};
        // The cells follow the order of ContentTypes::keys(), which has to agree with
        // shortLabels() below.
        for (const QString &key : ContentTypes::keys())
            row << QString::number(Json::i(day, key.toStdString()));
        row << QString::number(Json::i(day, "total"));
        rows << row;
    }
    // The empty first heading stands over the dates; without it the headings would sit one column
    // too far left.
    QStringList columns{QString()};
    columns << ContentTypes::shortLabels() << QStringLiteral("Total");
    auto *card = new ChartCard(title, QStringLiteral("Pieces per day, by type"),
                               new StackedColumns(labels, contentSeries(trend), 210), columns, rows);
    card->setObjectName(QStringLiteral("qv_content_chart"));
    return card;
}

} // namespace AdminFigures
