#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QString>
#include <optional>

// What the administrators' extra-time page asks for and the texts it writes, as plain
// functions, so the page, its service and the tests agree on every line.
namespace ExtraWork {

// What the page asks for: `days` ending today in India, or the opened day alone while `days`
// is 1; the person and the kind only while set.
struct Filters {
    std::optional<QString> date;
    int days = 30;
    std::optional<qint64> userId;
    QString kind;
};
QueryItems query(const Filters &filters);

// "1 session", "2 sessions".
QString plural(qint64 n, const QString &word);
// A person's summary line: "3 days · 4 sessions · 1 piece".
QString personLine(const JsonValue &person);

} // namespace ExtraWork
