/*
 * Moments and dates are turned into text and back at the fixed India offset, whatever zone the
 * machine uses. Each reader and writer of a moment has a fast path for the exact 25-character form
 * and falls back to Qt for everything else, so an unusual input is slower but still handled. Year
 * limits apply when reading, not when writing. There is no shared changing state, and bad input
 * comes back as an invalid or empty value, not as an exception.
 */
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

namespace {

// Reads `count` ASCII digits at `at`; -1 when any is not one.
int digits(const QString &text, int at, int count)
{
    // The text must reach at least to at + count, so callers check its size first. A result of -1
    // can't be mistaken for a value, as digits alone never give a negative one.
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

void put(char16_t *out, int value, int count)
{
    // Filling from the right pads with zeros: 7 in two places becomes "07". Digits that don't fit
    // are dropped from the left, which is why callers rule out years beyond four digits first.
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
}

// "yyyy-MM-dd" into the 10 units at `p`; the year has four digits.
// The year, month and day of a date in one reading: each of QDate's own works them all out again.
struct DateParts {
    int year = 0, month = 0, day = 0;
    explicit DateParts(const QDate &date) { date.getDate(&year, &month, &day); }
    bool fourDigits() const { return year >= 1000 && year <= 9999; }
};

void putDate(char16_t *p, const DateParts &date)
{
    put(p, date.year, 4);
    p[4] = u'-';
    put(p + 5, date.month, 2);
    p[7] = u'-';
    put(p + 8, date.day, 2);
}

} // namespace

// The stored records hold hundreds of thousands of these; Qt's general readers and writers
// (a pattern, a format string) cost microseconds each, so the one form the service writes
// is done by hand and everything else goes the general way.
QString iso(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    const QDateTime local = toIst(instant);
    const DateParts d(local.date());
    const QTime t = local.time();
    if (!d.fourDigits())
        return local.toString(Qt::ISODate);
    // The string starts uninitialized, so all 25 units must be written below: 10 for the date, 1
    // for "T", 8 for the time and 6 for the zone.
    QString out(25, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    putDate(p, d);
    p[10] = u'T';
    put(p + 11, t.hour(), 2);
    p[13] = u':';
    put(p + 14, t.minute(), 2);
    p[16] = u':';
    put(p + 17, t.second(), 2);
    const char16_t zone[] = u"+05:30";
    // Six units are copied, leaving out the literal's terminating zero.
    std::copy(zone, zone + 6, p + 19);
    return out;
}

QDateTime parseIso(const QString &text)
{
    // "yyyy-MM-ddTHH:mm:ss+05:30", as every stored moment is written.
    if (text.size() == 25 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' && text[13] == u':'
        && text[16] == u':' && QStringView(text).mid(19) == u"+05:30") {
        const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
        const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
        // A failed test here doesn't refuse the text; it goes on to Qt's reader, which has the
        // last word. A digit group that gave -1 fails its own lower bound.
        if (y >= kFirstYear && y <= kLastYear && mo >= 0 && d >= 0 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0
            && s < 60 && QDate::isValid(y, mo, d))
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::OffsetFromUTC, kOffsetSeconds);
    }
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return {};
    // Qt marks a text without a zone as local time. The clock reading is kept and only the offset
    // replaced, so "2026-12-15T09:05:00" means 09:05 in India and isn't converted from the
    // machine's zone.
    if (dt.timeSpec() == Qt::LocalTime)
        dt = QDateTime(dt.date(), dt.time(), Qt::OffsetFromUTC, kOffsetSeconds);
    // The year is judged at the India offset: 1999-12-31T20:00:00Z is already 01:30 on 2000-01-01
    // there and is accepted. The returned value keeps the offset it was read with.
    const int year = toIst(dt).date().year();
    return year >= kFirstYear && year <= kLastYear ? dt : QDateTime();
}

std::optional<qint64> isoSeconds(std::string_view text)
{
    const auto number = [&text](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() == 25 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' && text[16] == ':'
        && text.substr(19) == "+05:30") {
        const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
        const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
        // These conditions must stay the same as in parseIso, or the two would disagree on the
        // same text.
        if (y >= kFirstYear && y <= kLastYear && mo >= 0 && d >= 0 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0
            && s < 60 && QDate::isValid(y, mo, d)) {
            constexpr qint64 kEpochJulianDay = 2440588;
            // For 2000-01-01T00:00:00+05:30 the day difference is 10957, which makes 946684800
            // seconds; taking off the 19800 of the offset gives 946665000.
            return (QDate(y, mo, d).toJulianDay() - kEpochJulianDay) * 86400 + h * 3600 + mi * 60 + s - kOffsetSeconds;
        }
    }
    if (text.empty())
        return std::nullopt;
    const QDateTime dt = parseIso(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return dt.isValid() ? std::optional<qint64>(dt.toSecsSinceEpoch()) : std::nullopt;
}

// The view points into this object's own buffer or string, so it is valid only as long as the
// object lives. That is also why copying is disabled: a copied view would still point into the
// source.
DateChars::DateChars(const QDate &date)
{
    const DateParts parts(date);
    if (date.isValid() && parts.fourDigits()) {
        // Without snprintf: made for every lookup of a day by person and date.
        const auto put = [this](int at, int value, int count) {
            for (int i = at + count - 1; i >= at; --i, value /= 10)
                m_buffer[i] = char('0' + value % 10);
        };
        put(0, parts.year, 4);
        m_buffer[4] = '-';
        put(5, parts.month, 2);
        m_buffer[7] = '-';
        put(8, parts.day, 2);
        m_buffer[10] = '\0';
        m_view = std::string_view(m_buffer, 10);
    } else {
        // The string must have its final content before the view is taken, since a later
        // assignment could move its characters. An invalid date ends up as an empty view.
        m_other = dateText(date).toStdString();
        m_view = m_other;
    }
}

QString dateText(const QDate &date)
{
    const DateParts parts(date);
    if (!date.isValid() || !parts.fourDigits())
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString out(10, Qt::Uninitialized);
    putDate(reinterpret_cast<char16_t *>(out.data()), parts);
    return out;
}

QDate parseDate(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    // There is no fallback to Qt here, so "2026-02-30" or a year of 1999 gives an invalid date.
    const int y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (y < kFirstYear || y > kLastYear || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return {};
    return QDate(y, m, d);
}

std::optional<QTime> parseHm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only settles the shape; 24:00 and 09:75 match it and are turned down by QTime's
    // own validity test.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString hmText(const QTime &time) { return time.toString(QStringLiteral("HH:mm")); }

QString clock12(const QTime &time)
{
    // Hours 0 and 12 both show as 12, and 13 shows as 1, so 00:05 reads "12:05 AM" and 12:05 reads
    // "12:05 PM".
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace Ist
