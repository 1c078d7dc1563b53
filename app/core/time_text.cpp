#include "core/time_text.h"

#include <QStringList>

namespace TimeText {

QString twelveHour(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool whole = false;
    const qint64 hour = parts.first().toLongLong(&whole);
    if (!whole || parts.size() < 2)
        return text;
    // A non-negative remainder, so a stray "-1:30" never shows a negative hour.
    qint64 shown = ((hour % 12) + 12) % 12;
    if (shown == 0)
        shown = 12;
    return QString::number(shown) + QLatin1Char(':') + parts.at(1) + QLatin1Char(' ')
           + (hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

} // namespace TimeText
