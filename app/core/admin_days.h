#pragma once
#include "core/json_value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <optional>

// The administrators' rules and texts of attendance days apart from drawing: the day form's
// modes and counts, the log's status filter, the register's cell texts and the live board's
// filters.

// The day form: it takes its start values from the record once, and every key goes out in
// every mode (the service decides what a mode keeps).
namespace DayCorrection {

struct Count {
    QString key;
    QString label;
};
// The eight count keys in the form's order: the content types with promotions split by type.
const QList<Count> &countFields();
// The attendance modes in the order offered: key, label in the list, help line.
struct Mode {
    QString key;
    QString label;
    QString help;
};
const QList<Mode> &modes();
// A timestamp's India wall-clock hour and minute; nothing for a value that is not one.
std::optional<QTime> parseTime(const JsonValue &value);
// "HH:mm", or null without a time.
JsonValue hm(const std::optional<QTime> &time);
// A count field's text as sent: a whole decimal number, else -1 ("keep what is stored").
qint64 countValue(const QString &text);

} // namespace DayCorrection

namespace AttendanceLog {

// The status filter keys and their chips, "" being all days.
const QList<QPair<QString, QString>> &statusOptions();

} // namespace AttendanceLog

namespace MonthRegister {

// The hover text of a cell: its lines, each only when not empty, joined by line breaks.
QString tooltip(const JsonValue &cell);
QString tooltip(const QString &date, const QString &code, const std::optional<QString> &status, const QString &in,
                const QString &out, qint64 worked, bool late, qint64 extra);
// Minutes as hours with one decimal, read as Json::n reads them.
QString hours(const JsonValue &summary, const char *key);

} // namespace MonthRegister

namespace LiveFilter {

// The chips of a board (key, label), in order; the labels carry the summary's counts.
QList<QPair<QString, QString>> chips(const JsonValue &live);
bool matches(const JsonValue &person, const QString &filter);

} // namespace LiveFilter
