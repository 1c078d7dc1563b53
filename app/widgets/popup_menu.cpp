/*
 * Fills a QMenu from the entries, shows it without blocking, and passes the picked action's key to
 * the caller's callback.
 */
#include "widgets/popup_menu.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QMenu *openPopupMenu(QWidget *anchor, const QList<MenuEntry> &entries, std::function<void(const QString &)> onChosen)
{
    auto *menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("qv_popup_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry &entry : entries) {
        QAction *action = menu->addAction(entry.label);
        action->setData(entry.key);
        if (entry.danger)
            action->setIcon(Icons::icon(Icons::warning, ThemeX::c().bad, 18));
    }
    // The menu is also the connection's context, so the stored callback goes away with it. An
    // empty callback is allowed.
    QObject::connect(menu, &QMenu::triggered, menu, [onChosen = std::move(onChosen)](QAction *action) {
        if (onChosen)
            onChosen(action->data().toString());
    });
    // Right-aligned under the button, as a header's menu sits at the row's end.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    // The menu has no final width before it is shown, so its size hint places the right edge.
    menu->popup(QPoint(below.x() - menu->sizeHint().width(), below.y()));
    return menu;
}
