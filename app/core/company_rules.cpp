#include "core/company_rules.h"
#include "core/format.h"
#include "core/json.h"
#include "core/score.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QStringList &timeKeys()
{
    static const QStringList keys{QStringLiteral("window_start"), QStringLiteral("window_end"), QStringLiteral("shift_start"),
                                  QStringLiteral("checkin_reminder_time"), QStringLiteral("daily_review_time")};
    return keys;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

int wholeOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

} // namespace

namespace CompanyRules {

QString fieldText(const JsonValue &rules, const QString &key)
{
    const std::string k = key.toStdString();
    if (!rules.is_object() || !rules.contains(k))
        return QString();
    const JsonValue &v = rules.at(k);
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return Json::s(rules, k);
}

QTime readTime(const JsonValue &rules, const QString &key)
{
    const QStringList pieces = Json::s(rules, key.toStdString()).split(QLatin1Char(':'));
    const int hour = wholeOr(pieces.value(0), 9);
    const int minute = pieces.size() > 1 ? wholeOr(pieces.at(1), 0) : 0;
    return QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
}

QList<int> weeklyOff(const JsonValue &rules)
{
    QList<int> days;
    const JsonValue *value = rules.is_object() && rules.contains("weekly_off") ? &rules.at("weekly_off") : nullptr;
    QStringList pieces;
    if (value && value->is_array()) {
        for (const JsonValue &entry : *value)
            pieces << Json::text(entry);
    } else if (value && value->is_string()) {
        pieces = Json::text(*value).split(QLatin1Char(','));
    }
    for (const QString &piece : pieces)
        if (const int day = wholeOr(piece, -1); day >= 0)
            days << day;
    return days;
}

QString minutesNote(const QString &text, const QString &note)
{
    QStringList parts;
    if (const std::optional<qint64> n = wholeNumber(text))
        parts << QStringLiteral("= ") + Fmt::duration(double(*n));
    if (!note.isEmpty())
        parts << note;
    return parts.join(QStringLiteral(". "));
}

QPair<QString, bool> weightsLine(const QStringList &texts)
{
    QList<qint64> values;
    qint64 total = 0;
    for (qsizetype i = 0; i < qsizetype(scoreParts().size()); ++i) {
        const qint64 v = wholeNumber(texts.value(i)).value_or(0);
        values << v;
        if (v > 0)
            total += v;
    }
    if (total <= 0)
        return {QStringLiteral("At least one part must be above 0."), true};
    QStringList items;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values.at(i) > 0)
            items << QStringLiteral("%1 %2%").arg(scoreParts()[std::size_t(i)].label).arg(qint64(std::round(100.0 * double(values.at(i)) / double(total))));
    return {QStringLiteral("Each part counts as its share of the total (%1): %2.").arg(total).arg(items.join(QStringLiteral(", "))),
            false};
}

QString networkTitle(const JsonValue &item)
{
    QString title;
    if (const std::optional<QString> label = Json::sOrNull(item, "label"))
        title = *label;
    else
        title = QStringLiteral("Router ") + Json::s(item, "mac").right(8).toUpper();
    if (item.is_object() && item.value("this_computer", JsonValue()) == JsonValue(true))
        title += QStringLiteral(" (this computer)");
    return title;
}

QString networkLine(const JsonValue &item)
{
    const QString status = Json::s(item, "status");
    QStringList parts;
    if (status == QLatin1String("office"))
        parts << (item.is_object() && item.value("learned", JsonValue()) == JsonValue(true)
                      ? QStringLiteral("Office, learned from phones")
                      : QStringLiteral("Office"));
    else if (status == QLatin1String("not_office"))
        parts << QStringLiteral("Not the office");
    else
        parts << QStringLiteral("Learning: ") + Json::s(item, "confirmed") + QStringLiteral(" of 2 phones confirmed");
    const QString people = Json::s(item, "people");
    parts << (people == QLatin1String("1") ? QStringLiteral("1 person") : people + QStringLiteral(" people"));
    if (item.is_object() && item.contains("names") && item.at("names").is_array())
        parts << Json::strings(item, "names").join(QStringLiteral(", "));
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QList<QPair<QString, QString>> networkChoices(const JsonValue &item)
{
    static const QList<QPair<QString, QString>> all{{QStringLiteral("This is the office"), QStringLiteral("office")},
                                                    {QStringLiteral("Not the office"), QStringLiteral("not_office")},
                                                    {QStringLiteral("Learn from phones again"), QStringLiteral("learning")}};
    QList<QPair<QString, QString>> out;
    const QString status = Json::s(item, "status");
    for (const auto &choice : all)
        if (choice.second != status)
            out << choice;
    return out;
}

// Switches, days off and times go into a save from the held rules; text fields from their text.
bool isHeldInBody(const std::string &key, const JsonValue &value)
{
    return value.is_boolean() || value.is_array() || timeKeys().contains(QString::fromStdString(key));
}

} // namespace CompanyRules
