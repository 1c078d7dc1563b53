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

namespace {

double number(const JsonValue &record, const char *key)
{
    const JsonValue v = Json::n(record, key);
    const double d = v.is_number() ? v.get<double>() : 0.0;
    return std::isfinite(d) ? d : 0.0;
}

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

double weight(const JsonValue &weights, const ScorePart &part) { return number(weights, part.key); }

QList<const ScorePart *> shown(const JsonValue &weights)
{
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
    return qint64(std::round(number(row, part.scoreField)));
}

double fraction(const JsonValue &row, const ScorePart &part)
{
    return std::clamp(number(row, part.scoreField) / 100.0, 0.0, 1.0);
}

} // namespace ScoreParts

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

        QString text = part->label;
        if (ScoreParts::weight(weights, *part) > 0)
            text += QStringLiteral(" \u00B7 ") + Fmt::number(ScoreParts::weight(weights, *part)) + QLatin1Char('%');
        auto *label = new ElidedLabel(text, &TextTheme::bodySmall, &AppColors::textSecondary, line);
        label->setObjectName(QStringLiteral("qv_score_label"));
        Text::Look valueLook = Text::style(ThemeX::t().bodySmall).weight(700).noWrap().named(QStringLiteral("qv_score_value"));
        if (colors.text) {
            QColor faded = *colors.text;
            faded.setAlphaF(faded.alphaF() * 0.7f);
            label->setInk(faded);
            valueLook.ink(*colors.text);
        }
        top->addWidget(label, 1);
        top->addWidget(Text::label(QString::number(ScoreParts::roundedScore(row, *part)), valueLook, line));
        lines->addLayout(top);

        auto *bar = new CapsuleBar(ScoreParts::fraction(row, *part), 5, colors.bar.value_or(QColor()), line);
        bar->setObjectName(QStringLiteral("qv_score_bar"));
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
    for (const ElidedLabel *label : findChildren<ElidedLabel *>(QStringLiteral("qv_score_label"))) {
        const QWidget *line = label->parentWidget();
        const auto *value = line->findChild<QLabel *>(QStringLiteral("qv_score_value"));
        const auto *bar = line->findChild<CapsuleBar *>(QStringLiteral("qv_score_bar"));
        out << label->text() + QLatin1Char('|') + (value ? value->text() : QString()) + QLatin1Char('|')
                   + QString::number(bar ? bar->fraction() : -1);
    }
    return out;
}
