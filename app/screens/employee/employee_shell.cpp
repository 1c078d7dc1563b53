#include "screens/employee/employee_shell.h"

#include "core/app_context.h"
#include "widgets/icons.h"
#include "core/session.h"
#include "screens/employee/calendar_screen.h"
#include "screens/employee/more_screen.h"
#include "screens/employee/requests_screen.h"
#include "screens/employee/today_screen.h"
#include "screens/employee/work_screen.h"
#include "screens/shared/notification_links.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/ranks_screen.h"
#include "screens/shared/targets_screen.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

namespace {

// The pages' icons, by meaning.
constexpr char32_t kTodayIcon = 0xE430;    // a sun: the day
constexpr char32_t kWorkIcon = Icons::work; // a briefcase
constexpr char32_t kReportsIcon = Icons::description;
constexpr char32_t kTargetsIcon = 0xE8E1;  // a target
constexpr char32_t kCalendarIcon = Icons::calendarMonth;
constexpr char32_t kRanksIcon = Icons::leaderboard;
constexpr char32_t kRequestsIcon = Icons::assignment; // a clipboard with a form
constexpr char32_t kNotificationsIcon = Icons::notifications;
constexpr char32_t kMoreIcon = Icons::moreHoriz;

ShellItem page(QString id, char32_t icon, QString label, std::function<QWidget *()> builder = {})
{
    ShellItem item;
    item.id = std::move(id);
    item.icon = icon;
    item.label = std::move(label);
    item.builder = builder ? std::move(builder) : [icon, label = item.label] { return unavailablePage(icon, label); };
    return item;
}

} // namespace

EmployeeShell::EmployeeShell(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_reportWriter = m_ctx.session->isReportWriter();
    registerNotificationScreens(ctx);
    rebuild();
    connect(m_ctx.session.get(), &Session::changed, this, &EmployeeShell::onSessionChanged);
}

void EmployeeShell::registerNotificationScreens(AppContext &ctx)
{
    // A decision on a request opens the requests on its tab, where the decided row shows.
    NotificationLinks links(ctx);
    for (const QString &kind : NotificationLinks::employeeKinds())
        links.registerKind(kind, [](AppContext &c, const NotificationLink &link) -> QWidget * {
            return RequestsScreen::onTab(c, NotificationLinks::requestTab(link.type));
        });
}

QList<ShellItem> EmployeeShell::itemsFor(AppContext &ctx, bool reportWriter)
{
    QList<ShellItem> items;
    items << page(QStringLiteral("today"), kTodayIcon, QStringLiteral("Today"), [&ctx] { return new TodayScreen(ctx); });
    const auto work = [&ctx] { return new WorkScreen(ctx); };
    items << (reportWriter ? page(QStringLiteral("work"), kReportsIcon, QStringLiteral("Reports"), work)
                           : page(QStringLiteral("work"), kWorkIcon, QStringLiteral("Work"), work));
    items << page(QStringLiteral("targets"), kTargetsIcon, QStringLiteral("Targets"), [&ctx] { return new TargetsScreen(ctx); });
    items << page(QStringLiteral("calendar"), kCalendarIcon, QStringLiteral("Calendar"), [&ctx] { return new CalendarScreen(ctx); });
    if (!reportWriter)
        items << page(QStringLiteral("ranks"), kRanksIcon, QStringLiteral("Ranks"), [&ctx] { return new RanksScreen(ctx); });

    ShellItem requests = page(QStringLiteral("requests"), kRequestsIcon, QStringLiteral("Requests"),
                              [&ctx] { return new RequestsScreen(ctx); });
    requests.section = QStringLiteral("Requests");
    items << requests;

    ShellItem notifications = page(QStringLiteral("notifications"), kNotificationsIcon, QStringLiteral("Notifications"),
                                   [&ctx] { return new NotificationsScreen(ctx); });
    notifications.badge = true;
    items << notifications;

    ShellItem more = page(QStringLiteral("more"), kMoreIcon, QStringLiteral("More"), [&ctx] { return new MoreScreen(ctx); });
    more.section = QStringLiteral("Account");
    more.badge = true;
    items << more;
    return items;
}

QStringList EmployeeShell::mobileIdsFor(bool reportWriter)
{
    return reportWriter ? QStringList{QStringLiteral("today"), QStringLiteral("work"), QStringLiteral("targets"),
                                      QStringLiteral("calendar"), QStringLiteral("more")}
                        : QStringList{QStringLiteral("today"), QStringLiteral("work"), QStringLiteral("targets"),
                                      QStringLiteral("ranks"), QStringLiteral("more")};
}

void EmployeeShell::onSessionChanged()
{
    const bool reportWriter = m_ctx.session->isReportWriter();
    if (reportWriter == m_reportWriter)
        return;
    m_reportWriter = reportWriter;
    rebuild();
}

void EmployeeShell::rebuild()
{
    if (m_shell) {
        // Later, not now: the change may be announced from inside one of its pages.
        m_layout->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
    }
    m_shell = new AdaptiveShell(m_ctx, itemsFor(m_ctx, m_reportWriter), mobileIdsFor(m_reportWriter), m_ctx.isDesktop(), this);
    m_layout->addWidget(m_shell);
    if (isVisible())
        m_shell->show();
}
