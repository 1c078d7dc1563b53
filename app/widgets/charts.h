#pragma once
#include "core/json_value.h"
#include "widgets/cards.h"
#include "widgets/chart_geometry.h"

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QWidget>

class EmptyState;
class QAbstractTableModel;

// The kit's charts, painted with QPainter over one shared axis base (AxisChart): the value axis
// from 0 to a "nice" top with a grid line and a title at every step, at most six x titles, and
// a tooltip for the column or point under the pointer that stays inside the chart. What they
// show is computed by ChartGeometry; colours are read from the theme at paint time.
//
// Each chart is made with its figures and is not changed afterwards; make a new one for new
// figures. With no data (every total or value 0, or no labels at all) a chart shows only its
// empty state.

// The colour key of a list of series: a 9 x 9 swatch and the name, wrapping onto more lines.
// A small square (or, with half its size as the radius, a dot) of one colour, read when painted
// so a theme switch recolours it: legends, type counts, calendar marks.
class Swatch : public QWidget {
public:
    Swatch(ChartColor color, int size, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChartColor m_color;
    qreal m_radius;
};

class Legend : public QWidget {
    Q_OBJECT
public:
    explicit Legend(const QList<Series> &series, QWidget *parent = nullptr);
};

// The axis box that every axis chart paints in.
class AxisChart : public QWidget {
    Q_OBJECT
public:
    QStringList labels() const { return m_labels; }
    double top() const { return m_top; }
    // The plot at the current size (inside the titles' space).
    QRectF plot() const;
    // The column or point whose tooltip shows, -1 for none. The pointer sets it; setting it
    // shows that tooltip as if pointed at.
    int hovered() const { return m_hovered; }
    void setHovered(int index);
    // What the pointer at `pos` touches, -1 for nothing.
    virtual int indexAt(QPointF pos) const = 0;
    virtual QList<TipLine> tip(int index) const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    AxisChart(QStringList labels, double top, int boxHeight, QWidget *parent);

    // Where the x title and the tooltip of `index` stand.
    virtual qreal titleX(int index) const = 0;
    virtual QPointF tipAnchor(int index) const = 0;
    virtual Qt::Alignment tipAlignment() const { return Qt::AlignHCenter; }
    virtual qsizetype positions() const { return m_labels.size(); }
    virtual qreal rightPad() const { return 0; }
    virtual void paintMarks(QPainter &painter, const QRectF &plot) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qreal leftTitles() const;
    void paintAxis(QPainter &painter, const QRectF &plot) const;
    void paintTip(QPainter &painter) const;

    QStringList m_labels;
    double m_top;
    int m_hovered = -1;
};

// One column per x label stacked from the series, the legend above, "No data for this period"
// when every total is 0.
class StackedColumns : public QWidget {
    Q_OBJECT
public:
    StackedColumns(const QStringList &labels, const QList<Series> &series, int height = 200,
                   QWidget *parent = nullptr);
    // Null while the empty state shows.
    AxisChart *chart() const { return m_chart; }
    Legend *legend() const { return m_legend; }
    EmptyState *emptyState() const { return m_empty; }
    // The width of each bar at the chart's current width.
    double barWidth() const;

private:
    AxisChart *m_chart = nullptr;
    Legend *m_legend = nullptr;
    EmptyState *m_empty = nullptr;
};

// One accent bar per x label, the value and `unit` in the tooltip.
class SingleBars : public QWidget {
    Q_OBJECT
public:
    SingleBars(const QStringList &labels, const QList<double> &values, const QString &unit,
               QWidget *parent = nullptr);
    AxisChart *chart() const { return m_chart; }
    EmptyState *emptyState() const { return m_empty; }
    double barWidth() const;

private:
    AxisChart *m_chart = nullptr;
    EmptyState *m_empty = nullptr;
};

// Scores on a fixed 0 .. 100 axis as a line with a filled area; point markers for 12 points or
// fewer; "No history yet" when every score is 0.
class TrendLine : public QWidget {
    Q_OBJECT
public:
    TrendLine(const QStringList &labels, const QList<double> &values, QWidget *parent = nullptr);
    AxisChart *chart() const { return m_chart; }
    EmptyState *emptyState() const { return m_empty; }
    bool showsMarkers() const;

private:
    AxisChart *m_chart = nullptr;
    EmptyState *m_empty = nullptr;
};

// Horizontal bars, each measured against the list's largest value: the label and the value on
// a row, a 6 high rounded bar under it. An empty list shows nothing. Painted as one widget.
class BarList : public QWidget {
    Q_OBJECT
public:
    explicit BarList(const QList<BarItem> &items, QWidget *parent = nullptr);
    // As given.
    const QList<BarItem> &items() const { return m_items; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kNameGap = 12;
    static constexpr int kTrackGap = 6;
    static constexpr int kTrackHeight = 6;
    static constexpr int kRowGap = 14;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont nameFont();
    static QFont valueFont();
    void measure();
    int rowHeight() const;

    QList<BarItem> m_items;
    QStringList m_values;
    QList<double> m_fractions;
    QList<int> m_valueWidths;
    int m_nameHeight = 0;
    int m_lineHeight = 0;
    int m_widestValue = 0;
};

// The figures of a chart as a table: one column per heading, sideways scrolling, at most 280
// high.
class DataTable : public QTableView {
    Q_OBJECT
public:
    DataTable(const QStringList &columns, const QList<QStringList> &rows, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kMostHeight = 280;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
    int contentHeight() const;

    QAbstractTableModel *m_model;
    bool m_dark = false;
    bool m_styled = false;
};

// A titled card that shows `chart` or, at the press of its button, the same figures as a table.
// A new card starts with the chart; the table is made when first shown or asked for.
class ChartCard : public AppCard {
    Q_OBJECT
public:
    ChartCard(const QString &title, const QString &subtitle, QWidget *chart, const QStringList &columns,
              const QList<QStringList> &rows, QWidget *parent = nullptr);

    bool showTable() const { return m_showTable; }
    QAbstractButton *toggleButton() const { return m_toggle; }
    QWidget *chart() const { return m_chart; }
    DataTable *table() const;
    SectionHeader *header() const { return m_header; }

private:
    void flip();

    QAbstractButton *m_toggle;
    SectionHeader *m_header;
    QWidget *m_chart;
    QWidget *m_body;
    QStringList m_columns;
    QList<QStringList> m_rows;
    mutable DataTable *m_table = nullptr;
    bool m_showTable = false;
};

// The five content-type series of rows of content counts (one row per x label): named by the
// content types' labels, coloured by the theme's chart set in order, each value the row's
// number under the type's key (0 when missing or unreadable).
QList<Series> contentSeries(const QList<JsonValue> &rows);
