/*
 * Turns a notification into the widget it should open and the icon it shows. The table of screen
 * factories lives on the AppContext, so every NotificationLinks made on one context works on the
 * same entries, and its constructor fills in the "target" kind when that is absent.
 * notificationScreen has NotificationKinds work out a link, then looks up the link's type in the
 * table; either step can come up empty, and the caller then gets null.
 */
#include "screens/shared/notification_links.h"

#include "core/format.h"
#include "core/json.h"
#include "core/notification_kinds.h"
#include "screens/shared/targets_screen.h"
#include "widgets/icons.h"

#include <QHash>
#include <QWidget>

namespace {

const QString kTarget = QStringLiteral("target");

} // namespace

NotificationLinks::NotificationLinks(AppContext &ctx) : m_ctx(ctx)
{
    // registerKind replaces what a kind had, and notificationScreen makes a NotificationLinks per
    // call. Without this test each of those calls would put TargetsScreen back over a screen
    // registered elsewhere.
    if (!has(kTarget))
        registerKind(kTarget, [](AppContext &c, const NotificationLink &link) -> QWidget * {
            return new TargetsScreen(c, link.targetId);
        });
}

void NotificationLinks::registerKind(const QString &type, Factory factory)
{
    m_ctx.registerNotificationScreen(type, std::move(factory));
}

bool NotificationLinks::has(const QString &type) const
{
    return bool(m_ctx.notificationScreen(type));
}

QWidget *NotificationLinks::open(const QString &type, const NotificationLink &link) const
{
    // A copy: a factory may register kinds of its own while it runs.
    const Factory factory = m_ctx.notificationScreen(type);
    return factory ? factory(m_ctx, link) : nullptr;
}

const QStringList &NotificationLinks::adminKinds() { return NotificationKinds::adminKinds(); }

const QStringList &NotificationLinks::employeeKinds() { return NotificationKinds::employeeKinds(); }

QString NotificationLinks::requestTab(const QString &type) { return NotificationKinds::requestTab(type); }

QWidget *notificationScreen(AppContext &ctx, const JsonValue &data, bool isAdmin)
{
    // Made first: it registers the employees' "target" kind when nobody has.
    const NotificationLinks links(ctx);
    const std::optional<NotificationLink> link = NotificationKinds::linkFor(data, isAdmin, Fmt::nowIst().date());
    return link ? links.open(link->type, *link) : nullptr;
}

JsonValue notificationLinkData(const JsonValue &notification) { return NotificationKinds::linkData(notification); }

char32_t notificationIcon(const QString &type)
{
    // Built on the first call and kept for the rest of the run. insert replaces, so a type listed
    // twice would take the later icon. "late_reminder" finds the alarm here, while a type that is
    // in no list falls through to the bell in the last line.
    static const QHash<QString, char32_t> icons = [] {
        QHash<QString, char32_t> out;
        const auto add = [&out](std::initializer_list<const char *> types, char32_t icon) {
            for (const char *t : types)
                out.insert(QString::fromLatin1(t), icon);
        };
        add({"checkin", "admin_checkin"}, Icons::login);
        add({"early_checkout", "admin_checkout"}, Icons::logout);
        add({"auto_checkout"}, 0xE426); // timer_off
        add({"late", "late_reminder", "not_checked_in"}, Icons::alarm);
        add({"absent"}, Icons::eventBusy);
        add({"absence_reason", "leave_request", "leave_decision"}, 0xE616); // event_note
        add({"correction_request", "correction_decision"}, 0xE742); // edit_calendar
        add({"overtime", "extra_request", "extra_decision"}, Icons::moreTime);
        add({"extra_start", "extra_stop"}, Icons::timer);
        add({"left_office"}, 0xE536); // directions_walk
        add({"daily_review"}, 0xF0C5); // fact_check
        add({"target"}, 0xE8E1); // track_changes
        add({"reminder"}, 0xE7F7); // notifications_active
        add({"announcement"}, 0xEF49); // campaign
        add({"calendar"}, Icons::calendarMonth);
        return out;
    }();
    return icons.value(type, Icons::notifications);
}
