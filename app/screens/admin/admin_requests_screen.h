#pragma once
#include <QWidget>

class AppContext;

// Leave and correction requests decided, and account deletions carried out.
class AdminRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminRequestsScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
