#pragma once
#include <QWidget>

class AppContext;

// The company's departments and designations: added, renamed (carried to everyone who has
// the entry) and removed while nobody has them.
class OrgScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrgScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
