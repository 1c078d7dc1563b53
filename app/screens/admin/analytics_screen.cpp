#include "screens/admin/analytics_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

AnalyticsScreen::AnalyticsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::leaderboard, QStringLiteral("Content analytics")));
}
