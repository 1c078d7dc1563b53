#include "core/check_out_day.h"

#include "core/content_types.h"
#include "core/day_records.h"
#include "core/format.h"
#include "core/json.h"

#include <QRegularExpression>

qint64 CheckOutDay::rule(const char *key) const { return Json::i(rules, key); }

bool CheckOutDay::offDay() const { return dayType != QLatin1String("workday"); }

bool CheckOutDay::early() const { return !offDay() && workedMinutes < rule("full_day_minutes"); }

QString CheckOutDay::result() const
{
    if (offDay())
        return QStringLiteral("Day off work");
    if (workedMinutes >= rule("full_day_minutes"))
        return QStringLiteral("Present");
    if (workedMinutes < rule("half_day_minutes"))
        return QStringLiteral("Short day");
    return QStringLiteral("Half day");
}

Tone CheckOutDay::resultTone() const
{
    if (early())
        return Tone::warn;
    return offDay() ? Tone::info : Tone::good;
}

QString CheckOutDay::note() const
{
    if (offDay())
        return QStringLiteral("All of it counts as extra time, because today is a day off");
    if (extraMinutes() >= 1)
        return QStringLiteral("Includes ") + Fmt::duration(double(extraMinutes())) + QStringLiteral(" of extra time");
    if (breakMinutes < 1)
        return QStringLiteral("Worked today");
    return QStringLiteral("Worked today, after ") + Fmt::duration(double(breakMinutes)) + QStringLiteral(" of breaks");
}

QString CheckOutDay::earlyWarning() const
{
    return QStringLiteral("A present day needs ") + Fmt::duration(double(rule("full_day_minutes"))) +
           QStringLiteral(", so checking out now counts as: ") + result().toLower() +
           QStringLiteral(". You and your admin will be notified.");
}

bool CheckOutDay::reasonRequired() const { return early() && DayRecords::flag(rules, "require_early_reason"); }

bool CheckOutDay::missingReport() const { return reportMode && reportText.trimmed().isEmpty() && photoCount == 0; }

QString CheckOutDay::reportValue() const
{
    const qint64 n = words();
    return n == 0 ? QStringLiteral("Not written")
                  : QString::number(n) + QStringLiteral(" word") + (n == 1 ? QString() : QStringLiteral("s"));
}

qint64 CheckOutDay::words() const
{
    const QString text = reportText.trimmed();
    if (text.isEmpty())
        return 0;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space).size();
}

qint64 CheckOutDay::extraMinutes() const { return offDay() ? workedMinutes : workedMinutes - rule("standard_minutes"); }

qint64 CheckOutDay::subTotal() const
{
    qint64 sum = 0;
    for (const QString &key : ContentTypes::keys())
        sum += Json::i(counts, key.toStdString());
    return sum;
}
