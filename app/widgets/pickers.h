#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

// The kit's pickers: dialogs inside the window (on its root navigator, above any open sheet),
// awaited, never run in a nested event loop. Each opens at the value given, held to its range,
// and gives nothing when dismissed ("Cancel", Escape, a click outside, popToFirst()).
//   const std::optional<QDate> day = co_await pickDate(this, current, today.addDays(-60), today);
//   if (!alive(self) || !day) co_return;

// Both ends are days of the range, start never after end.
struct DateRange {
    QDate start;
    QDate end;
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

// A calendar limited to first..last (an invalid bound leaves that side open); "OK", Enter or a
// double click takes the selected day.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last);

// Two clicks on the calendar choose the two ends, in either order; a third begins again. One
// click alone chooses a one-day range.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, DateRange initial, QDate first,
                                                    QDate last);

// A time field shown "h:mm AP" (9:05 AM), within earliest..latest (the whole day unless given);
// "OK" or Enter takes it. An invalid `initial` opens at `earliest`.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QTime earliest = QTime(0, 0),
                                           QTime latest = QTime(23, 59));

namespace Pickers {
// Texts of the dialogs.
inline constexpr const char *kDateTitle = "Select date";
inline constexpr const char *kRangeTitle = "Select range";
inline constexpr const char *kTimeTitle = "Select time";
inline constexpr const char *kTimeFormat = "h:mm AP";

// The value a picker opens at: `value` held to first..last (an invalid value opens at the
// start of the range, or at `fallback` when the range has no start).
QDate clampDate(QDate value, QDate first, QDate last, QDate fallback);
// The range held to first..last, its ends in order.
DateRange clampRange(DateRange range, QDate first, QDate last, QDate fallback);
// A chosen time as a form field shows it: the system's short clock, or the time picker's own
// style where the system's has seconds (the C locale).
QString clockText(QTime time);
} // namespace Pickers
