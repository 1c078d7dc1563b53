#pragma once
#include <QWidget>

class AppContext;

// One employee's profile, days and performance, opened with the employee's user id.
class EmployeeDetailScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeDetailScreen(AppContext &ctx, qint64 userId, QWidget *parent = nullptr);

    qint64 userId() const { return m_userId; }

private:
    AppContext &m_ctx;
    qint64 m_userId;
};
