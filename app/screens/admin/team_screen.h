#pragma once
#include <QWidget>

class AppContext;

// Everyone on the team, searchable and filtered by department.
class TeamScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
