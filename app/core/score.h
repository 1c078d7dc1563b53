#pragma once
#include "core/json_value.h"

#include <QList>
#include <QString>
#include <array>

// The five parts a performance score out of 100 is made of, always walked in this order.
// `key` names the part in every weights map, `scoreField` its score in a score row.
struct ScorePart {
    const char *key;
    QString label;
    const char *scoreField;
    QString description;
};

const std::array<ScorePart, 5> &scoreParts();

namespace ScoreParts {

// A part's weight in percent, read tolerantly (numeric text as its number, true as 1,
// anything else 0).
double weight(const JsonValue &weights, const ScorePart &part);
// The parts to show: every part when no weights are given (an empty map or not a map),
// else only those weighted above 0.
QList<const ScorePart *> shown(const JsonValue &weights);
// "40%"; "" when no weights are given.
QString weightText(const JsonValue &weights, const ScorePart &part);
// The part's score of `row`, to the nearest whole number (halves away from zero).
qint64 roundedScore(const JsonValue &row, const ScorePart &part);
// The score as the bar's fill, 0 .. 1.
double fraction(const JsonValue &row, const ScorePart &part);

// The weights a ranking's bars and explanation use: the board's, else those of the
// performance reply's rules, else none (an empty map).
JsonValue weightsOf(const JsonValue &board, const JsonValue &performance);

} // namespace ScoreParts
