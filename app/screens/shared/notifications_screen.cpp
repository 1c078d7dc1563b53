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

namespace {
// The kit's bell opens this list, but the kit cannot name a screen: the list's factory is
// handed over when this layer is loaded, before any bell exists.
[[maybe_unused]] const bool g_bellPageInstalled =
    (BellButton::setPageFactory([](AppContext &ctx) -> QWidget * { return new NotificationsScreen(ctx); }), true);
} // namespace
