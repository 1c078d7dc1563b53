/*
 * Defines the parts of a score and reads their weights and values from JSON. weightsOf picks the
 * weights map, which shown and weightText then interpret; roundedScore and fraction read the same
 * field of a score row, one for text and one for a bar. Every number passes through finiteNumber,
 * so missing or unusable values count as 0.
 */
#include "core/score.h"
#include "core/format.h"
#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace {

// Infinity and NaN become 0 here because converting them to qint64 in roundedScore is undefined,
// and std::clamp in fraction would let NaN through.
double finiteNumber(const JsonValue &record, const char *key)
{
    const JsonValue v = Json::n(record, key);
    const double d = v.is_number() ? v.get<double>() : 0.0;
    return std::isfinite(d) ? d : 0.0;
}

// No weights differs from weights of zero: a map holding only "work": 0 is not empty, so shown
// returns no parts for it, while an empty map shows them all.
bool noWeights(const JsonValue &weights) { return !weights.is_object() || weights.empty(); }

} // namespace

const std::array<ScorePart, 5> &scoreParts()
{
    static const std::array<ScorePart, 5> parts{{
        {"work", QStringLiteral("Work done"), "work_score",
         QStringLiteral("Content: points compared with the best on the team. Reports: days with a report written")},
        {"hours", QStringLiteral("Hours worked"), "hours_score", QStringLiteral("Hours worked against the expected hours")},
        {"attendance", QStringLiteral("Attendance"), "attendance_score",
         QStringLiteral("Present = 1 day, half day = \u00BD, absent = 0")},
        {"extra", QStringLiteral("Extra time"), "extra_score",
         QStringLiteral("Extra time compared with the most on the team, including Sundays, holidays and approved time")},
        {"punctuality", QStringLiteral("On time"), "punctuality_score", QStringLiteral("Days checked in on time")},
    }};
    return parts;
}

namespace ScoreParts {

double weight(const JsonValue &weights, const ScorePart &part) { return finiteNumber(weights, part.key); }

QList<const ScorePart *> shown(const JsonValue &weights)
{
    // The pointers refer to the static array in scoreParts(), so they stay valid after the call
    // and must not be deleted.
    QList<const ScorePart *> out;
    const bool all = noWeights(weights);
    for (const ScorePart &part : scoreParts())
        if (all || weight(weights, part) > 0)
            out << &part;
    return out;
}

QString weightText(const JsonValue &weights, const ScorePart &part)
{
    if (noWeights(weights))
        return QString();
    return Fmt::number(weight(weights, part)) + QLatin1Char('%');
}

qint64 roundedScore(const JsonValue &row, const ScorePart &part)
{
    return qint64(std::round(finiteNumber(row, part.scoreField)));
}

double fraction(const JsonValue &row, const ScorePart &part)
{
    // Unlike roundedScore, this is clamped: a score of 120 fills the bar at 1.0 but still reads
    // 120 as text.
    return std::clamp(finiteNumber(row, part.scoreField) / 100.0, 0.0, 1.0);
}

JsonValue weightsOf(const JsonValue &board, const JsonValue &performance)
{
    if (const JsonValue *weights = Json::mapOrNull(board, "weights"))
        return *weights;
    if (performance.is_object())
        if (const JsonValue *weights = Json::mapOrNull(Json::obj(performance, "rules"), "weights"))
            return *weights;
    // noWeights recognises this empty map, so every part is shown and no percentage is printed.
    return JsonValue::object();
}

} // namespace ScoreParts
