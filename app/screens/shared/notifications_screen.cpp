#include "screens/shared/notifications_screen.h"

#include "widgets/bell_button.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/unavailable_page.h"

NotificationsScreen::NotificationsScreen(AppContext &, QWidget *parent) : Page(QStringLiteral("Notifications"), parent)
{
    header()->addBackButton();
    setBody(new EmptyState(Icons::notifications, QStringLiteral("Notifications"), QString::fromLatin1(kUnavailableMessage)));
}

QWidget *NotificationsScreen::make(AppContext &ctx) { return new NotificationsScreen(ctx); }
