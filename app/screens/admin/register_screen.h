#pragma once
#include "core/json_value.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppContext;
class FilterBar;
class FilterRowBase;
class Loader;
class MonthNav;
class Page;
class QScrollBar;
class QVBoxLayout;

// The month's register as one painted widget: a fixed name column at the left and, scrolling
// sideways as one block, a code square per day and the month's totals. Rows are painted only
// where they are exposed, so a company of hundreds opens its month at once; the list around
// it scrolls up and down. Every person is given one column per entry of `days`: cells past
// them are dropped and missing ones stay blank (nothing to tap).
class RegisterGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 128;
    static constexpr int kRowHeight = 40;
    static constexpr int kDayWidth = 34;
    static constexpr int kCountWidth = 40;
    static constexpr int kHoursWidth = 52;
    static constexpr int kSquare = 28;
    static constexpr int kTotals = 7;

    using OnTap = std::function<void(int person, int day)>;

    struct Look {
        QColor square; // invalid: none
        QColor letter;
    };

    // The reply read into rows. A month of a large company holds tens of thousands of cells,
    // so the screen reads it on a worker: the reading touches no widget and no theme.
    struct Month;
    static std::shared_ptr<const Month> read(const JsonValue &reply);

    RegisterGrid(const JsonValue &reply, OnTap onTap, QWidget *parent = nullptr);
    RegisterGrid(std::shared_ptr<const Month> month, OnTap onTap, QWidget *parent = nullptr);
    // New values in place (after a corrected day), keeping the sideways scroll.
    void setReply(const JsonValue &reply);
    void setMonth(std::shared_ptr<const Month> month);

    int personCount() const;
    int dayCount() const;
    qint64 userId(int person) const;
    QString name(int person) const;
    // The cell's `date` and `code`; empty when the person has no cell for that day.
    QString date(int person, int day) const;
    QString code(int person, int day) const;
    bool isLate(int person, int day) const;
    QString tooltip(int person, int day) const;
    // "P", "H", "A", "L", "Late", "Hours", "Extra" of the person's row.
    QString total(int person, int column) const;
    // Where the cell's place is now, in the grid's coordinates (the sideways scroll applied).
    QRect cellRect(int person, int day) const;
    QScrollBar *scrollBar() const { return m_bar; }

    // The square and letter colours of a code in the applied theme.
    static Look look(const QString &code);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Tens of thousands of cells: the texts stay as the reply has them (short enough to need
    // no allocation), the code a shared copy.
    struct Cell {
        std::string date;
        QString code;
        std::string status;
        std::string in, out;
        qint64 worked = 0, extra = 0;
        bool hasStatus = false;
        bool late = false;
    };
    struct Person {
        qint64 id = 0;
        QString name;
        std::vector<Cell> cells;
        QString totals[kTotals];
    };
    struct Day {
        QString weekday; // its first character
        QString number;
    };

    // The texts of the codes and status letters read so far, shared by every cell.
    struct CodeTexts;
    static void readCell(const JsonValue &c, Cell &cell, CodeTexts &codes);
    int scrollingWidth() const;
    bool needsBar(int width) const;
    void placeBar();
    // The person and day under a point; -1 for none.
    std::pair<int, int> hit(const QPoint &pos) const;
    const Cell *cell(int person, int day) const;

    OnTap m_onTap;
    std::shared_ptr<const Month> m_month;
    QScrollBar *m_bar;
    std::pair<int, int> m_pressed{-1, -1};
};

// The monthly register: everyone's (or one department's) month as day codes with totals. A
// tap on a day up to today looks it up and opens it in the day form; a saved day reloads the
// month.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    using DayEditor = std::function<QCoro::Task<bool>(QWidget *, AppContext &, JsonValue)>;

    explicit RegisterScreen(AppContext &ctx, QWidget *parent = nullptr);

    QDate month() const { return m_month; }
    std::optional<QString> department() const { return m_department; }
    QStringList departments() const { return m_departments; }
    Page *page() const { return m_page; }
    MonthNav *monthNav() const { return m_nav; }
    FilterBar *filters() const { return m_filters; }
    // The loader of the month and department shown; another pair gets a new one.
    Loader *loader() const { return m_loader; }
    // The grid shown, or null.
    RegisterGrid *grid() const;

    // The day form; editDay unless a suite puts its own.
    void setDayEditor(DayEditor editor) { m_editDay = std::move(editor); }

    // One month back (-1) or on (+1); never past the current month.
    void shift(int step);
    // Empty for everyone.
    void chooseDepartment(const QString &name);
    // Looks the cell's day up and opens it; completes once the form is done.
    QCoro::Task<> openDay(int person, int day);

    // The first day of the current month in India time.
    static QDate currentMonth();

    // The month's rows read on a worker by the load, for the builder to take.
    struct ReadAhead;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadDepartments();
    void showMonthNav();
    void showContent();
    QWidget *buildContent(const JsonValue &reply, Loader *loader, const std::shared_ptr<ReadAhead> &ahead);
    void fillContent(QWidget *body, const JsonValue &reply, const std::shared_ptr<ReadAhead> &ahead);
    // "Next month" is on before the current month, worked out anew as the page is used.
    void refreshNext();

    AppContext &m_ctx;
    QDate m_month;
    std::optional<QString> m_department;
    QStringList m_departments;
    DayEditor m_editDay;
    Page *m_page;
    QVBoxLayout *m_column;
    QVBoxLayout *m_navRow;
    MonthNav *m_nav = nullptr;
    QWidget *m_filterRow;
    FilterBar *m_filters;
    FilterRowBase *m_chips = nullptr;
    QPointer<Loader> m_loader;
    bool m_departmentsAsked = false;
};
