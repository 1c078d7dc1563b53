#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class AppContext;
class BusyButton;
class Navigator;
class QAbstractButton;
class QPushButton;
class QStackedWidget;
class Session;
class ShellBottomBar;
class ShellSidebar;

// One page of a role shell.
struct ShellItem {
    QString id;                        // unique within one shell
    char32_t icon = 0;                 // icon-font code point
    QString label;                     // sidebar, bottom bar, collapsed sidebar tooltip
    std::function<QWidget *()> builder; // makes the page, once, when it is first shown
    std::optional<QString> section;    // a heading in the sidebar above this entry
    bool badge = false;                // shows the unread count
};

// The frame in which the role shells show their pages. From a window width of 720 a dark
// sidebar stands beside the current page (248 wide with labels from 1080, else 76 with icons
// only); below 720 the page stands above a bottom bar that holds the `mobileIds` pages.
//
// Every page shown once stays alive in one QStackedWidget for the life of the shell (hidden
// pages keep their timers and state), ordered as `items`. The stack is the same widget in
// every layout, so crossing 720 or 1080 never rebuilds a page. With `nestedNavigators` each
// page is the first page of a Navigator of its own, so what it pushes opens beside the
// sidebar, and choosing the page that is already shown pops it back to its first page.
//
// The caller gives at least one item, unique ids and a non-empty `mobileIds` naming items;
// none of it is checked. A new set of items means a new shell.
class AdaptiveShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 720;
    static constexpr int kExtendedWidth = 1080;
    static constexpr int kSidebarWidth = 248;
    static constexpr int kRailWidth = 76;

    AdaptiveShell(AppContext &ctx, QList<ShellItem> items, QStringList mobileIds, bool nestedNavigators,
                  QWidget *parent = nullptr);
    ~AdaptiveShell() override;

    // The page shown (the first item's until the first layout decides otherwise).
    QString currentId() const;
    // Every page shown at least once, in the order of their first showing.
    QStringList visitedIds() const { return m_visited; }
    // The one way to change page (sidebar tiles and the bottom bar use it).
    void select(const QString &id);

    // The kept page for `id` (the navigator holding it, with nested navigators); null until
    // it is first shown.
    QWidget *page(const QString &id) const;
    Navigator *navigator(const QString &id) const;
    QStackedWidget *stack() const { return m_stack; }

    bool isWide() const { return m_wide; }
    bool isExtended() const { return m_extended; }
    QWidget *sidebar() const;
    QWidget *bottomBar() const;
    // The sidebar's tile and the bottom bar's destination for `id` (null when it has none).
    QAbstractButton *sidebarTile(const QString &id) const;
    QAbstractButton *barDestination(const QString &id) const;
    // The count each one shows now (0: no badge).
    int sidebarBadge(const QString &id) const;
    int barBadge(const QString &id) const;
    // The user card's texts.
    QString userName() const;
    QString roleLine() const;
    // Busy, with its spinner, while a sign-out it started runs.
    BusyButton *signOutButton() const;
    // False while that sign-out runs: the pages, the tiles and the bottom bar are disabled.
    bool isTakingActions() const { return m_takingActions; }

    // "Administrator", the record's designation as text, or "Employee" without one.
    static QString roleLineFor(const Session &session);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    const ShellItem &item(const QString &id) const;
    QWidget *makePage(const ShellItem &item);
    void refreshUser();
    void refreshBadges();
    QCoro::Task<bool> askToSignOut();
    QCoro::Task<> signOut();
    void setTakingActions(bool taking);

    AppContext &m_ctx;
    const QList<ShellItem> m_items;
    const QStringList m_mobileIds;
    const bool m_nested;

    mutable std::optional<QString> m_current;
    QStringList m_visited;
    QHash<QString, QPointer<QWidget>> m_pages;
    QHash<QString, QPointer<Navigator>> m_navigators;

    bool m_built = false;
    bool m_takingActions = true;
    bool m_wide = false;
    bool m_extended = false;
    ShellSidebar *m_sidebar;
    ShellBottomBar *m_bottomBar;
    QStackedWidget *m_stack;
};
