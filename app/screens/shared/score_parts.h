#pragma once
#include "core/json_value.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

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

} // namespace ScoreParts

// One person's part scores: per shown part a line with the label (with " · 40%" when the part
// is weighted) and the rounded score at the right, and a thin bar under it. Without colours
// the track is the theme's `fill`, the bar its `accent`, the label secondary and the number
// the text colour; a text colour draws the label in it at 70 % and the number in it.
class ScoreBars : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        std::optional<QColor> track;
        std::optional<QColor> bar;
        std::optional<QColor> text;
    };

    ScoreBars(const JsonValue &row, const JsonValue &weights, Colors colors = {}, QWidget *parent = nullptr);
    ScoreBars(const JsonValue &row, const JsonValue &weights, QWidget *parent)
        : ScoreBars(row, weights, Colors(), parent)
    {
    }

    // What each line shows, top to bottom: "Work done · 40%|83|0.826".
    QStringList lines() const;
};
