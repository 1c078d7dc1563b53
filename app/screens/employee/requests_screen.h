#pragma once
#include <QString>
#include <QWidget>

class AppContext;

// The employee's leave requests and time corrections, with a form for each. `date`
// ("yyyy-MM-dd") opens the corrections tab and the correction form for that day; otherwise
// `leave` opens the leave form at once.
class RequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RequestsScreen(AppContext &ctx, const QString &date = QString(), bool leave = false,
                            QWidget *parent = nullptr);
};
