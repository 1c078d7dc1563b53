#pragma once
#include <QDateTime>
#include <QString>
#include <QStringView>

// Texts for dates, times, durations, numbers and statuses. The company keeps India time,
// the fixed offset UTC+05:30 (no daylight saving), whatever zone this computer is set to;
// names of months and weekdays are always English (United States).
//
// A "moment" is a QDateTime whose date() and time() are the fields that get shown. India
// moments carry the offset +19800 s, so their fields read India's wall clock and they still
// name the right instant. Texts from the web service are ISO-8601 dates or timestamps; a
// timestamp with Z or an offset is taken in that zone, one without as this computer's local
// time. A null and an empty text are treated alike everywhere.
namespace Fmt {

inline constexpr int kIstOffsetSecs = 19800;

// The current moment (Clock::instance()) in India time.
QDateTime nowIst();
// The India moment of a timestamp; nowIst() when the text is empty or unreadable.
QDateTime ist(const QString &text);
// The text's own calendar fields, without any zone shift ("2024-05-01" gives that day at
// 00:00); nowIst() when unreadable. A text without a zone is tagged with India's offset, so
// that adding days or 86400 s to it never meets a daylight-saving change.
QDateTime date(const QString &text);

// "yyyy-MM-dd" and "yyyy-MM" of the moment's own fields.
QString ymd(const QDateTime &moment);
QString ymd(QDate day);
QString monthKey(const QDateTime &moment);
// "MMMM yyyy", e.g. "May 2024".
QString month(const QDateTime &moment);

// The text read without any zone shift, as "EEEE, d MMMM" / "EEE, d MMM" / "d MMM";
// "-" when unreadable.
QString dayLong(const QString &text);
QString dayMedium(const QString &text);
QString dayShort(const QString &text);

// "h:mm a" of the India moment of the text, e.g. "9:05 AM"; "-" when empty or unreadable.
QString time(const QString &text);
// "Just now", "5 min ago", "3 hr ago", "Yesterday", else "d MMM" in India time;
// "" when unreadable.
QString ago(const QString &text);
// "Good morning" before 12:00, "Good afternoon" to 16:59, then "Good evening", by the
// moment's own hour. Callers pass nowIst().
QString greeting(const QDateTime &moment);

// Minutes as "45m", "2h" or "1h 30m"; rounded half away from zero, sign dropped.
QString duration(double minutes);
// Minutes as hours with exactly one decimal ("1.5").
QString hours(double minutes);
// Indian digit grouping: "12,34,567"; a fraction gets one decimal ("2.3").
QString number(double n);
// The noun a count takes: `one` for exactly 1, else `many` (0, 2, 1.5 and 1.04 alike).
QString countNoun(double n, QStringView one, QStringView many);
// The count in decimal digits and its noun: "1 point", "0 points", "1234 points".
QString countText(qint64 n, QStringView one, QStringView many);
// Whole seconds as "hh:mm:ss", hours not wrapped at 24; below 0 reads as 0.
QString clock(qint64 seconds);
// The label of an attendance status code; an unknown code comes back unchanged.
QString status(const QString &code);
// One or two capital letters of a name (first and last word); "?" for no name.
QString initials(const QString &name);

// The moment's own fields formatted with a Unicode (LDML) date pattern in English (US):
// y, M, d, E, h, H, m, s and a, with '...' quoting literal text; "" for an invalid moment.
// Screens that need a pattern of their own ("d MMM, h:mm a") use this on ist() or date().
QString pattern(const QDateTime &moment, QStringView ldml);

} // namespace Fmt
