#include "core/admin_figures.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/json.h"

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

} // namespace AdminFigures
