/*
 * Small tolerant reads of a JSON record: input that is not an object, or lacks the key, gives a
 * plain default instead of an error.
 */
#include "core/record.h"

#include "core/json.h"

#include <string>

namespace Record {

double number(const JsonValue &record, std::string_view key)
{
    const JsonValue v = Json::n(record, key);
    return v.is_number() ? v.get<double>() : 0.0;
}

QString whole(const JsonValue &record, std::string_view key) { return QString::number(Json::i(record, key)); }

bool has(const JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(std::string(key));
    // An explicit null counts the same as a missing key.
    return it != record.end() && !it->is_null();
}

bool isTrue(const JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(std::string(key));
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// value() works on objects only, hence the test first; the id keeps its JSON type.
JsonValue id(const JsonValue &record) { return record.is_object() ? record.value("id", JsonValue()) : JsonValue(); }

} // namespace Record
