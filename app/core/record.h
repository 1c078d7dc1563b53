#pragma once
#include "core/json_value.h"

#include <QString>
#include <string_view>

// Reads of a service record that screens of every area make, on top of core/json.h.
namespace Record {

// A number read by the lenient rule (Json::n) as a double.
double number(const JsonValue &record, std::string_view key);
// Json::i as decimal text.
QString whole(const JsonValue &record, std::string_view key);
// A value under `key` that is not null.
bool has(const JsonValue &record, std::string_view key);
// True only for the boolean true: a missing key, null, 1 or "true" read false.
bool isTrue(const JsonValue &record, std::string_view key);
// The record's "id" as given; null when it has none or is not a record.
JsonValue id(const JsonValue &record);

} // namespace Record
