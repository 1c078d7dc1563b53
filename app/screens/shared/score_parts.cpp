/*
 * Draws a person's part scores as stacked lines and can read them back as text. The constructor
 * asks ScoreParts which parts to show for the given weights and builds a small widget for each,
 * with a label, a rounded number and a bar. The values are worked out once there and neither row
 * nor weights is kept, so new data needs a new widget. lines() finds the children again by object
 * name, which ties it to the names given during construction.
 */
#include "screens/shared/score_parts.h"

#include "core/format.h"
#include "core/json.h"
#include "widgets/cards.h"
#include "widgets/figures.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

ScoreBars::ScoreBars(const JsonValue &row, const JsonValue &weights, Colors colors, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_score_bars"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const ScorePart *part : ScoreParts::shown(weights)) {
        auto *line = new QWidget(this);
        auto *lines = new QVBoxLayout(line);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(5);
        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(8);

        // A shown part whose weight is 0 keeps its bare label, with no percentage after it.
        QString text = part->label;
        if (ScoreParts::weight(weights, *part) > 0)
            text += QStringLiteral(" \u00B7 ") + Fmt::number(ScoreParts::weight(weights, *part)) + QLatin1Char('%');
        Text::Look labelLook = Text::style(ThemeX::t().bodySmall).secondary().elide().named(QStringLiteral("qv_score_label"));
        Text::Look valueLook = Text::style(ThemeX::t().bodySmall).weight(700).noWrap().named(QStringLiteral("qv_score_value"));
        if (colors.text) {
            // The 0.7 multiplies the alpha the colour already has: a text colour at alpha 0.5
            // gives a label at 0.35.
            QColor faded = *colors.text;
            faded.setAlphaF(faded.alphaF() * 0.7f);
            labelLook.ink(faded);
            valueLook.ink(*colors.text);
        }
        top->addWidget(new TextLabel(text, labelLook, line), 1);
        top->addWidget(new TextLabel(QString::number(ScoreParts::roundedScore(row, *part)), valueLook, line));
        lines->addLayout(top);

        auto *bar = new CapsuleBar(ScoreParts::fraction(row, *part), 5, colors.bar.value_or(QColor()), line);
        bar->setObjectName(QStringLiteral("qv_score_bar"));
        // Fill and track are decided separately, so a caller may give one colour and leave the
        // other to the theme.
        if (!colors.bar)
            bar->setFillRole(&AppColors::accent);
        if (colors.track)
            bar->setTrackColor(*colors.track);
        else
            bar->setTrackRole(&AppColors::fill);
        lines->addWidget(bar);
        line->setProperty("scorePart", QString::fromLatin1(part->key));
        column->addWidget(line);
    }
}

QStringList ScoreBars::lines() const
{
    QStringList out;
    for (const TextLabel *label : findChildren<TextLabel *>(QStringLiteral("qv_score_label"))) {
        // Label, number and bar have the same parent, so the label's parent leads to the other
        // two. A missing number gives an empty field, a missing bar -1.
        const QWidget *line = label->parentWidget();
        const auto *value = line->findChild<QLabel *>(QStringLiteral("qv_score_value"));
        const auto *bar = line->findChild<CapsuleBar *>(QStringLiteral("qv_score_bar"));
        out << label->text() + QLatin1Char('|') + (value ? value->text() : QString()) + QLatin1Char('|')
                   + QString::number(bar ? bar->fraction() : -1);
    }
    return out;
}
