/*
 * Works out what the charts draw without painting it: colours, axis steps, positions, hit tests,
 * tooltip boxes and texts. niceStep feeds both niceMax and ticks, so a top that comes from niceMax
 * gets its own grid line. The plot rectangle is handed to the position functions, and columnAt and
 * pointAt undo what columnCentre and linePoint map. Nothing is kept between calls; the colour
 * lookup alone reads outside state, the applied theme.
 */
#include "widgets/chart_geometry.h"

#include "core/format.h"
#include "widgets/theme.h"

#include <algorithm>
#include <cmath>

ChartColor ChartColor::chart(int slot)
{
    ChartColor c;
    c.m_slot = slot;
    return c;
}

ChartColor ChartColor::role(QColor AppColors::*member)
{
    ChartColor c;
    c.m_role = member;
    return c;
}

QColor ChartColor::resolved() const
{
    // A valid fixed colour wins, then the role, then the slot; with none of them set the accent is
    // left. An invalid QColor given as the fixed colour therefore ends at the accent too.
    if (m_fixed.isValid())
        return m_fixed;
    const AppColors &c = ThemeX::c();
    if (m_role)
        return c.*m_role;
    // The remainder wraps slots round the palette, so more series than colours start again at the
    // first one. A negative slot means unset.
    if (m_slot >= 0)
        return c.chart[size_t(m_slot) % c.chart.size()];
    return c.accent;
}

namespace ChartGeometry {

double valueAt(const QList<double> &values, qsizetype i)
{
    if (i < 0 || i >= values.size())
        return 0;
    const double v = values[i];
    return std::isfinite(v) ? v : 0;
}

double niceStep(double max)
{
    // Written as a negation so that NaN, which fails the comparison, is caught along with 0 and
    // below.
    if (!(max > 0))
        return 1;
    const double raw = max / 4;
    const double e = std::floor(std::log(raw) / 2.302585092994046);
    const double mag = std::pow(10.0, e);
    const double r = raw / mag;
    // For a max of 90, raw is 22.5, mag 10 and r 2.25, so the factor is 5 and the step 50; niceMax
    // then answers 100. If the logarithm comes out a hair under a whole power, r is close to 10
    // and the last case gives the same step.
    const double factor = r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10;
    return std::max(1.0, factor * mag);
}

double niceMax(double max)
{
    if (!(max > 0))
        return 4;
    const double step = niceStep(max);
    return std::ceil(max / step) * step;
}

QList<double> ticks(double top)
{
    const double step = niceStep(top);
    QList<double> out;
    // A hair over the top, so that a top reached by adding steps still gets its line.
    for (int k = 0; k * step <= top * (1 + 1e-9); ++k)
        out.append(k * step);
    return out;
}

QString valueTitle(double value) { return Fmt::number(std::round(value)); }

int labelEvery(qsizetype count)
{
    // Division rounded up: 30 labels give 5, naming indexes 0, 5, 10 and so on to 25, and 7 labels
    // give 2. The lower bound of 1 keeps the result usable as a divisor for an empty list.
    return std::max<int>(1, int((count + kMostXTitles - 1) / kMostXTitles));
}

QString xTitle(const QStringList &labels, qsizetype index)
{
    if (index < 0 || index >= labels.size() || index % labelEvery(labels.size()) != 0)
        return {};
    return labels[index];
}

double barWidth(double availableWidth, qsizetype columns, double factor)
{
    if (columns <= 0)
        return 3;
    return std::clamp((availableWidth - (kLeftTitles + kTitleGap)) / double(columns) * factor, 3.0, 24.0);
}

QRectF plotRect(QSizeF size, qreal leftTitles, qreal topPad, qreal rightPad)
{
    const qreal left = leftTitles + kTitleGap;
    return QRectF(left, topPad, std::max<qreal>(0, size.width() - left - rightPad),
                  std::max<qreal>(0, size.height() - topPad - kBottomTitles - kTitleGap));
}

qreal yFor(double value, double top, const QRectF &plot)
{
    const double share = top > 0 ? value / top : 0;
    return plot.bottom() - share * plot.height();
}

qreal columnCentre(const QRectF &plot, qsizetype columns, qsizetype index)
{
    if (columns <= 0)
        return plot.left();
    return plot.left() + (qreal(index) + 0.5) * plot.width() / qreal(columns);
}

int columnAt(const QRectF &plot, qsizetype columns, qreal x)
{
    if (columns <= 0 || plot.width() <= 0 || x < plot.left() || x >= plot.right())
        return -1;
    return std::clamp(int((x - plot.left()) / plot.width() * qreal(columns)), 0, int(columns) - 1);
}

QPointF linePoint(const QRectF &plot, qsizetype count, qsizetype index, double value, double top)
{
    // One point would make the span 0; with 1 it stands at the left edge.
    const qreal span = std::max<qreal>(1, qreal(count - 1));
    return {plot.left() + qreal(index) / span * plot.width(), yFor(value, top, plot)};
}

int pointAt(const QRectF &plot, qsizetype count, qreal x)
{
    if (count <= 0 || plot.width() <= 0)
        return -1;
    const qreal span = std::max<qreal>(1, qreal(count - 1));
    const qreal v = (x - plot.left()) / plot.width() * span;
    // Unlike columnAt, an x beside the plot is answered with the nearest end. Five points across
    // 400 stand 100 apart, so 160 from the left gives 1.6 and point 2.
    return std::clamp(int(std::lround(v)), 0, int(count) - 1);
}

QRectF tipRect(QSizeF size, QPointF anchor, const QRectF &bounds)
{
    constexpr qreal gap = 8;
    QRectF r(QPointF(anchor.x() - size.width() / 2, anchor.y() - gap - size.height()), size);
    if (r.top() < bounds.top())
        r.moveTop(anchor.y() + gap);
    // Whole inside both ways; a tip larger than the bounds keeps its top-left corner in.
    r.moveLeft(std::max(bounds.left(), std::min(r.left(), bounds.right() - r.width())));
    r.moveTop(std::max(bounds.top(), std::min(r.top(), bounds.bottom() - r.height())));
    return r;
}

QList<double> totals(const QList<Series> &series, qsizetype columns)
{
    QList<double> out(std::max<qsizetype>(0, columns), 0.0);
    for (const Series &s : series)
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] += valueAt(s.values, i);
    return out;
}

bool allZero(const QList<double> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return !std::isfinite(v) || v == 0; });
}

QList<Segment> segments(const QList<Series> &series, qsizetype index)
{
    QList<Segment> out;
    double sum = 0;
    for (qsizetype k = 0; k < series.size(); ++k) {
        const double v = valueAt(series[k].values, index);
        if (v <= 0)
            continue;
        // Values 5, -2 and 3 give the parts 0 to 5 and 5 to 8: the negative one is skipped, so the
        // stack ends at 8 where totals answers 6.
        out.append({k, sum, sum + v});
        sum += v;
    }
    return out;
}

QList<TipLine> stackedTip(const QStringList &labels, const QList<Series> &series, qsizetype index)
{
    QList<TipLine> out{{labels.value(index), 600}};
    double total = 0;
    for (const Series &s : series) {
        const double v = valueAt(s.values, index);
        total += v;
        if (v > 0)
            out.append({s.name + QStringLiteral(": ") + Fmt::number(v)});
    }
    out.append({QStringLiteral("Total: ") + Fmt::number(total)});
    return out;
}

QList<TipLine> singleTip(const QStringList &labels, const QList<double> &values, qsizetype index,
                         const QString &unit)
{
    return {{labels.value(index), 600}, {Fmt::number(valueAt(values, index)) + u' ' + unit}};
}

QList<TipLine> trendTip(const QStringList &labels, const QList<double> &values, qsizetype index)
{
    return {{labels.value(index) + QStringLiteral(": ") + Fmt::number(valueAt(values, index)), 500}};
}

double barListTop(const QList<BarItem> &items)
{
    double top = 1;
    for (const BarItem &item : items)
        if (std::isfinite(item.value))
            top = std::max(top, item.value);
    return top;
}

double barFraction(const QList<BarItem> &items, qsizetype index)
{
    if (index < 0 || index >= items.size() || !std::isfinite(items[index].value))
        return 0;
    // The top is no smaller than any finite value in the list, so the result stays within 0 and 1.
    return std::max(0.0, items[index].value / barListTop(items));
}

} // namespace ChartGeometry
