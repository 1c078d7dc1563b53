/*
 * Words leave and correction rows for display, with one shared day count behind both leave texts.
 */
#include "core/request_texts.h"

#include "core/format.h"
#include "core/json.h"
#include "core/time_text.h"

namespace RequestTexts {

QString dayCount(qint64 days) { return Fmt::countText(days, u"day", u"days"); }

QString shownTime(const JsonValue &row, const char *key)
{
    const std::optional<QString> value = Json::sOrNull(row, key);
    return value ? TimeText::twelveHour(*value) : QStringLiteral("Keep");
}

QString typeLine(const JsonValue &row)
{
    // Only the first letter is raised and the rest stays as sent: "sick" becomes "Sick leave".
    const QString type = Json::s(row, "leave_type");
    // No type word to lead with: the line starts at "Leave".
    const QString lead = type.isEmpty() ? QStringLiteral("Leave") : type.left(1).toUpper() + type.mid(1) + QStringLiteral(" leave");
    return lead + QStringLiteral(" \u00B7 ") + dayCount(Json::i(row, "days"));
}

QString rangeText(QDate start, QDate end)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    QString text = Fmt::dayShort(start.toString(format));
    if (end != start)
        text += QStringLiteral(" to ") + Fmt::dayShort(end.toString(format));
    // daysTo leaves out the first day, so 3 May to 5 May is 2 + 1 = 3 days, and a single day is 0
    // + 1 = 1.
    return text + QStringLiteral(" \u00B7 ") + dayCount(start.daysTo(end) + 1);
}

} // namespace RequestTexts
