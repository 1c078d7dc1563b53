#pragma once
#include "widgets/adaptive_shell.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class AppContext;
class QVBoxLayout;

// The whole screen of a signed-in user who is not an administrator: the employee's pages in
// an AdaptiveShell. Report writers get another page set, so a change of the report-writer
// flag starts the shell afresh (every page built again, "today" current again); any other
// change of the session keeps it.
class EmployeeShell : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeShell(AppContext &ctx, QWidget *parent = nullptr);

    AdaptiveShell *shell() const { return m_shell; }

    // The pages in sidebar order and the bottom bar's ids, for the given flag.
    static QList<ShellItem> itemsFor(AppContext &ctx, bool reportWriter);
    static QStringList mobileIdsFor(bool reportWriter);
    // The screens the employees' notifications lead to.
    static void registerNotificationScreens(AppContext &ctx);

private:
    void onSessionChanged();
    void rebuild();

    AppContext &m_ctx;
    QVBoxLayout *m_layout;
    bool m_reportWriter = false;
    AdaptiveShell *m_shell = nullptr;
};
