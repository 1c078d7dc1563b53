#pragma once
// India time for the stand-in: the company works in IST, a fixed UTC+05:30 with no daylight
// saving, whatever zone the machine is set to.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <string>
#include <string_view>

namespace Ist {

constexpr int kOffsetSeconds = 19800;

// The same instant expressed at the India offset.
QDateTime toIst(const QDateTime &instant);
// The India calendar day of an instant.
QDate dateOf(const QDateTime &instant);
// The India wall-clock time of an instant.
QTime timeOf(const QDateTime &instant);
// The instant of an India date and wall-clock time.
QDateTime at(const QDate &date, const QTime &time);
// Zoned ISO-8601 at the India offset, such as 2026-12-15T09:05:00+05:30; empty for an invalid instant.
QString iso(const QDateTime &instant);
// Reads an ISO-8601 timestamp; one without a zone counts as India time. Invalid when unreadable
// or outside the years below.
QDateTime parseIso(const QString &text);
// The same reading as seconds since the epoch (parseIso(text).toSecsSinceEpoch()); none when
// parseIso gives an invalid instant. Without an allocation for the form the service writes:
// the tallies read every stored day's moments.
std::optional<qint64> isoSeconds(std::string_view text);

QString dateText(const QDate &date);
// The same text, without an allocation for the dates of the years below: for scans that
// compare it with every stored record.
class DateChars {
public:
    explicit DateChars(const QDate &date);
    DateChars(const DateChars &) = delete;
    DateChars &operator=(const DateChars &) = delete;
    std::string_view view() const { return m_view; }

private:
    char m_buffer[16];
    std::string m_other;
    std::string_view m_view;
};
// The years the service keeps days of; a date outside them is refused as unreadable.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;
// Only the exact "yyyy-MM-dd" form, in the years above; invalid otherwise.
QDate parseDate(const QString &text);
// Only "HH:MM" with a 24-hour hour.
std::optional<QTime> parseHm(const QString &text);
QString hmText(const QTime &time);
// "9:05 AM"
QString clock12(const QTime &time);

} // namespace Ist
