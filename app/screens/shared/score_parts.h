#pragma once
#include "core/json_value.h"
#include "core/score.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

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
