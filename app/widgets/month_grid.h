#pragma once
#include "core/json_value.h"
#include "widgets/chart_geometry.h"

#include <QAbstractButton>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

// One day of a MonthGrid: a rounded square with the day number and a dot under it. Drawn from
// the record each time it paints, so a theme switch needs nothing.
class MonthDayCell : public QAbstractButton {
    Q_OBJECT
public:
    MonthDayCell(JsonValue day, bool selected, QColor dot, QWidget *parent = nullptr);

    const JsonValue &day() const { return m_day; }
    QString date() const;
    bool isSelected() const { return m_selected; }
    // Not a working day: the second surface and the muted number.
    bool isMuted() const;
    // The day of the month without leading zeros; empty when the date has no number there.
    QString number() const;
    QColor dot() const { return m_dot; }
    void setDot(const QColor &dot);

    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    JsonValue m_day;
    bool m_selected;
    QColor m_dot;
    bool m_hovered = false;
};

// A Monday-first grid of one month's days. It fetches nothing and keeps no state of its own:
// the caller passes the month, the selected date, the day records in the order they fill the
// grid, and what a tap does and which colour a day's dot has; to show other values, make a new
// grid. Only records whose `date` is at least 10 characters long make a cell; nothing checks
// that they belong to the month or follow one another.
//   auto *grid = new MonthGrid(month, today, Json::list(reply, "days"),
//                              [this](const JsonValue &day) { openDay(day); },
//                              [](const JsonValue &day) { return colourOf(day); });
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    using OnTap = std::function<void(const JsonValue &day)>;
    // An invalid colour leaves the dot transparent.
    using DotColor = std::function<QColor(const JsonValue &day)>;

    static constexpr int kGap = 4;
    static constexpr int kHeaderGap = 6;

    // `month`: only its year and month count. `selected`: "yyyy-MM-dd", or empty for none.
    MonthGrid(QDate month, QString selected, QList<JsonValue> days, OnTap onTap, DotColor dotColor,
              QWidget *parent = nullptr);

    // Empty cells before the first day: 0 for a month that begins on a Monday, 6 on a Sunday.
    static int leadingBlanks(QDate month);
    int blanks() const { return m_blanks; }
    const QList<MonthDayCell *> &cells() const { return m_cells; }
    // The cell's place counted from the grid's first column and row (blanks included).
    int positionOf(const MonthDayCell *cell) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The dots are asked again after a theme switch.
    void changeEvent(QEvent *event) override;

private:
    static int cellSide(int width);
    int headerHeight() const;
    void place();

    int m_blanks;
    DotColor m_dotColor;
    QList<QLabel *> m_weekdays;
    QList<MonthDayCell *> m_cells;
};

// The month header of the calendar screens: the previous-month arrow, the month's name and
// year, the next-month arrow, no wider than 420 in the page's frame. Neither arrow has a bound;
// each calls `onChanged` with the first day of the month before or after.
class MonthNav : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    MonthNav(QDate month, std::function<void(QDate)> onChanged, QWidget *parent = nullptr);

    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QLabel *titleLabel() const { return m_title; }

private:
    QAbstractButton *m_previous;
    QAbstractButton *m_next;
    QLabel *m_title;
};

// A legend entry under a calendar: a dot in `color`, 5 of space and the label, only as wide
// as its content.
class LegendDot : public QWidget {
    Q_OBJECT
public:
    // A role (`ChartColor::role(&AppColors::good)`) follows a theme switch.
    LegendDot(ChartColor color, const QString &label, QWidget *parent = nullptr);
    QColor color() const { return m_color.resolved(); }
    QLabel *label() const { return m_label; }

private:
    ChartColor m_color;
    QLabel *m_label;
};
