#pragma once
#include <QWidget>

class AppContext;

// Content figures of the company for a period.
class AnalyticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
