#include "core/activity_day.h"

#include "core/format.h"
#include "core/time_text.h"

#include <QDate>

namespace Activity {

namespace {
const QString kActivityDateFormat = QStringLiteral("yyyy-MM-dd");
}

const QStringList &states()
{
    static const QStringList list{QStringLiteral("active"), QStringLiteral("idle"), QStringLiteral("break"),
                                  QStringLiteral("none")};
    return list;
}

QString stateLabel(const QString &state)
{
    if (state == QLatin1String("active"))
        return QStringLiteral("Active");
    if (state == QLatin1String("idle"))
        return QStringLiteral("Idle");
    if (state == QLatin1String("break"))
        return QStringLiteral("Break");
    if (state == QLatin1String("none"))
        return QStringLiteral("Not tracked");
    return state;
}

QString clock(const QString &text) { return TimeText::twelveHour(text); }

QString today()
{
    return Fmt::nowIst().date().toString(kActivityDateFormat);
}

QString stepDay(const QString &date, int days)
{
    // Whole calendar days of the text itself: seconds added to a local midnight would skip
    // or repeat a day across a daylight-saving change.
    QDate day = QDate::fromString(date, kActivityDateFormat);
    if (!day.isValid())
        day = Fmt::nowIst().date();
    return day.addDays(days).toString(kActivityDateFormat);
}

} // namespace Activity
