/*
 * Turns ISO-8601 texts, numbers and status codes into the English texts shown on screen. Date
 * texts enter through readIso, which splits them into the fields as written. From there date() and
 * the day texts keep those fields, while ist(), time() and ago() go through readInstant to a real
 * instant and shift it to India time. The date layouts are then written by pattern(), from the
 * moment's own fields and the fixed name tables. ist() and date() answer an unreadable text with
 * the current moment, so a caller that must notice bad input has to check it first.
 */
#include "core/format.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Starts at Monday because QDate::dayOfWeek() counts Monday as 1; pattern() subtracts 1 to index
// here.
const char *const kWeekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

// An ISO-8601 date or timestamp as written: its fields, and its zone when it names one.
struct IsoText {
    QDate date;
    QTime time;
    // None means the text named no zone, which is different from 0, a text ending in Z;
    // readInstant chooses between local time and a fixed offset by this.
    std::optional<int> offsetSecs;
};

// Matches the whole text, then lets QDate and QTime reject impossible fields such as month 13 or
// hour 24. Groups that did not take part read as 0, so "09:05" gets 0 seconds and "+05" gets 0
// offset minutes.
std::optional<IsoText> readIso(const QString &text)
{
    // Extended format only, as servers write it; a blank may stand for the T. ASCII digits
    // only, since \d would also take other scripts' digits.
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[Tt ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
        "(?:([Zz])|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    if (text.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto num = [&m](int group) { return m.captured(group).toInt(); };

    IsoText out;
    out.date = QDate(num(1), num(2), num(3));
    if (!out.date.isValid())
        return std::nullopt;
    // A date alone stands for its midnight and carries no zone.
    if (m.capturedLength(4) == 0) {
        out.time = QTime(0, 0);
        return out;
    }
    // Digits beyond milliseconds are dropped: differences are cut toward zero anyway.
    const int ms = m.capturedLength(7) ? m.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    out.time = QTime(num(4), num(5), num(6), ms);
    if (!out.time.isValid())
        return std::nullopt;
    if (m.capturedLength(8)) {
        out.offsetSecs = 0;
    } else if (m.capturedLength(9)) {
        const int h = num(10);
        const int min = num(11);
        if (h > 23 || min > 59)
            return std::nullopt;
        // The sign applies to hours and minutes together: "-03:30" gives -(3 × 3600 + 30 × 60) =
        // -12600.
        out.offsetSecs = (m.captured(9) == u"-" ? -1 : 1) * (h * 3600 + min * 60);
    }
    return out;
}

QDateTime withOffset(const QDate &d, const QTime &t, int offsetSecs)
{
    return offsetSecs == 0 ? QDateTime(d, t, Qt::UTC) : QDateTime(d, t, Qt::OffsetFromUTC, offsetSecs);
}

QDateTime localInstant(const QDate &d, const QTime &t)
{
    QDateTime local(d, t, Qt::LocalTime);
    if (local.isValid())
        return local;
    // Fields inside a spring-forward gap never show on the local clock, and Qt calls them
    // invalid. Read them with the offset in force before the change, so a record stamped
    // there still shows a time instead of none.
    const QDateTime asUtc(d, t, Qt::UTC);
    // Reads the fields as if they were UTC and steps back a day, to land before the change. With a
    // clock going from UTC-5 to UTC-4 at 02:00, a text of 02:30 gets -18000, becomes 07:30 UTC and
    // shows locally as 03:30.
    const int before =
        QDateTime::fromSecsSinceEpoch(asUtc.toSecsSinceEpoch() - 86400, Qt::LocalTime).offsetFromUtc();
    return asUtc.addSecs(-before);
}

// The instant the text names, or none when it cannot be read.
std::optional<QDateTime> readInstant(const QString &text)
{
    const std::optional<IsoText> iso = readIso(text);
    if (!iso)
        return std::nullopt;
    // Tests whether an offset is there, not whether it is nonzero; otherwise a text ending in Z
    // would be read as local time.
    QDateTime instant = iso->offsetSecs ? withOffset(iso->date, iso->time, *iso->offsetSecs)
                                        : localInstant(iso->date, iso->time);
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

// The instant stays the same and only the fields move: 20:00 UTC on 1 May becomes 01:30 on 2 May.
QDateTime toIst(const QDateTime &instant) { return instant.toOffsetFromUtc(Fmt::kIstOffsetSecs); }

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString formatDay(QStringView ldml, const QString &text)
{
    const std::optional<IsoText> iso = readIso(text);
    if (!iso)
        return QStringLiteral("-");
    // UTC is only a carrier here: it has no daylight-saving gap, so every valid date and time
    // keeps its fields. A text of "2024-05-01T20:00:00Z" therefore shows 1 May, although time()
    // gives "1:30 AM" of the next day in India.
    return Fmt::pattern(QDateTime(iso->date, iso->time, Qt::UTC), ldml);
}

// "1234567" -> "12,34,567": the last three digits, then pairs.
QString groupIndian(const QString &digits)
{
    if (digits.size() <= 3)
        return digits;
    QString head = digits.left(digits.size() - 3);
    QString out = digits.right(3);
    // Takes pairs from the right end of head, and the last step may take a single digit: "123456"
    // goes from "456" to "23,456" to "1,23,456".
    while (!head.isEmpty()) {
        const int take = std::min<qsizetype>(2, head.size());
        out.prepend(QLatin1Char(','));
        out.prepend(head.right(take));
        head.chop(take);
    }
    return out;
}

// Keeps a rounded value inside qint64 so that the conversion is defined.
qint64 clampToInt64(double v)
{
    // Lies below 2^63, about 9.22e18, so both bounds convert. NaN would pass through the clamp,
    // which is why callers replace values that are not finite first.
    constexpr double kLimit = 9.0e18;
    return static_cast<qint64>(std::clamp(v, -kLimit, kLimit));
}

} // namespace

namespace Fmt {

QDateTime nowIst() { return toIst(Clock::instance().nowUtc()); }

QDateTime ist(const QString &text)
{
    const std::optional<QDateTime> instant = readInstant(text);
    return instant ? toIst(*instant) : nowIst();
}

QDateTime date(const QString &text)
{
    const std::optional<IsoText> iso = readIso(text);
    if (!iso)
        return nowIst();
    // An offset written in the text is kept, not converted to India time: the fields stay as
    // written and the moment still names the right instant.
    return withOffset(iso->date, iso->time, iso->offsetSecs.value_or(kIstOffsetSecs));
}

QString ymd(const QDateTime &moment) { return pattern(moment, u"yyyy-MM-dd"); }

QString monthKey(const QDateTime &moment) { return pattern(moment, u"yyyy-MM"); }

QString month(const QDateTime &moment) { return pattern(moment, u"MMMM yyyy"); }

QString dayLong(const QString &text) { return formatDay(u"EEEE, d MMMM", text); }

QString dayMedium(const QString &text) { return formatDay(u"EEE, d MMM", text); }

QString dayShort(const QString &text) { return formatDay(u"d MMM", text); }

QString time(const QString &text)
{
    const std::optional<QDateTime> instant = readInstant(text);
    return instant ? pattern(toIst(*instant), u"h:mm a") : QStringLiteral("-");
}

QString ymd(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString ago(const QString &text)
{
    const std::optional<QDateTime> instant = readInstant(text);
    if (!instant)
        return QString();
    // Whole seconds toward zero, then whole minutes: a moment ahead of now gives 0 or less.
    const qint64 minutes = instant->msecsTo(Clock::instance().nowUtc()) / 1000 / 60;
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min ago");
    if (minutes < 1440)
        return QString::number(minutes / 60) + QStringLiteral(" hr ago");
    // Counts elapsed time, not calendar days: 24 up to 48 hours reads "Yesterday", while something
    // from 20 hours ago reads "20 hr ago" even if it fell on the previous date.
    if (minutes < 2880)
        return QStringLiteral("Yesterday");
    return pattern(toIst(*instant), u"d MMM");
}

QString greeting(const QDateTime &moment)
{
    const int hour = moment.time().hour();
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour > 16)
        return QStringLiteral("Good evening");
    return QStringLiteral("Good afternoon");
}

QString duration(double minutes)
{
    if (!std::isfinite(minutes))
        minutes = 0;
    // Rounds before splitting into hours and minutes, so 59.6 becomes 60 and shows "1h", never
    // "60m".
    const qint64 total = clampToInt64(std::round(std::fabs(minutes)));
    const qint64 h = total / 60;
    const qint64 r = total % 60;
    if (h == 0)
        return QString::number(r) + u'm';
    if (r == 0)
        return QString::number(h) + u'h';
    return QString::number(h) + QStringLiteral("h ") + QString::number(r) + u'm';
}

QString hours(double minutes)
{
    if (!std::isfinite(minutes))
        minutes = 0;
    // Tenths of an hour are minutes / 6; for whole minutes a half there is exact, so
    // rounding it away from zero is not left to binary noise (9 minutes gives 0.2).
    const qint64 tenths = clampToInt64(std::round(minutes / 6.0));
    const qint64 abs = tenths < 0 ? -tenths : tenths;
    // The sign is written separately because the whole part can be 0: -3 minutes give -1 tenth,
    // and -1 / 10 alone would lose the minus.
    return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 10) + u'.'
        + QString::number(abs % 10);
}

QString number(double n)
{
    if (!std::isfinite(n))
        return QStringLiteral("0");
    if (n == std::trunc(n)) {
        // Any magnitude: a double this size is whole, and its digits are grouped as text.
        const QString digits = QString::number(std::fabs(n), 'f', 0);
        return (n < 0 ? QStringLiteral("-") : QString()) + groupIndian(digits);
    }
    // Not whole, so |n| < 2^52 and the tenths fit easily.
    const qint64 tenths = std::llround(n * 10.0);
    // Split after rounding, so a carry reaches the whole part and its grouping: 999.96 gives 10000
    // tenths and shows "1,000.0".
    const qint64 abs = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + groupIndian(QString::number(abs / 10)) + u'.'
        + QString::number(abs % 10);
}

QString countNoun(double n, QStringView one, QStringView many) { return (n == 1.0 ? one : many).toString(); }

QString countText(qint64 n, QStringView one, QStringView many) { return QString::number(n) + u' ' + countNoun(double(n), one, many); }

QString clock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    // The width of 2 is a minimum, so 360000 seconds show "100:00:00"; 3725 show "01:02:05".
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(twoDigits(int(s % 3600 / 60)), twoDigits(int(s % 60)));
}

QString status(const QString &code)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("checked_in"), QStringLiteral("Working")},
        {QStringLiteral("present"), QStringLiteral("Present")},
        {QStringLiteral("half_day"), QStringLiteral("Half day")},
        {QStringLiteral("short_day"), QStringLiteral("Short day")},
        {QStringLiteral("off_day"), QStringLiteral("Day off worked")},
        {QStringLiteral("absent"), QStringLiteral("Absent")},
        {QStringLiteral("leave"), QStringLiteral("On leave")},
    };
    return labels.value(code, code);
}

QString initials(const QString &name)
{
    // Collapses runs of blanks and trims the ends, so a name of blanks only gives "?". Words
    // between the first and last are skipped: "first middle last" gives "FL".
    const QStringList parts = name.simplified().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two UTF-16 units; never split it.
    const auto first = [](const QString &part) {
        return part.size() > 1 && part.at(0).isHighSurrogate() && part.at(1).isLowSurrogate() ? part.left(2)
                                                                                           : part.left(1);
    };
    QString out = first(parts.first());
    if (parts.size() > 1)
        out += first(parts.last());
    return out.toUpper();
}

QString pattern(const QDateTime &moment, QStringView ldml)
{
    // Needed before the table lookups below: an invalid date has month 0 and weekday 0, which
    // would index at -1.
    if (!moment.isValid())
        return QString();
    const QDate d = moment.date();
    const QTime t = moment.time();
    QString out;
    qsizetype i = 0;
    while (i < ldml.size()) {
        const QChar c = ldml.at(i);
        if (c == u'\'') {
            // Quoted literal; '' is one quote, inside or outside quotes.
            if (i + 1 < ldml.size() && ldml.at(i + 1) == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            ++i;
            // Copies up to the closing quote, or to the end of the pattern if there is none. At
            // 9:05, "h 'o''clock'" gives "9 o'clock".
            while (i < ldml.size()) {
                if (ldml.at(i) == u'\'') {
                    if (i + 1 < ldml.size() && ldml.at(i + 1) == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += ldml.at(i++);
            }
            continue;
        }
        // A run of the same letter is one field, and its length picks the form: in May, M gives
        // "5", MM "05", MMM "May". For numbers it is the least width, except that yy keeps the
        // last two digits of the year.
        qsizetype n = 1;
        while (i + n < ldml.size() && ldml.at(i + n) == c)
            ++n;
        i += n;
        const auto padded = [n](int v) { return QStringLiteral("%1").arg(v, int(n), 10, QLatin1Char('0')); };
        switch (c.unicode()) {
        case u'y':
            out += n == 2 ? twoDigits(d.year() % 100) : padded(d.year());
            break;
        case u'M':
            if (n >= 4)
                out += QLatin1String(kMonths[d.month() - 1]);
            else if (n == 3)
                out += QLatin1String(kMonths[d.month() - 1]).left(3);
            else
                out += padded(d.month());
            break;
        case u'd':
            out += padded(d.day());
            break;
        case u'E':
            out += n >= 4 ? QString::fromLatin1(kWeekdays[d.dayOfWeek() - 1])
                          : QString::fromLatin1(kWeekdays[d.dayOfWeek() - 1]).left(3);
            break;
        case u'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            out += padded(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
            break;
        case u'H':
            out += padded(t.hour());
            break;
        case u'm':
            out += padded(t.minute());
            break;
        case u's':
            out += padded(t.second());
            break;
        case u'a':
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        default:
            // Separators, and letters without a case above, are copied as they stand, as many
            // times as they were written.
            out += QString(n, c);
            break;
        }
    }
    return out;
}

} // namespace Fmt
