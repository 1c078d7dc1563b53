#pragma once
#include "core/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

// Tolerant readers of web-service records. Each takes a record and a key and always answers
// with the kind asked for: a missing key reads like null, and null or a value of the wrong kind
// gives the reader's fallback. They never throw, keep no state and change nothing they read.
// `record` may be any value; one that is not an object reads as if the key were missing.
namespace Json {

// The value's text form: texts as they are, "true"/"false", integers in decimal, reals as the
// shortest text that reads back the same and always with a point or an exponent (12.0, 1e+21,
// NaN, Infinity), lists as "[a, b]", records as "{k: v}", null inside them as "null".
// Missing or null reads "".
QString s(const JsonValue &record, std::string_view key);
// The same, but nothing for a missing or null value.
std::optional<QString> sOrNull(const JsonValue &record, std::string_view key);
// A number of the kind it has (integer or real); a numeric text parsed; true 1, false 0;
// anything else the integer 0.
JsonValue n(const JsonValue &record, std::string_view key);
// n() truncated toward zero. A value that is not finite reads 0; one beyond the 64-bit
// range saturates at its end.
qint64 i(const JsonValue &record, std::string_view key);
// True for true, for a number equal to 1 and for the text "1"; false for everything else.
bool b(const JsonValue &record, std::string_view key);

// The inner record itself, read only; with no inner record, a shared empty record that can
// never be written. To write into an inner record, take it from mapOrNull: nothing here hands
// out a writable stand-in that some other caller could also hold.
const JsonValue &obj(const JsonValue &record, std::string_view key);
// The inner record itself (writes go into `record`), or null when the value is not a record.
// Nothing is created for a missing key.
const JsonValue *mapOrNull(const JsonValue &record, std::string_view key);
JsonValue *mapOrNull(JsonValue &record, std::string_view key);
// A temporary record would be gone before the answer is used.
const JsonValue &obj(JsonValue &&record, std::string_view key) = delete;
const JsonValue *mapOrNull(JsonValue &&record, std::string_view key) = delete;

// The records of the list under `key`, in order (other elements skipped); empty when the value
// is not a list. On a record the caller may change, the answer points at the record's own
// inner records, so writes through it go into `record`; on a read-only record the answer holds
// copies, to read.
QList<JsonValue *> list(JsonValue &record, std::string_view key);
QList<JsonValue> list(const JsonValue &record, std::string_view key);
// The text form of every element of the list under `key`; empty when it is not a list.
QStringList strings(const JsonValue &record, std::string_view key);

// The text form of any value (null gives "null").
QString text(const JsonValue &value);
// Numeric text as n() reads it: integer (decimal or 0x hexadecimal, 64-bit), else real, else
// nothing. White space at both ends is ignored.
std::optional<JsonValue> parseNumber(const QString &text);

} // namespace Json

// The records of a list value, in order (other elements skipped); empty when `value` is not a
// list. As with Json::list: pointers at the list's own records when `value` may be changed,
// copies to read when it is read only.
QList<JsonValue *> asMaps(JsonValue &value);
QList<JsonValue> asMaps(const JsonValue &value);
