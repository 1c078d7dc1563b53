#pragma once
#include "core/json_value.h"
#include "widgets/loader.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AppContext;
class MonthNav;
class MonthPager;
class Page;
class QPushButton;
class QVBoxLayout;

// The employee's month: attendance dots, the company calendar, the month's totals, from one
// GET /work/month per month shown. A tapped day opens its record or its calendar entries and,
// up to today, leads on to a correction request. Only reads.
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarScreen(AppContext &ctx, QWidget *parent = nullptr);

    // The first day of the month shown.
    QDate month() const;
    // The loader of the month shown; another month gets a new one.
    Loader *loader() const;
    MonthPager *months() const { return m_months; }
    Page *page() const { return m_page; }
    QPushButton *requestsButton() const { return m_requests; }

    // The colour of a day's dot: its attendance's, else its calendar entries'; invalid for none.
    static QColor dotColor(const JsonValue &day);

private:
    QWidget *buildMonth(QDate first, const JsonValue &reply, MonthNav *nav);
    void openDay(const JsonValue &day);
    void openRequests(const QString &date);
    QWidget *correctionButton(const QString &date, QWidget *parent);

    AppContext &m_ctx;
    Page *m_page = nullptr;
    QPushButton *m_requests = nullptr;
    MonthPager *m_months = nullptr;
};
