#pragma once
#include <QWidget>

class AppContext;

// The administrators' first page: who is in, what waits for a decision, the period's figures.
class OverviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit OverviewScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
