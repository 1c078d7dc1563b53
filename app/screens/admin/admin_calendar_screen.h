#pragma once
#include <QWidget>

class AppContext;

// One month of the company calendar: its holidays, events and working days, added for any
// day and removed.
class AdminCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminCalendarScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
