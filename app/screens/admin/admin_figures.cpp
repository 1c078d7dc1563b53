#include "screens/admin/admin_figures.h"

#include "core/clock.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "widgets/charts.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace AdminFigures {

QueryItems rangeQuery(int days)
{
    // India has no daylight saving, so stepping whole days from its date is exact.
    const QDate today = Clock::instance().nowUtc().toUTC().addSecs(Fmt::kIstOffsetSecs).date();
    const QDate from = today.addDays(-qint64(std::max(days, 1) - 1));
    QueryItems query;
    query.emplace_back(QStringLiteral("from"), from.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    query.emplace_back(QStringLiteral("to"), today.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    return query;
}

SegTabs<int> *periodTabs(int days, std::function<void(int)> onChanged, QWidget *parent)
{
    const SegTabs<int>::Options options{{7, QStringLiteral("7 days")},
                                        {30, QStringLiteral("30 days")},
                                        {90, QStringLiteral("90 days")}};
    auto *tabs = new SegTabs<int>(options, days, std::move(onChanged), parent);
    tabs->setObjectName(QStringLiteral("qv_period_tabs"));
    return tabs;
}

QString numberText(const JsonValue &value)
{
    return value.is_number() ? Json::text(value) : QStringLiteral("0");
}

std::optional<QString> changeText(const JsonValue &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    if (v == 0)
        return QStringLiteral("No change");
    return (v > 0 ? QStringLiteral("+") : QString()) + numberText(value) + QStringLiteral("% vs previous");
}

double hoursOneDecimal(double minutes) { return Fmt::hours(minutes).toDouble(); }

ChartCard *contentTrendCard(const QString &title, const QList<JsonValue> &trend)
{
    QStringList labels;
    QList<QStringList> rows;
    for (const JsonValue &day : trend) {
        const QString date = Fmt::dayShort(Json::s(day, "date"));
        labels << date;
        QStringList row{date};
        for (const QString &key : ContentTypes::keys())
            row << QString::number(Json::i(day, key.toStdString()));
        row << QString::number(Json::i(day, "total"));
        rows << row;
    }
    QStringList columns{QString()};
    columns << ContentTypes::shortLabels() << QStringLiteral("Total");
    auto *card = new ChartCard(title, QStringLiteral("Pieces per day, by type"),
                               new StackedColumns(labels, contentSeries(trend), 210), columns, rows);
    card->setObjectName(QStringLiteral("qv_content_chart"));
    return card;
}

} // namespace AdminFigures
