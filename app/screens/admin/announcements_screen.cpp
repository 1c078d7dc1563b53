#include "screens/admin/announcements_screen.h"

#include "widgets/page_header.h"

#include <QVBoxLayout>

AnnouncementsScreen::AnnouncementsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(QStringLiteral("Announcements"), this));
}
