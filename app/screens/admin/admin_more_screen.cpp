/*
 * Builds the administrators' menu from a fixed table of sections and rows. The id in a table row
 * leads to its icon, label and page through AdminShell, and also gives the widget its object name,
 * by which it is found again later. The notifications row is looked up that way to show the inbox
 * count.
 */
#include "screens/admin/admin_more_screen.h"

#include "core/app_context.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/admin/admin_shell.h"
#include "screens/shared/settings_rows.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"

#include <QVBoxLayout>

namespace {

constexpr int kGroupGap = 18;

struct Row {
    const char *id;       // the shell's entry: its page, label and icon
    const char *subtitle; // null: none
};
struct MenuSection {
    const char *title;
    QList<Row> rows;
};

// The order here is the order on the page. Each id has to be one that AdminShell knows, since the
// row takes its icon, label and page from there.
const QList<MenuSection> kMenuSections = {
    {"Today",
     {{"daily", "The day's content and reports"}, {"extra", "Work away from the office or after hours"}}},
    {"Attendance",
     {{"register", "Everyone by every day, like the Excel sheet"},
      {"activity", "Active and idle time from the Windows app"},
      {"attendance", "Fix times, mark present, half day or absent"},
      {"requests", "Leave and corrections"},
      {"calendar", "Holidays and events"}}},
    {"Work", {{"analytics", nullptr}, {"ranks", "Scores and ranks"}}},
    {"Team",
     {{"org", "The lists people are placed in"}, {"announcements", "Send now or schedule"}, {"notifications", nullptr}}},
    {"Settings", {{"settings", "Hours, alerts and scoring"}}},
};

// Used both to name a row and to find it; the two have to agree or row() returns null.
QString rowName(const QString &id) { return QStringLiteral("qv_admin_more_") + id; }

} // namespace

AdminMoreScreen::AdminMoreScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_admin_more"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new Page(QStringLiteral("More"), this);
    m_page->setObjectName(QStringLiteral("qv_admin_more_page"));

    auto *list = new PageList(nullptr, 760, 28);
    list->setObjectName(QStringLiteral("qv_admin_more_list"));
    list->addWidget(new ProfileHeader(ctx));

    AppContext *c = &ctx;
    for (const MenuSection &group : kMenuSections) {
        QList<QWidget *> rows;
        for (const Row &entry : group.rows) {
            const QString id = QString::fromLatin1(entry.id);
            auto *row = new MenuRow(AdminShell::iconFor(id), AdminShell::labelFor(id));
            row->setObjectName(rowName(id));
            if (entry.subtitle)
                row->setSubtitle(QString::fromUtf8(entry.subtitle));
            row->setTap([this, c, id] {
                openPageDetached(this, AdminShell::pageFor(*c, id), QStringLiteral("More: "));
            });
            rows << row;
        }
        // The theme and push rows are tied to the section by its title, so renaming "Settings" in
        // the table alone would drop both.
        if (qstrcmp(group.title, "Settings") == 0)
            rows << new ThemeRow(ctx) << new PushRow(ctx);
        list->addSpacing(kGroupGap);
        auto *menu = new MenuGroup(QString::fromLatin1(group.title), rows);
        menu->setObjectName(QStringLiteral("qv_admin_more_group"));
        list->addWidget(menu);
    }
    list->addSpacing(kGroupGap);
    list->addWidget(new AccountRows(ctx));

    m_page->setBody(list);
    column->addWidget(m_page);

    // findChild searches the descendants of this screen, so the lookup has to come after the list
    // was put into the page.
    if (MenuRow *notifications = row(QStringLiteral("notifications"))) {
        notifications->setBadge(ctx.inbox->count());
        // The row is the context object, so the updates end when it is destroyed.
        connect(ctx.inbox.get(), &Inbox::changed, notifications,
                [this, notifications] { notifications->setBadge(m_ctx.inbox->count()); });
    }
}

MenuRow *AdminMoreScreen::row(const QString &id) const { return findChild<MenuRow *>(rowName(id)); }
