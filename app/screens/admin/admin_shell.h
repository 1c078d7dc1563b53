#pragma once
#include "widgets/adaptive_shell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppContext;

// What a signed-in administrator sees: the eighteen admin pages in an AdaptiveShell, the
// last of them the administrators' menu. The gate replaces the whole shell when the role
// changes, so it keeps no state of its own.
class AdminShell : public QWidget {
    Q_OBJECT
public:
    explicit AdminShell(AppContext &ctx, QWidget *parent = nullptr);

    AdaptiveShell *shell() const { return m_shell; }

    // One entry of the sidebar, as data.
    struct Entry {
        const char *id;
        const char *label;
        const char *section; // null: continues the section above
        char32_t icon;
        bool badge;
    };
    static QList<Entry> entries();
    // The pages in sidebar order, and the bottom bar's ids.
    static QList<ShellItem> items(AppContext &ctx);
    static QStringList adminBottomIds();

    // The entry's icon and label (the menu shows its rows with them); 0 and "" for an unknown id.
    static char32_t iconFor(const QString &id);
    static QString labelFor(const QString &id);
    // A new page for entry `id` as the shell and the menu open it ("more" excluded): its
    // screen, or the "not available" page while the screen does not exist yet.
    static QWidget *pageFor(AppContext &ctx, const QString &id);

    // The ranking's profile action: the employee's detail page, pushed on the navigator that
    // holds `from` (the page showing the ranking), so the shell keeps marking that page.
    static void openProfile(AppContext &ctx, QWidget *from, qint64 userId);
    // The administrators' notification kinds and the screens they open (kept on the context).
    static void registerNotificationScreens(AppContext &ctx);

private:
    AdaptiveShell *m_shell;
};
