#include "screens/employee/more_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

MoreScreen::MoreScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
{
    (void)ctx;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(unavailablePage(Icons::moreHoriz, QStringLiteral("More")));
}
