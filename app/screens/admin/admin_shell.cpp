/*
 * Builds the administrators' shell from one constant table of entries, whose order is the order of
 * the sidebar. The table becomes a list of shell items, each holding a builder that makes its page
 * when called, so making the list creates no screens. One id-to-screen function serves those
 * builders and any other caller; the icon and label lookups read the same table. Notification
 * kinds are tied to screens separately, and they are registered before the shell is made.
 */
#include "screens/admin/admin_shell.h"

#include "core/app_context.h"
#include "core/tasks.h"
#include "screens/admin/admin_calendar_screen.h"
#include "screens/admin/admin_more_screen.h"
#include "screens/admin/admin_requests_screen.h"
#include "screens/admin/announcements_screen.h"
#include "screens/admin/admin_settings_screen.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/daily_review_screen.h"
#include "screens/admin/analytics_screen.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/extra_work_screen.h"
#include "screens/admin/live_screen.h"
#include "screens/admin/org_screen.h"
#include "screens/admin/overview_screen.h"
#include "screens/admin/register_screen.h"
#include "screens/admin/team_screen.h"
#include "screens/shared/activity_views.h"
#include "screens/shared/notification_links.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/ranks_screen.h"
#include "screens/shared/targets_screen.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/unavailable_page.h"

#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

// Material Icons by meaning; every entry has its own.
const QList<AdminShell::Entry> kEntries = {
    {"overview", "Overview", "Overview", 0xE871, false},                  // dashboard
    {"live", "Live today", nullptr, 0xE51E, false},                       // sensors
    {"daily", "Daily review", nullptr, 0xE560, false},                    // rate_review
    {"extra", "Extra time / WFH", nullptr, Icons::moreTime, false},
    {"activity", "Desktop activity", nullptr, 0xE30C, false},             // desktop_windows
    {"register", "Monthly register", "Attendance", 0xE265, false},        // table_chart
    {"attendance", "Attendance log", nullptr, 0xF0C5, false},             // fact_check
    {"requests", "Requests", nullptr, 0xE85D, false},                     // assignment
    {"calendar", "Work calendar", nullptr, Icons::calendarMonth, false},
    {"targets", "Targets", "Work", Icons::trackChanges, false},
    {"analytics", "Content analytics", nullptr, 0xEF3E, false},           // analytics
    {"ranks", "Performance", nullptr, Icons::leaderboard, false},
    {"team", "Employees", "Team", Icons::group, false},
    {"org", "Departments & roles", nullptr, 0xE97A, false},               // account_tree
    {"announcements", "Announcements", nullptr, 0xEF49, false},           // campaign
    {"notifications", "Notifications", "Company", Icons::notifications, true},
    {"settings", "Company rules", nullptr, 0xE429, false},                // tune
    {"more", "More", nullptr, Icons::moreHoriz, true},
};

// Linear search by exact, case-sensitive id. The pointer leads into kEntries, which is const, so
// it stays good after the call.
const AdminShell::Entry *entryFor(const QString &id)
{
    for (const AdminShell::Entry &entry : kEntries)
        if (id == QLatin1String(entry.id))
            return &entry;
    // Null for an id that is not in the table; iconFor and labelFor turn it into 0 and an empty
    // string.
    return nullptr;
}

// The ranking with its profile action; the action needs the screen it sits in, which does
// not exist yet when the action is made.
QWidget *makeRanks(AppContext &ctx)
{
    // A shared box that the action can capture while still empty and that is filled once the
    // screen exists. The QPointer inside clears itself when the screen is destroyed, so an action
    // run after that passes null to openProfile, which then does nothing.
    auto where = std::make_shared<QPointer<QWidget>>();
    AppContext *c = &ctx;
    auto *ranks = new RanksScreen(ctx, [c, where](qint64 userId) { AdminShell::openProfile(*c, *where, userId); });
    *where = ranks;
    return ranks;
}

} // namespace

// Every item builder keeps a pointer to `ctx`, so the context has to outlive the shell. Whether it
// is a desktop is asked once, here, and handed to the AdaptiveShell.
AdminShell::AdminShell(AppContext &ctx, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    registerNotificationScreens(ctx);
    m_shell = new AdaptiveShell(ctx, items(ctx), adminBottomIds(), ctx.isDesktop(), this);
    layout->addWidget(m_shell);
}

// None of the openers captures anything: each gets the context as an argument when it runs, so an
// opener stays usable after the shell that registered it is gone.
void AdminShell::registerNotificationScreens(AppContext &ctx)
{
    NotificationLinks links(ctx);
    links.registerKind(QStringLiteral("daily_review"), [](AppContext &c, const NotificationLink &link) -> QWidget * {
        // The date is optional on a link. Without one the screen gets nullopt, otherwise the day
        // as year-month-day text.
        std::optional<QString> date;
        if (link.date)
            date = link.date->toString(QStringLiteral("yyyy-MM-dd"));
        return new DailyReviewScreen(c, date);
    });
    // Today's attendance events are on the live board (another day's go to that day's review).
    for (const char *kind : {"checkin", "late", "not_checked_in", "absence_reason"})
        links.registerKind(QString::fromLatin1(kind),
                           [](AppContext &c, const NotificationLink &) -> QWidget * { return new LiveScreen(c); });
    // On the tab the request is about.
    for (const char *kind : {"leave_request", "correction_request"})
        links.registerKind(QString::fromLatin1(kind), [](AppContext &c, const NotificationLink &link) -> QWidget * {
            // The tab is chosen before the screen is handed back, so it opens on the right one.
            // The two names differ by a letter: requestTab answers "leave", while the screen's tab
            // is "leaves"; any other answer selects "corrections".
            auto *requests = new AdminRequestsScreen(c);
            requests->selectTab(NotificationLinks::requestTab(link.type) == QLatin1String("leave") ? QStringLiteral("leaves")
                                                                                               : QStringLiteral("corrections"));
            return requests;
        });
    for (const char *kind : {"extra_start", "extra_stop"})
        links.registerKind(QString::fromLatin1(kind), [](AppContext &c, const NotificationLink &link) -> QWidget * {
            std::optional<QString> date;
            if (link.date)
                date = link.date->toString(QStringLiteral("yyyy-MM-dd"));
            return new ExtraWorkScreen(c, date);
        });
}

QList<AdminShell::Entry> AdminShell::entries() { return kEntries; }

// Turns the table into shell items, one for each entry and in the same order.
QList<ShellItem> AdminShell::items(AppContext &ctx)
{
    QList<ShellItem> out;
    AppContext *c = &ctx;
    for (const Entry &entry : kEntries) {
        ShellItem item;
        item.id = QString::fromLatin1(entry.id);
        item.icon = entry.icon;
        item.label = QString::fromUtf8(entry.label);
        // An entry with a null section leaves item.section at its default. "Live today" to
        // "Desktop activity" thus continue under "Overview", until "Monthly register" starts
        // "Attendance".
        if (entry.section)
            item.section = QString::fromUtf8(entry.section);
        item.badge = entry.badge;
        // The menu is built here because pageFor has no branch for "more" and would give the "not
        // available" page. The other builders hold their own copy of the id, as `item` is gone by
        // the time they run.
        if (item.id == QLatin1String("more"))
            item.builder = [c] { return new AdminMoreScreen(*c); };
        else
            item.builder = [c, id = item.id] { return pageFor(*c, id); };
        out << item;
    }
    return out;
}

QStringList AdminShell::adminBottomIds()
{
    // These ids have to match ids in kEntries exactly.
    return {QStringLiteral("overview"), QStringLiteral("live"), QStringLiteral("targets"), QStringLiteral("team"),
            QStringLiteral("more")};
}

char32_t AdminShell::iconFor(const QString &id)
{
    const Entry *entry = entryFor(id);
    return entry ? entry->icon : 0;
}

QString AdminShell::labelFor(const QString &id)
{
    const Entry *entry = entryFor(id);
    return entry ? QString::fromUtf8(entry->label) : QString();
}

// Each call makes a new widget without a parent, so the caller has to give it an owner. An entry
// added to kEntries needs a branch here too, or it opens the "not available" page.
QWidget *AdminShell::pageFor(AppContext &ctx, const QString &id)
{
    if (id == QLatin1String("overview"))
        return new OverviewScreen(ctx);
    if (id == QLatin1String("live"))
        return new LiveScreen(ctx);
    if (id == QLatin1String("activity"))
        return new ActivityScreen(ctx);
    if (id == QLatin1String("targets"))
        return new TargetsScreen(ctx);
    if (id == QLatin1String("analytics"))
        return new AnalyticsScreen(ctx);
    if (id == QLatin1String("ranks"))
        return makeRanks(ctx);
    if (id == QLatin1String("team"))
        return new TeamScreen(ctx);
    if (id == QLatin1String("notifications"))
        return new NotificationsScreen(ctx);
    if (id == QLatin1String("daily"))
        return new DailyReviewScreen(ctx);
    if (id == QLatin1String("register"))
        return new RegisterScreen(ctx);
    if (id == QLatin1String("attendance"))
        return new AttendanceLogScreen(ctx);
    if (id == QLatin1String("settings"))
        return new AdminSettingsScreen(ctx);
    if (id == QLatin1String("extra"))
        return new ExtraWorkScreen(ctx);
    if (id == QLatin1String("requests"))
        return new AdminRequestsScreen(ctx);
    if (id == QLatin1String("calendar"))
        return new AdminCalendarScreen(ctx);
    if (id == QLatin1String("org"))
        return new OrgScreen(ctx);
    if (id == QLatin1String("announcements"))
        return new AnnouncementsScreen(ctx);
    // Reached by an id with no branch above. One that is missing from the table as well arrives
    // with icon 0 and an empty label.
    return unavailablePage(iconFor(id), labelFor(id));
}

void AdminShell::openProfile(AppContext &ctx, QWidget *from, qint64 userId)
{
    // `from` may be null, when the ranking is already gone, or sit in no navigator. Both cases
    // return before the detail screen is created, so no widget is left without an owner.
    Navigator *navigator = from ? Navigator::of(from) : nullptr;
    if (!navigator)
        return;
    // Nothing here waits for the pushed page or uses its result: the task is started detached,
    // with "Profile: " as its text.
    startDetached(dropResult(navigator->push(new EmployeeDetailScreen(ctx, userId))), QStringLiteral("Profile: "));
}
