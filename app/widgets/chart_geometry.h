#pragma once
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// The charts' figures and geometry as plain functions, so that what a chart shows (its axis,
// its bar widths, which x labels it names, what the pointer touches, its tooltip texts) can be
// checked without painting. The widgets in charts.h only draw what these answer.
//
// Values are read leniently everywhere: an index past the end of a list and a value that is
// not finite read as 0, so a caller's short list or a stray NaN draws as an empty column.

// A colour of the theme's chart set, the theme's accent, or a fixed one. The theme's are looked
// up when the chart paints, so a switch of brightness recolours a chart already shown.
struct AppColors;

class ChartColor {
public:
    ChartColor() = default; // the accent
    ChartColor(const QColor &fixed) : m_fixed(fixed) {} // NOLINT: a plain colour is fine too
    static ChartColor chart(int slot);
    static ChartColor accent() { return {}; }
    // A colour of the look (`&AppColors::good`), read when painting.
    static ChartColor role(QColor AppColors::*member);

    QColor resolved() const;

private:
    QColor m_fixed;
    int m_slot = -1;
    QColor AppColors::*m_role = nullptr;
};

// One series of a chart: its name (legend and tooltip), colour and one value per x label.
struct Series {
    QString name;
    ChartColor color;
    QList<double> values;
};

// One row of a bar list; without a colour the bar takes the accent.
struct BarItem {
    QString label;
    double value = 0;
    std::optional<ChartColor> color;
};

// One line of a tooltip with its CSS weight.
struct TipLine {
    QString text;
    int weight = 400;
    friend bool operator==(const TipLine &, const TipLine &) = default;
};

namespace ChartGeometry {

// Space left of the plot for the value titles, the gap between titles and axis, and below it
// for the x titles.
inline constexpr qreal kLeftTitles = 32;
inline constexpr qreal kTitleGap = 8;
inline constexpr qreal kBottomTitles = 24;
inline constexpr qreal kTitlePx = 10.5;
inline constexpr qreal kTipPx = 12;
inline constexpr qreal kBarRadius = 4;
inline constexpr qreal kStackedBarFactor = 0.68;
inline constexpr qreal kSingleBarFactor = 0.62;
inline constexpr int kMostXTitles = 6;
inline constexpr int kMostMarkedPoints = 12;

// values[i], or 0 past the end or when it is not finite.
double valueAt(const QList<double> &values, qsizetype i);

// The axis step: a quarter of `max` raised to 1, 2, 5 or 10 times its power of ten, never below
// 1; 1 for a `max` of 0 or less.
double niceStep(double max);
// The axis top: `max` rounded up to a whole step; 4 for a `max` of 0 or less.
double niceMax(double max);
// The values that carry a grid line and a title on an axis from 0 to `top`: 0, step, 2 step, ...
QList<double> ticks(double top);
// A value title: the value rounded to a whole number, in Indian digit grouping.
QString valueTitle(double value);

// Every how many x labels one is named, so that at most six are.
int labelEvery(qsizetype count);
// The x title at index `index`: its label when the index is a multiple of labelEvery, else "".
QString xTitle(const QStringList &labels, qsizetype index);

// The width of one bar: the plot width shared out per column, `factor` of it, within 3 .. 24.
double barWidth(double availableWidth, qsizetype columns, double factor);
// Segments of a stacked bar are outlined only when there is room for it.
inline bool segmentsOutlined(double barWidth) { return barWidth > 6; }

// The plot inside a chart box of `size`: the titles' space at left and below, `rightPad` and
// `topPad` keep the marks and the top title inside. `leftTitles` may be widened for long titles.
QRectF plotRect(QSizeF size, qreal leftTitles = kLeftTitles, qreal topPad = 8, qreal rightPad = 0);
// The height of `value` on an axis from 0 to `top` drawn in `plot`.
qreal yFor(double value, double top, const QRectF &plot);
// The horizontal centre of column `index` of `columns` equal slots across `plot`.
qreal columnCentre(const QRectF &plot, qsizetype columns, qsizetype index);
// The column whose slot holds `x` (the whole height of the plot answers), or -1 outside.
int columnAt(const QRectF &plot, qsizetype columns, qreal x);
// Where point `index` of a line of `count` points stands: x from 0 to max(1, count - 1)
// across the plot, the value on an axis 0 .. `top`.
QPointF linePoint(const QRectF &plot, qsizetype count, qsizetype index, double value, double top);
// The point of a line of `count` points nearest to `x` across `plot`; -1 for no points.
int pointAt(const QRectF &plot, qsizetype count, qreal x);
// A tooltip of `size` above `anchor` (below it when there is no room above), moved so that it
// stays whole inside `bounds`.
QRectF tipRect(QSizeF size, QPointF anchor, const QRectF &bounds);

// Stacked columns: the total of column i over all series (negative values count into it).
QList<double> totals(const QList<Series> &series, qsizetype columns);
// No column has a total other than 0 (and no columns at all is no data too).
bool allZero(const QList<double> &values);
struct Segment {
    qsizetype series;
    double from;
    double to;
};
// The drawn parts of column `index`: one per series whose value there is above 0, in series
// order, each from the running sum of the parts below it.
QList<Segment> segments(const QList<Series> &series, qsizetype index);

// Tooltip texts. Stacked: the label in weight 600, one line per series above 0 ("Reels: 3"),
// "Total: " and the total. Single bars: the label in weight 600, then the value, a blank and
// the unit. Trend: "label: value" in weight 500.
QList<TipLine> stackedTip(const QStringList &labels, const QList<Series> &series, qsizetype index);
QList<TipLine> singleTip(const QStringList &labels, const QList<double> &values, qsizetype index,
                         const QString &unit);
QList<TipLine> trendTip(const QStringList &labels, const QList<double> &values, qsizetype index);

// Bar list: the measure of every bar (the largest value, at least 1) and the share of it that
// item `index` fills: the largest fills its bar, 0 or less (or not finite) is an empty track.
double barListTop(const QList<BarItem> &items);
double barFraction(const QList<BarItem> &items, qsizetype index);

} // namespace ChartGeometry
