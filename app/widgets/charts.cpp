/*
 * Paints the charts and builds the card that swaps a chart for its table. AxisChart lays out the
 * plot and paints axis, marks and tooltip, while the plot classes supply the marks, the hit test
 * and the tooltip's lines and anchor. StackedColumns, SingleBars and TrendLine choose in their
 * constructors between a plot and an empty notice, so the data is fixed once they are built.
 * BarList paints its rows itself, and DataTable reads a small model. Painted colours are looked up
 * during the paint, whereas the table's style sheet has to be rebuilt when the brightness changes.
 */
#include "widgets/charts.h"

#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/ink.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHash>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace G = ChartGeometry;

namespace {

// Glyphs of the icon font that icons.h does not name: bar_chart and table_chart.
constexpr char32_t kChartIcon = 0xE26B;
constexpr char32_t kTableIcon = 0xE265;

const QString &noData()
{
    static const QString text = QStringLiteral("No data for this period");
    return text;
}

QFont chartFont(qreal px, int weight = 400) { return Text::px(px, weight).font; }

// A rectangle with its top corners rounded, the bottom square (a bar standing on the axis).
QPainterPath topRounded(const QRectF &r, qreal radius)
{
    // The radius is held to half the width and the full height, so the two arcs can't cross or
    // reach below the axis: a bar 3 wide gets 1.5, and one 24 wide but 2 high gets 2.
    const qreal rad = std::max<qreal>(0, std::min({radius, r.width() / 2, r.height()}));
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + rad);
    // Qt counts angles anticlockwise from three o'clock, so this starts at the left (180) and
    // turns clockwise to the top; the second arc goes on from the top to the right.
    path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
    path.lineTo(r.right() - rad, r.top());
    path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Columns share the plot in equal slots; the bar width follows the width the chart has now.
double barWidthOf(const AxisChart *chart, double factor)
{
    const QRectF plot = chart->plot();
    // G::barWidth takes the default title space off again, so adding it here makes the plot's real
    // width the one that is shared out, even where long titles have widened their space. A plot
    // 300 wide with 10 columns at 0.68 gives bars of 20.4.
    return G::barWidth(plot.width() + G::kLeftTitles + G::kTitleGap, chart->labels().size(), factor);
}

// A column per label with its series piled up. The axis is fitted to the largest total, while the
// bars are built from the parts above 0.
class StackedPlot : public AxisChart {
public:
    // totals must not be empty, because the largest element is dereferenced. StackedColumns keeps
    // to this: allZero is true for an empty list, and it then shows its notice instead of building
    // a plot.
    StackedPlot(const QStringList &labels, const QList<Series> &series, const QList<double> &totals, int height,
                QWidget *parent)
        : AxisChart(labels, G::niceMax(*std::max_element(totals.begin(), totals.end())), height, parent),
          m_series(series)
    {
    }

    int indexAt(QPointF pos) const override { return G::columnAt(plot(), labels().size(), pos.x()); }
    QList<TipLine> tip(int index) const override { return G::stackedTip(labels(), m_series, index); }

protected:
    qreal titleX(int index) const override { return G::columnCentre(plot(), labels().size(), index); }
    Qt::Alignment tipAlignment() const override { return Qt::AlignLeft; }
    QPointF tipAnchor(int index) const override
    {
        const QList<G::Segment> parts = G::segments(m_series, index);
        // The tooltip points at the end of the drawn parts, not at the total, and is held within
        // the axis. A column without parts still answers the pointer, with its tooltip anchored on
        // the axis line.
        const double height = parts.isEmpty() ? 0 : parts.last().to;
        return {titleX(index), G::yFor(std::min(height, top()), top(), plot())};
    }

    void paintMarks(QPainter &p, const QRectF &plot) const override
    {
        const double width = barWidthOf(this, G::kStackedBarFactor);
        const bool outlined = G::segmentsOutlined(width);
        const QColor surface = ThemeX::c().surface;
        for (qsizetype i = 0; i < labels().size(); ++i) {
            const QList<G::Segment> parts = G::segments(m_series, i);
            if (parts.isEmpty())
                continue;
            const qreal x = G::columnCentre(plot, labels().size(), i) - width / 2;
            const qreal y = G::yFor(parts.last().to, top(), plot);
            p.save();
            // The clip rounds the stack as a whole: the parts are plain rectangles, and just the
            // outer top corners of the pile are cut. Saving and restoring around it keeps one
            // column's clip from hiding the next.
            p.setClipPath(topRounded(QRectF(x, y, width, plot.bottom() - y), G::kBarRadius), Qt::IntersectClip);
            for (const G::Segment &s : parts) {
                // y grows downwards, so the start of a part gives its lower edge and the end its
                // upper edge.
                const qreal y0 = G::yFor(s.from, top(), plot);
                const qreal y1 = G::yFor(s.to, top(), plot);
                const QRectF r(x, y1, width, y0 - y1);
                p.fillRect(r, m_series[s.series].color.resolved());
                if (outlined) {
                    p.setPen(QPen(surface, 1));
                    p.setBrush(Qt::NoBrush);
                    // Half a pixel inwards, so that the 1 px line lies inside the part and does
                    // not spill over its neighbours.
                    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
            p.restore();
        }
    }

private:
    QList<Series> m_series;
};

// One accent bar per label. The caller works out the axis top; the box height is fixed at 180.
class SinglePlot : public AxisChart {
public:
    SinglePlot(const QStringList &labels, const QList<double> &values, const QString &unit, double top,
               QWidget *parent)
        : AxisChart(labels, top, 180, parent), m_values(values), m_unit(unit)
    {
    }

    int indexAt(QPointF pos) const override { return G::columnAt(plot(), labels().size(), pos.x()); }
    QList<TipLine> tip(int index) const override { return G::singleTip(labels(), m_values, index, m_unit); }

protected:
    qreal titleX(int index) const override { return G::columnCentre(plot(), labels().size(), index); }
    QPointF tipAnchor(int index) const override
    {
        // A negative value has no bar, so its tooltip is anchored on the axis line, though the
        // text still gives the real figure.
        const double v = std::clamp(G::valueAt(m_values, index), 0.0, top());
        return {titleX(index), G::yFor(v, top(), plot())};
    }

    void paintMarks(QPainter &p, const QRectF &plot) const override
    {
        const double width = barWidthOf(this, G::kSingleBarFactor);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeX::c().accent);
        for (qsizetype i = 0; i < labels().size(); ++i) {
            const double v = G::valueAt(m_values, i);
            if (v <= 0)
                continue;
            const qreal x = G::columnCentre(plot, labels().size(), i) - width / 2;
            const qreal y = G::yFor(v, top(), plot);
            p.drawPath(topRounded(QRectF(x, y, width, plot.bottom() - y), G::kBarRadius));
        }
    }

private:
    QList<double> m_values;
    QString m_unit;
};

// A line over an axis fixed at 0 to 100, not fitted to the values; the grid lines fall at 0, 50
// and 100. Points are spread from edge to edge instead of standing in the middle of slots, hence
// the different hit test and title positions.
class TrendPlot : public AxisChart {
public:
    TrendPlot(const QStringList &labels, const QList<double> &values, QWidget *parent)
        : AxisChart(labels, 100, 170, parent), m_values(values)
    {
    }

    bool markers() const { return m_values.size() <= G::kMostMarkedPoints; }
    int indexAt(QPointF pos) const override { return G::pointAt(plot(), m_values.size(), pos.x()); }
    QList<TipLine> tip(int index) const override { return G::trendTip(labels(), m_values, index); }

protected:
    // The x axis runs 0 .. max(1, count - 1), a title asked for at every whole value of it.
    qsizetype positions() const override { return std::max<qsizetype>(1, m_values.size() - 1) + 1; }
    // Room for the last point's marker, which reaches 5 beyond its centre: a radius of 4 and half
    // of the 2 px pen.
    qreal rightPad() const override { return 6; }
    // Only x is used here, so the value passed as 0 doesn't matter.
    qreal titleX(int index) const override { return G::linePoint(plot(), m_values.size(), index, 0, top()).x(); }
    QPointF tipAnchor(int index) const override { return point(plot(), index); }

    void paintMarks(QPainter &p, const QRectF &plot) const override
    {
        const AppColors &c = ThemeX::c();
        QPolygonF line;
        for (qsizetype i = 0; i < m_values.size(); ++i)
            line << point(plot, i);
        // A single point has no line or area to draw and shows as its marker alone.
        if (line.size() > 1) {
            QPainterPath area;
            // The outline starts and ends on the axis line under the first and last points, so the
            // tint fills what lies between the line and the axis.
            area.moveTo(line.first().x(), plot.bottom());
            for (const QPointF &pt : line)
                area.lineTo(pt);
            area.lineTo(line.last().x(), plot.bottom());
            area.closeSubpath();
            QColor fill = c.accent;
            fill.setAlphaF(0.10f);
            p.fillPath(area, fill);
            p.setPen(QPen(c.accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(line);
        }
        if (markers()) {
            // Drawn after the line, so the ring in the surface colour sets each dot apart from the
            // line running through it.
            p.setPen(QPen(c.surface, 2));
            p.setBrush(c.accent);
            for (const QPointF &pt : line)
                p.drawEllipse(pt, 4, 4);
        }
    }

private:
    QPointF point(const QRectF &plot, qsizetype i) const
    {
        return G::linePoint(plot, m_values.size(), i, G::valueAt(m_values, i), top());
    }

    QList<double> m_values;
};

// The card's small toggle: an icon glyph in the muted text colour, a round hover.
class SmallIconButton : public QAbstractButton {
public:
    explicit SmallIconButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // With this attribute Qt repaints the button when the pointer enters or leaves; the paint
        // code relies on that to show and remove the round fill.
        setAttribute(Qt::WA_Hover);
    }
    void setIcon(char32_t glyph, const QString &tip)
    {
        // The glyph is kept as the button's text, which paintEvent draws in the icon font. The
        // accessible name is set as well, since a screen reader would otherwise be given the bare
        // glyph.
        setText(Icons::glyph(glyph));
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.fill);
            p.drawEllipse(QRectF(rect()));
        }
        p.setFont(Icons::font(18));
        p.setPen(c.textMuted);
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), height() / 2.0);
    }
};

// A flat, read-only table over copies of the given columns and rows. It has no setters, so it has
// no change signals to send.
class TableModel : public QAbstractTableModel {
public:
    TableModel(const QStringList &columns, const QList<QStringList> &rows, QObject *parent)
        : QAbstractTableModel(parent), m_columns(columns), m_rows(rows)
    {
    }
    // A valid parent means a cell, and cells have no children; Qt expects 0 for them in a table
    // model.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        // value() answers an empty entry past the end, so a row shorter than the header shows
        // blank cells. Font and colour are looked up on each request and so follow the applied
        // theme.
        case Qt::DisplayRole: return m_rows.value(index.row()).value(index.column());
        case Qt::FontRole: return ThemeX::t().bodySmall.font;
        case Qt::ForegroundRole: return ThemeX::c().text;
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        switch (role) {
        case Qt::DisplayRole: return m_columns.value(section);
        case Qt::FontRole: return ThemeX::t().labelSmall.font;
        case Qt::ForegroundRole: return ThemeX::c().textMuted;
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
        }
    }

private:
    QStringList m_columns;
    QList<QStringList> m_rows;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Legend

Legend::Legend(const QList<Series> &series, QWidget *parent) : QWidget(parent)
{
    auto *flow = new FlowLayout(this, FlowLayout::left, 14, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // Each series gets an entry, even one that is 0 in every column, which the tooltip would leave
    // out.
    for (const Series &s : series) {
        auto *entry = new QWidget(this);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new Swatch(s.color, 9, 2, entry), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(s.name, Text::style(ThemeX::t().bodySmall).secondary().noWrap(), entry));
        flow->addWidget(entry);
    }
}

// ---------------------------------------------------------------------------------------
// AxisChart

AxisChart::AxisChart(QStringList labels, double top, int boxHeight, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_top(top)
{
    // Without tracking Qt sends move events only while a button is held, and the tooltip would not
    // follow a plain hover.
    setMouseTracking(true);
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is the one fixed in the constructor, so layouts can only negotiate the width.
QSize AxisChart::sizeHint() const { return {400, height()}; }
QSize AxisChart::minimumSizeHint() const { return {120, height()}; }

qreal AxisChart::leftTitles() const
{
    // Long figures ("1,00,000") widen the titles' space rather than run off the left edge.
    const QFontMetricsF fm(chartFont(G::kTitlePx));
    qreal widest = 0;
    for (const double v : G::ticks(m_top))
        widest = std::max(widest, fm.horizontalAdvance(G::valueTitle(v)));
    // ticks supplies the same values that paintAxis writes, so the widest title measured here fits
    // the box drawn there.
    return std::max(G::kLeftTitles, std::ceil(widest));
}

// Worked out afresh from the present size at every call, so painting and pointer tests agree after
// a resize. It calls the virtual rightPad, so a call from a base constructor would miss a
// subclass's value.
QRectF AxisChart::plot() const { return G::plotRect(size(), leftTitles(), 8, rightPad()); }

void AxisChart::setHovered(int index)
{
    // The pointer sends many moves within one column; the chart repaints only when the index
    // changes.
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void AxisChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plot();
    // The order matters: the marks cover the grid lines, and the tooltip has to lie over both.
    paintAxis(p, area);
    paintMarks(p, area);
    paintTip(p);
}

void AxisChart::paintAxis(QPainter &p, const QRectF &area) const
{
    const AppColors &c = ThemeX::c();
    const QFont font = chartFont(G::kTitlePx);
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (const double v : G::ticks(m_top)) {
        // Rounding and adding a half puts the 1 px line on the middle of a pixel row, so
        // antialiasing does not smear it over two: 87.3 becomes 87.5.
        const qreal y = std::round(G::yFor(v, m_top, area)) + 0.5;
        p.setPen(QPen(c.border, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(c.textMuted);
        const QRectF box(0, y - fm.height() / 2, area.left() - G::kTitleGap, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, G::valueTitle(v));
    }
    const qreal titleTop = area.bottom() + G::kTitleGap;
    // positions can run past the labels, as in a trend of one value, which has two; xTitle answers
    // an empty text there and the place is skipped.
    for (qsizetype i = 0; i < positions(); ++i) {
        const QString title = G::xTitle(m_labels, i);
        if (title.isEmpty())
            continue;
        // The 2 extra pixels give the text some slack. In the clamp below, the inner maximum keeps
        // the upper bound from falling under 0 when a title is wider than the whole chart, since
        // std::clamp needs its bounds in order.
        const qreal w = fm.horizontalAdvance(title) + 2;
        // Centred under its column, but never cut by the box's ends.
        const qreal left = std::clamp(titleX(int(i)) - w / 2, 0.0, std::max(0.0, width() - w));
        p.drawText(QRectF(left, titleTop, w, G::kBottomTitles), Qt::AlignHCenter | Qt::AlignTop, title);
    }
}

void AxisChart::paintTip(QPainter &p) const
{
    if (m_hovered < 0)
        return;
    const QList<TipLine> lines = tip(m_hovered);
    constexpr qreal padH = 10, padV = 7;
    QSizeF text(0, 0);
    for (const TipLine &line : lines) {
        const QFontMetricsF fm(chartFont(G::kTipPx, line.weight));
        text.rwidth() = std::max(text.width(), fm.horizontalAdvance(line.text));
        text.rheight() += fm.height();
    }
    // The bounds are the whole widget, not the plot, so a tooltip may cover the axis titles but
    // can't run past the widget's edge, where it would be cut.
    const QRectF box = G::tipRect(text + QSizeF(2 * padH, 2 * padV), tipAnchor(m_hovered), rect());
    const AppColors &c = ThemeX::c();
    p.setPen(Qt::NoPen);
    p.setBrush(c.text);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(c.inverseText);
    qreal y = box.top() + padV;
    for (const TipLine &line : lines) {
        const QFont font = chartFont(G::kTipPx, line.weight);
        const qreal h = QFontMetricsF(font).height();
        p.setFont(font);
        p.drawText(QRectF(box.left() + padH, y, box.width() - 2 * padH, h), tipAlignment() | Qt::AlignVCenter,
                   line.text);
        y += h;
    }
}

void AxisChart::mouseMoveEvent(QMouseEvent *event)
{
    // A plot that answers -1 for a place outside its columns clears the tooltip this way.
    setHovered(indexAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void AxisChart::leaveEvent(QEvent *event)
{
    // No move event follows once the pointer has left, so the tooltip would stay without this.
    setHovered(-1);
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------
// StackedColumns, SingleBars, TrendLine

StackedColumns::StackedColumns(const QStringList &labels, const QList<Series> &series, int height, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = Box::columnLayout(this, 12);
    const QList<double> totals = G::totals(series, labels.size());
    // Tested before anything is built: an empty or all-zero list ends here, without a legend or a
    // plot.
    if (G::allZero(totals)) {
        m_empty = new EmptyState(kChartIcon, noData(), {}, nullptr, this);
        layout->addWidget(m_empty);
        return;
    }
    m_legend = new Legend(series, this);
    layout->addWidget(m_legend);
    m_chart = new StackedPlot(labels, series, totals, height, this);
    layout->addWidget(m_chart);
}

// Answers 0 while the empty notice stands in the chart's place.
double StackedColumns::barWidth() const { return m_chart ? barWidthOf(m_chart, G::kStackedBarFactor) : 0; }

SingleBars::SingleBars(const QStringList &labels, const QList<double> &values, const QString &unit, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = Box::columnLayout(this, 0);
    double largest = 0;
    bool any = false;
    // Runs over the labels, not the values, so surplus values neither raise the axis nor count as
    // data. A negative value does count as data but leaves the largest at 0, for which niceMax
    // answers 4.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const double v = G::valueAt(values, i);
        largest = std::max(largest, v);
        any = any || v != 0;
    }
    if (!any) {
        m_empty = new EmptyState(kChartIcon, noData(), {}, nullptr, this);
        layout->addWidget(m_empty);
        return;
    }
    m_chart = new SinglePlot(labels, values, unit, G::niceMax(largest), this);
    layout->addWidget(m_chart);
}

double SingleBars::barWidth() const { return m_chart ? barWidthOf(m_chart, G::kSingleBarFactor) : 0; }

TrendLine::TrendLine(const QStringList &labels, const QList<double> &values, QWidget *parent) : QWidget(parent)
{
    auto *layout = Box::columnLayout(this, 0);
    // Here the values alone decide; the labels are not looked at.
    if (G::allZero(values)) {
        m_empty = new EmptyState(Icons::trendingUp, QStringLiteral("No history yet"), {}, nullptr, this);
        layout->addWidget(m_empty);
        return;
    }
    m_chart = new TrendPlot(labels, values, this);
    layout->addWidget(m_chart);
}

// The cast holds because the constructor puts nothing but a TrendPlot in m_chart.
bool TrendLine::showsMarkers() const { return m_chart && static_cast<TrendPlot *>(m_chart)->markers(); }

// ---------------------------------------------------------------------------------------
// BarList

// One painted widget, not a few per bar: a list of every employee has hundreds of bars, and
// widgets would cost their styling and layout each. Drawn as a column of rows did: each row the
// name (cut with an ellipsis) and the value right-aligned 12 after it on a line, 6 below it the
// 6 high track filled to the bar's fraction, 14 between rows.
BarList::BarList(const QList<BarItem> &items, QWidget *parent) : QWidget(parent), m_items(items)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Taken once for the whole list; asking barFraction for each item would search the list again
    // every time. Values 8, 4 and -2 give a top of 8 and fractions 1, 0.5 and 0, while a lone 0.5
    // is measured against 1 and fills half its track.
    const double top = G::barListTop(items);
    QStringList described;
    for (const BarItem &item : items) {
        const double value = std::isfinite(item.value) ? item.value : 0;
        m_values << Fmt::number(value);
        m_fractions << (std::isfinite(item.value) ? std::max(0.0, item.value / top) : 0.0);
        described << item.label + QStringLiteral(": ") + m_values.last();
    }
    // The rows are painted and not made of labels, so this text is what gives their contents to
    // assistive tools.
    setAccessibleDescription(described.join(QLatin1Char('\n')));
    // Has to come after the loop, as it measures the texts gathered in m_values.
    measure();
}

QFont BarList::nameFont() { return ThemeX::t().bodyMedium.font; }

QFont BarList::valueFont()
{
    QFont f = ThemeX::t().bodyMedium.font;
    f.setWeight(QFont::Weight(600));
    return f;
}

// Measures the value texts and settles one line height for all rows. Equal heights let paintEvent
// find a row by division, so a change that makes rows differ in height must change that too.
void BarList::measure()
{
    const QFontMetrics values(valueFont());
    m_nameHeight = QFontMetrics(nameFont()).height();
    m_lineHeight = m_nameHeight;
    // Cleared first because a font or style change runs this again and the loop appends.
    m_valueWidths.clear();
    m_widestValue = 0;
    QHash<QString, QRect> boxes; // values repeat: a list of hundreds has few distinct ones
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // The width and height a plain one-line label of the value asks for.
        auto found = boxes.constFind(m_values.at(i));
        if (found == boxes.constEnd())
            found = boxes.insert(m_values.at(i), values.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft | Qt::AlignVCenter, m_values.at(i)));
        const QRect box = *found;
        m_valueWidths << box.width();
        m_lineHeight = std::max(m_lineHeight, box.height());
        m_widestValue = std::max(m_widestValue, box.width());
    }
    updateGeometry();
}

int BarList::rowHeight() const { return m_lineHeight + kTrackGap + kTrackHeight; }

// As wide as the values and the gap: names are cut to whatever width the list is given (a
// list of hundreds asks for no room for its longest name).
QSize BarList::sizeHint() const
{
    const qsizetype n = m_items.size();
    // n rows have n - 1 gaps: three rows 32 high with 14 between them take 124. The empty list is
    // a case of its own, as it would otherwise come out one gap below zero.
    return {n == 0 ? 0 : kNameGap + m_widestValue, n == 0 ? 0 : int(n) * rowHeight() + int(n - 1) * kRowGap};
}

QSize BarList::minimumSizeHint() const { return sizeHint(); }

void BarList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Widths and heights measured in the old font no longer fit, and the list's height depends on
    // them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measure();
}

void BarList::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const AppColors &c = ThemeX::c();
    const QFont names = nameFont();
    const QFontMetrics nameMetrics(names);
    const QFont values = valueFont();
    const int w = width();
    const int step = rowHeight() + kRowGap;
    // Only rows touching the area to be repainted are drawn. With a step of 46, an area from y 100
    // to 200 needs rows 2 to 4. For an empty list last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / step);
    const int last = std::min(int(m_items.size()) - 1, event->rect().bottom() / step);
    for (int i = first; i <= last; ++i) {
        const int y = i * step;
        const int valueWidth = m_valueWidths.at(i);
        // Held at 0 when the list is narrower than the value and the gap; the value keeps its full
        // width and the name gives way.
        const int nameWidth = std::max(0, w - kNameGap - valueWidth);
        p.setPen(c.text);
        p.setFont(names);
        // The name line is as tall as its font, centred on the line as the row's layout did.
        p.drawText(QRect(0, y + (m_lineHeight - m_nameHeight) / 2, nameWidth, m_nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(m_items.at(i).label, Qt::ElideRight, nameWidth));
        p.setFont(values);
        // The box is exactly as wide as the measured text and ends at the right edge, so the left
        // alignment inside it still lines the figures up at the right.
        p.drawText(QRect(w - valueWidth, y, valueWidth, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_values.at(i));

        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(0, y + m_lineHeight + kTrackGap, w, kTrackHeight);
        p.setBrush(c.fill);
        p.drawRoundedRect(track, 3, 3);
        // A fraction of 0 leaves just the empty track.
        if (m_fractions.at(i) > 0) {
            p.setBrush(m_items.at(i).color.value_or(ChartColor::accent()).resolved());
            p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * std::min(1.0, m_fractions.at(i)), track.height()), 3, 3);
        }
        p.restore();
    }
}

// ---------------------------------------------------------------------------------------
// DataTable

DataTable::DataTable(const QStringList &columns, const QList<QStringList> &rows, QWidget *parent)
    : QTableView(parent), m_model(new TableModel(columns, rows, this))
{
    // setModel does not take ownership; the model goes with the table because it was created with
    // the table as its parent.
    setModel(m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    // Rows have one fixed height, so they need no measuring, and contentHeight can multiply it by
    // the row count.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(36);
    // Columns take the width of their contents and the last one fills what is left; when they need
    // more than the view has, the horizontal scroll bar appears.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // Maximum makes the hinted height the upper limit, so a short table ends after its last row
    // instead of being stretched.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setMaximumHeight(kMostHeight);
    applyLook();
}

void DataTable::applyLook()
{
    const bool dark = ThemeX::brightness() == Brightness::dark;
    // setStyleSheet sends a style change of its own, which comes back here through changeEvent.
    // This test stops the loop, and for that both flags must be set before the style sheet is.
    if (m_styled && dark == m_dark)
        return;
    m_styled = true;
    m_dark = dark;
    const AppColors &c = ThemeX::c();
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"
                                 "QTableView::item { border: none; border-bottom: 1px solid %1; padding: 0 14px 0 0; }"
                                 "QHeaderView { background: transparent; border: none; }"
                                 "QHeaderView::section { background: transparent; color: %2; border: none;"
                                 " border-bottom: 1px solid %1; padding: 6px 14px 6px 0; }"
                                 "QTableCornerButton::section { background: transparent; border: none; }")
                      .arg(c.border.name(), c.textMuted.name()));
    // The paddings in the style sheet change the header's height, on which the size hints depend.
    updateGeometry();
}

void DataTable::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyLook();
}

int DataTable::contentHeight() const
{
    // Header, frame and rows are added up: a 30 high header with 10 rows of 36 and no frame makes
    // 390.
    int h = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    h += verticalHeader()->defaultSectionSize() * m_model->rowCount();
    // Columns wider than the view bring up the scroll bar, which would otherwise take its height
    // from the last row. The test uses the present width, so the answer can change after a resize.
    if (horizontalHeader()->length() > viewport()->width())
        h += horizontalScrollBar()->sizeHint().height();
    return h;
}

// Above kMostHeight the height stops growing and the rows scroll.
QSize DataTable::sizeHint() const { return {QTableView::sizeHint().width(), std::min(kMostHeight, contentHeight())}; }

QSize DataTable::minimumSizeHint() const
{
    // The same height as the hint, so a crowded layout can't squeeze the table below its contents
    // or the cap.
    return {QTableView::minimumSizeHint().width(), std::min(kMostHeight, contentHeight())};
}

// ---------------------------------------------------------------------------------------
// ChartCard

ChartCard::ChartCard(const QString &title, const QString &subtitle, QWidget *chart, const QStringList &columns,
                     const QList<QStringList> &rows, QWidget *parent)
    : AppCard(nullptr, parent), m_chart(chart), m_body(new QWidget), m_columns(columns), m_rows(rows)
{
    auto *layout = Box::columnLayout(m_body, 14);
    auto *toggle = new SmallIconButton(m_body);
    toggle->setIcon(kTableIcon, QStringLiteral("Show as table"));
    m_toggle = toggle;
    m_header = new SectionHeader(title, subtitle, m_toggle, m_body);
    layout->addWidget(m_header);
    // A card may come without a chart; flip then only shows and hides the table.
    if (m_chart)
        layout->addWidget(m_chart);
    // The body was made without a parent; handing it over as the child puts it inside the card.
    setChild(m_body);
    connect(m_toggle, &QAbstractButton::clicked, this, &ChartCard::flip);
}

// Builds the table at the first call and answers the same one afterwards. Although const, that
// first call adds a widget to the body.
DataTable *ChartCard::table() const
{
    // Most cards are only ever seen as charts, and a table styles itself and measures every
    // cell (a 90-day table is hundreds) as soon as it is placed, shown or not.
    if (!m_table) {
        m_table = new DataTable(m_columns, m_rows, m_body);
        // Hidden before it joins the layout, so a caller who merely asks for the table does not
        // make it appear under the chart; flip is what shows it.
        m_table->hide();
        m_body->layout()->addWidget(m_table);
    }
    return m_table;
}

void ChartCard::flip()
{
    m_showTable = !m_showTable;
    if (m_chart)
        m_chart->setVisible(!m_showTable);
    // The first flip creates the table here, and the setVisible call undoes the hidden state it
    // was made with.
    table()->setVisible(m_showTable);
    // The button offers the view not shown now, so the icon and tip are the opposite of the
    // present state. The cast holds because the constructor stores a SmallIconButton in m_toggle.
    static_cast<SmallIconButton *>(m_toggle)->setIcon(m_showTable ? kChartIcon : kTableIcon,
                                                      m_showTable ? QStringLiteral("Show as chart")
                                                                  : QStringLiteral("Show as table"));
}

// ---------------------------------------------------------------------------------------
// contentSeries

QList<Series> contentSeries(const QList<JsonValue> &rows)
{
    QList<Series> out;
    const QStringList &keys = ContentTypes::keys();
    const QStringList &names = ContentTypes::labels();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        // The position of a key picks its palette slot, so reordering the keys changes the colours
        // of the types.
        Series s{names.value(k), ChartColor::chart(int(k)), {}};
        const std::string key = keys[k].toStdString();
        for (const JsonValue &row : rows) {
            const JsonValue n = Json::n(row, key);
            // A missing or non-numeric count is stored as 0, not skipped, so value i of each
            // series belongs to row i and the series stay in step with one label per row.
            const double v = n.is_number() ? n.get<double>() : 0;
            s.values.append(std::isfinite(v) ? v : 0);
        }
        out.append(s);
    }
    return out;
}

Swatch::Swatch(ChartColor color, int size, qreal radius, QWidget *parent)
    : QWidget(parent), m_color(color), m_radius(radius)
{
    setFixedSize(size, size);
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Resolved at each paint, like the bars, so a legend entry and its series keep the same colour
    // after a theme switch.
    p.setBrush(m_color.resolved());
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
