#pragma once
// Small readers over the stand-in's JSON documents (request bodies and stored state).
#include <QString>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using JsonValue = nlohmann::ordered_json;

namespace sj {

inline std::string str(const QString &text) { return text.toStdString(); }

inline const JsonValue *find(const JsonValue &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// find() for a scan over records of one layout: `at` is where the key was in the last record
// and is looked at first (the days keep their fields in the order they were made).
inline const JsonValue *findAt(const JsonValue &obj, const char *key, size_t &at)
{
    if (!obj.is_object())
        return nullptr;
    const auto &fields = obj.get_ref<const JsonValue::object_t &>();
    const auto *field = fields.data(); // by position: ordered_map's [] takes a key
    if (at < fields.size() && field[at].first == key)
        return &field[at].second;
    for (size_t i = 0; i < fields.size(); ++i)
        if (field[i].first == key) {
            at = i;
            return &field[i].second;
        }
    return nullptr;
}

inline bool has(const JsonValue &obj, const char *key)
{
    const JsonValue *v = find(obj, key);
    return v && !v->is_null();
}

// Text value; empty when missing or not text.
inline QString text(const JsonValue &obj, const char *key)
{
    const JsonValue *v = find(obj, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

inline QString text(const JsonValue &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Whole number; numbers are cut toward zero, anything else gives the fallback.
inline long long integer(const JsonValue &obj, const char *key, long long fallback = 0)
{
    const JsonValue *v = find(obj, key);
    if (!v)
        return fallback;
    if (v->is_number_integer())
        return v->get<long long>();
    if (v->is_number_float())
        return static_cast<long long>(v->get<double>());
    return fallback;
}

inline double number(const JsonValue &obj, const char *key, double fallback = 0)
{
    const JsonValue *v = find(obj, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

inline bool flag(const JsonValue &obj, const char *key)
{
    const JsonValue *v = find(obj, key);
    return v && v->is_boolean() && v->get<bool>();
}

// True when the value at `key` is the text `wanted` (no conversion: for scans over many records).
inline bool is(const JsonValue &obj, const char *key, std::string_view wanted)
{
    const JsonValue *v = find(obj, key);
    return v && v->is_string() && v->get_ref<const std::string &>() == wanted;
}

inline JsonValue object() { return JsonValue::object(); }
inline JsonValue array() { return JsonValue::array(); }

// A figure with at most `places` decimals; a whole one goes out as an integer.
inline JsonValue rounded(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double r = std::round(value * scale) / scale;
    if (r == std::trunc(r))
        return static_cast<long long>(r);
    return r;
}

inline double round1(double value) { return std::round(value * 10.0) / 10.0; }
} // namespace sj
