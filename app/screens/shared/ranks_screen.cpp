#include "screens/shared/ranks_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

RanksScreen::RanksScreen(AppContext &ctx, ProfileOpener onOpenProfile, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_onOpenProfile(std::move(onOpenProfile))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::leaderboard, QStringLiteral("Ranks")));
}
