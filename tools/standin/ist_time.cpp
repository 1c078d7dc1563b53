#include "ist_time.h"

#include <QRegularExpression>

namespace Ist {

QDateTime toIst(const QDateTime &instant) { return instant.toOffsetFromUtc(kOffsetSeconds); }

QDate dateOf(const QDateTime &instant) { return toIst(instant).date(); }

QTime timeOf(const QDateTime &instant) { return toIst(instant).time(); }

QDateTime at(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::OffsetFromUTC, kOffsetSeconds);
}

QString iso(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    return toIst(instant).toString(Qt::ISODate);
}

QDateTime parseIso(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return {};
    if (dt.timeSpec() == Qt::LocalTime)
        dt = QDateTime(dt.date(), dt.time(), Qt::OffsetFromUTC, kOffsetSeconds);
    const int year = toIst(dt).date().year();
    return year >= kFirstYear && year <= kLastYear ? dt : QDateTime();
}

QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QDate parseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.year() >= kFirstYear && date.year() <= kLastYear ? date : QDate();
}

std::optional<QTime> parseHm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString hmText(const QTime &time) { return time.toString(QStringLiteral("HH:mm")); }

QString clock12(const QTime &time)
{
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace Ist
