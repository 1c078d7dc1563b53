#pragma once
#include "core/json_value.h"
#include "widgets/chart_geometry.h"

#include <QAbstractButton>
#include <QColor>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>

class Loader;
class QLabel;
class QVBoxLayout;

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
// each calls `onChanged` with the first day of the month before or after the one it shows.
class MonthNav : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    MonthNav(QDate month, std::function<void(QDate)> onChanged, QWidget *parent = nullptr);

    QDate month() const { return m_month; }
    // Shows another month (only its year and month count); the arrows step from it.
    void setMonth(QDate month);

    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QLabel *titleLabel() const { return m_title; }

private:
    QDate m_month;
    QAbstractButton *m_previous;
    QAbstractButton *m_next;
    QLabel *m_title;
};

// One month at a time under a month header that stays. Each month gets a loader of its own,
// so a reply for a month no longer shown has nowhere to land. While a month loads, or after it
// failed, the header stands above the spinner or the error, so the arrows still lead on and
// back; once the month is there, the content is handed the header and places it where it
// wants it (a content that does not keep it has it above). The header is one widget for the
// page's life, so an arrow keeps the keyboard focus from month to month.
// Until the user steps to another month, the month shown is today's in India: a page kept
// open past a month's end moves on when it shows again or is refreshed, and a month loaded on
// an earlier day loads again when the page shows.
//   auto *months = new MonthPager(
//       [api](QDate month) { return fetchMonth(api, month); },
//       [this](QDate month, const JsonValue &reply, MonthNav *nav) { return build(month, reply, nav); },
//       1200);
//   page->setRefresh([months] { return months->refresh(); });
class MonthPager : public QWidget {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<JsonValue>(QDate month)>;
    using Builder = std::function<QWidget *(QDate month, const JsonValue &data, MonthNav *nav)>;

    // `maxWidth`: the content's column, which the header lines up with while it stands above.
    MonthPager(Load load, Builder builder, int maxWidth, QWidget *parent = nullptr);

    // The first day of the month shown.
    QDate month() const { return m_month; }
    MonthNav *nav() const { return m_nav; }
    // The loader of the month shown; another month gets a new one.
    Loader *loader() const;
    // Whether the month shown is today's and moves on with it.
    bool followsToday() const { return m_followsToday; }

    // Shows (and loads) the month that `month` falls in.
    void showMonth(QDate month);
    // The page's refresh: today's month when the page follows it and it moved on, else the
    // month shown loaded again.
    QCoro::Task<> refresh();

    // The first day of today's month in India.
    static QDate currentMonth();

signals:
    void monthChanged(QDate month);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeNav();
    QWidget *focusedArrow() const;
    // Today's month when the page follows it and it moved on; true when it did.
    bool catchUp();

    Load m_load;
    Builder m_builder;
    QDate m_month;
    bool m_followsToday = true;
    MonthNav *m_nav;
    QWidget *m_slot;
    QVBoxLayout *m_slotLayout;
    QVBoxLayout *m_column;
    QPointer<Loader> m_loader;
    QPointer<QWidget> m_refocus;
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
