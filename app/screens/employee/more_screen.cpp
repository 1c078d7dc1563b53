#include "screens/employee/more_screen.h"

#include "core/app_context.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/employee/calendar_screen.h"
#include "screens/employee/requests_screen.h"
#include "screens/employee/rules_screen.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/settings_rows.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/toggle_switch.h"

#include <QVBoxLayout>

namespace {

constexpr int kMenuGap = 18;

void openDetached(QWidget *context, QWidget *screen)
{
    openPageDetached(context, screen, QStringLiteral("More: "));
}

MenuRow *menuRow(char32_t icon, const QString &title, const QString &subtitle, std::function<void()> onTap)
{
    auto *r = new MenuRow(icon, title);
    if (!subtitle.isEmpty())
        r->setSubtitle(subtitle);
    r->setTap(std::move(onTap));
    return r;
}

} // namespace

MoreScreen::MoreScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new Page(QStringLiteral("More"), this);
    m_page->setObjectName(QStringLiteral("qv_more_page"));

    auto *list = new PageList(nullptr, 760, 28);
    list->setObjectName(QStringLiteral("qv_more_list"));
    list->addWidget(new ProfileHeader(ctx));
    list->addSpacing(kMenuGap);

    AppContext *c = &ctx;
    m_notifications = menuRow(Icons::notifications, QStringLiteral("Notifications"), QString(),
                              [this, c] { openDetached(this, new NotificationsScreen(*c)); });
    m_notifications->setObjectName(QStringLiteral("qv_more_notifications"));
    m_notifications->setBadge(ctx.inbox->count());
    connect(ctx.inbox.get(), &Inbox::changed, m_notifications, [this] { m_notifications->setBadge(m_ctx.inbox->count()); });

    MenuRow *calendar = menuRow(Icons::calendarMonth, QStringLiteral("Calendar"), QStringLiteral("Your month, holidays and events"),
                                [this, c] { openDetached(this, new CalendarScreen(*c)); });
    calendar->setObjectName(QStringLiteral("qv_more_calendar"));
    MenuRow *requests = menuRow(Icons::assignment, QStringLiteral("Requests"), QStringLiteral("Leave and time corrections"),
                                [this, c] { openDetached(this, new RequestsScreen(*c, QString(), false)); });
    requests->setObjectName(QStringLiteral("qv_more_requests"));
    m_rules = menuRow(Icons::helpOutline,
                      ctx.session->isReportWriter() ? QStringLiteral("How hours work") : QStringLiteral("How hours and scores work"),
                      QString(), [this, c] { openDetached(this, new RulesScreen(*c)); });
    m_rules->setObjectName(QStringLiteral("qv_more_rules"));
    MenuRow *location = menuRow(Icons::locationOn, QStringLiteral("How location is used"),
                                QStringLiteral("Only to know if you are at the office"),
                                [this] { startDetached(showLocationPrivacy(this), QStringLiteral("More: ")); });
    location->setObjectName(QStringLiteral("qv_more_location"));

    auto *work = new MenuGroup(QStringLiteral("Work"), {m_notifications, calendar, requests, m_rules, location});
    work->setObjectName(QStringLiteral("qv_more_work"));
    list->addWidget(work);
    if (ctx.isDesktop()) {
        list->addSpacing(kMenuGap);
        auto *computer = new MenuGroup(QStringLiteral("This computer"), {new StartWithWindowsRow(ctx)});
        computer->setObjectName(QStringLiteral("qv_more_computer"));
        list->addWidget(computer);
    }
    list->addSpacing(kMenuGap);
    auto *settings = new MenuGroup(QStringLiteral("Settings"), {new ThemeRow(ctx), new PushRow(ctx)});
    settings->setObjectName(QStringLiteral("qv_more_settings"));
    list->addWidget(settings);
    list->addSpacing(kMenuGap);
    list->addWidget(new AccountRows(ctx));

    m_page->setBody(list);
    column->addWidget(m_page);
}

// ---- start with the system --------------------------------------------------------------

StartWithWindowsRow::StartWithWindowsRow(AppContext &ctx, QWidget *parent)
#ifdef Q_OS_WIN
    : MenuRow(Icons::computer, QStringLiteral("Start with Windows"), parent),
#else
    : MenuRow(Icons::computer, QStringLiteral("Start when I sign in"), parent),
#endif
      m_ctx(ctx), m_switch(new ToggleSwitch)
{
    setObjectName(QStringLiteral("qv_more_autostart"));
    setSubtitle(QStringLiteral("Opens in the tray when you sign in, so activity is counted from check-in"));
    m_switch->setObjectName(QStringLiteral("qv_more_autostart_switch"));
    m_switch->setEnabled(false);
    setTrailing(m_switch);
    connect(m_switch, &ToggleSwitch::requested, this,
            [this](bool on) { startDetached(set(on), QStringLiteral("Start with the system: ")); });
    startDetached(query(), QStringLiteral("Start with the system: "));
}

void StartWithWindowsRow::show(std::optional<bool> on)
{
    m_on = on;
    m_switch->setOn(on.value_or(false));
    m_switch->setEnabled(on.has_value());
}

QCoro::Task<> StartWithWindowsRow::query()
{
    const auto self = watch(this);
    auto ask = m_ctx.desktop()->startsWithWindows();
    const bool on = co_await std::move(ask);
    if (!alive(self))
        co_return;
    m_held = on;
    show(on);
}

QCoro::Task<> StartWithWindowsRow::set(bool on)
{
    const auto self = watch(this);
    // The switch moves before the system has answered.
    show(on);
    ++m_changing;
    std::optional<QString> refusal;
    try {
        auto change = m_ctx.desktop()->setStartWithWindows(on);
        co_await std::move(change);
    } catch (...) {
        refusal = currentExceptionText();
    }
    if (!alive(self))
        co_return;
    --m_changing;
    // A refused change leaves the entry as it was.
    if (!refusal)
        m_held = on;
    // A later flip is still on its way: it decides what the switch shows, and its own refusal
    // is the one worth telling.
    if (m_changing > 0)
        co_return;
    show(m_held);
    if (refusal)
        showMessage(this, *refusal, true);
}
