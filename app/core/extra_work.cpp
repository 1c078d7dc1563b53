/*
 * Builds the extra-time page's query and the counted texts of its summary lines.
 */
#include "core/extra_work.h"

#include "core/admin_figures.h"
#include "core/json.h"

namespace ExtraWork {

QueryItems query(const Filters &f)
{
    QueryItems out;
    // The date counts only while days is exactly 1, sent as both from and to; with days 7 a date
    // still set is ignored.
    if (f.date && f.days == 1) {
        out.emplace_back(QStringLiteral("from"), f.date->toStdString());
        out.emplace_back(QStringLiteral("to"), f.date->toStdString());
    } else {
        out = AdminFigures::rangeQuery(f.days);
    }
    // Tests whether an id is set, not its value, so an id of 0 would still be sent.
    if (f.userId)
        out.emplace_back(QStringLiteral("user_id"), QString::number(*f.userId).toStdString());
    if (!f.kind.isEmpty())
        out.emplace_back(QStringLiteral("kind"), f.kind.toStdString());
    return out;
}

QString plural(qint64 n, const QString &word) { return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s")); }

QString personLine(const JsonValue &person)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    return plural(Json::i(person, "days"), QStringLiteral("day")) + dot + plural(Json::i(person, "sessions"), QStringLiteral("session")) + dot
           + plural(Json::i(person, "total_content"), QStringLiteral("piece"));
}

} // namespace ExtraWork
