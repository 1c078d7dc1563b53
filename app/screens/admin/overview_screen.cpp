#include "screens/admin/overview_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

OverviewScreen::OverviewScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::home, QStringLiteral("Overview")));
}
