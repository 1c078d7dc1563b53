#pragma once
#include <QWidget>

class AppContext;

// Who is in today, refreshed every 30 s; administrators check people in and out here.
class LiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit LiveScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
