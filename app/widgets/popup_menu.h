#pragma once
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

// One entry of a popup menu: the key it reports and its label; danger entries carry the
// theme's danger colour (a tinted icon, as a menu item has no colour of its own).
struct MenuEntry {
    QString key;
    QString label;
    bool danger = false;
};

// Opens a menu of `entries` under `anchor` (a header's menu button) without a nested event
// loop; `onChosen` gets the key of the entry picked, nothing when the menu closes otherwise.
// The menu (object name "qv_popup_menu", each action's data its key) is a child of the
// anchor and deletes itself when it closes.
//   connect(button, &QPushButton::clicked, this, [this, button] {
//       openPopupMenu(button, entries(), [this](const QString &key) { act(key); });
//   });
QMenu *openPopupMenu(QWidget *anchor, const QList<MenuEntry> &entries, std::function<void(const QString &)> onChosen);
