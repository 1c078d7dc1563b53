#include "screens/admin/admin_requests_screen.h"

#include "widgets/page_header.h"

#include <QVBoxLayout>

AdminRequestsScreen::AdminRequestsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(QStringLiteral("Requests"), this));
}
