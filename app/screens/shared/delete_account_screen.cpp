#include "screens/shared/delete_account_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

DeleteAccountScreen::DeleteAccountScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
{
    (void)ctx;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(unavailablePage(Icons::moreHoriz, QStringLiteral("Delete my account")));
}
