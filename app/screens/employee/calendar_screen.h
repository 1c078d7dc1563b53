#pragma once
#include <QWidget>

class AppContext;

// The employee's month: attendance dots, the company calendar, the month's totals.
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarScreen(AppContext &ctx, QWidget *parent = nullptr);
};
