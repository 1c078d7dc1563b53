#pragma once
#include "core/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the daily review reads out of one day's reply, as plain functions, so the
// page and its tests agree on every line it writes.
namespace DailyReview {

// Today in India time, "yyyy-MM-dd".
QString today();
// `date` moved by `days` whole days (an unreadable `date` counts as today); a step forward that
// would pass today gives nothing.
std::optional<QString> stepped(const QString &date, int days);
// "Today, 3 Jun" for today, else the long form of the day.
QString dayTitle(const QString &date);

struct People {
    QList<JsonValue> content; // checked in, reply order
    QList<JsonValue> reports; // checked in, reply order
    // Both lists' entries without a check-in who did not work from home that day (status
    // "wfh", or a work-from-home session of theirs among the day's sessions), by name (code
    // units).
    QList<JsonValue> notIn;
};
People people(const JsonValue &data);

// The names under `reports.missing` as texts; anything but a list reads as no names.
QStringList missingNames(const JsonValue &data);
// "1 person", "2 people"; "Everyone came in" for none.
QString notInLine(qsizetype count);

struct Tile {
    QString label;
    QString value;
    QString unit;
    QString caption;
};
// The "Not in" tile counts the Not in list itself, and its line the people on leave in it.
QList<Tile> tiles(const JsonValue &data);

// The line under a report card's head when the report is not in: empty when it is.
QString reportWarning(const JsonValue &person);
// A session's "9:00 AM to now · Extra time".
QString sessionLine(const JsonValue &session);

} // namespace DailyReview
