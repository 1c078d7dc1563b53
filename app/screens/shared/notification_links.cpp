#include "screens/shared/notification_links.h"

#include "core/format.h"
#include "core/json.h"
#include "screens/shared/targets_screen.h"
#include "widgets/icons.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace {

const QString kTarget = QStringLiteral("target");
const QString kDailyReview = QStringLiteral("daily_review");

bool isAttendanceKind(const QString &type)
{
    static const QStringList kinds = {QStringLiteral("checkin"), QStringLiteral("late"),
                                      QStringLiteral("not_checked_in"), QStringLiteral("absence_reason")};
    return kinds.contains(type);
}

bool takesDate(const QString &type)
{
    return type == kDailyReview || type == QLatin1String("extra_start") || type == QLatin1String("extra_stop");
}

// Only the exact form counts: a day that is not zero-padded leads to the screen without a day.
std::optional<QDate> linkDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<qint64> targetId(const JsonValue &data)
{
    const auto it = data.is_object() ? data.find("target_id") : data.end();
    if (!data.is_object() || it == data.end())
        return std::nullopt;
    bool ok = false;
    const qint64 id = Json::text(*it).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

NotificationLinks::NotificationLinks(AppContext &ctx) : m_ctx(ctx)
{
    if (!has(kTarget))
        registerKind(kTarget, [](AppContext &c, const NotificationLink &link) -> QWidget * {
            return new TargetsScreen(c, link.targetId);
        });
}

void NotificationLinks::registerKind(const QString &type, Factory factory)
{
    m_ctx.notificationScreens[type] = std::move(factory);
}

bool NotificationLinks::has(const QString &type) const
{
    const auto it = m_ctx.notificationScreens.find(type);
    return it != m_ctx.notificationScreens.end() && it->second;
}

QWidget *NotificationLinks::open(const QString &type, const NotificationLink &link) const
{
    if (!has(type))
        return nullptr;
    // A copy: a factory may register kinds of its own while it runs.
    const Factory factory = m_ctx.notificationScreens.at(type);
    return factory(m_ctx, link);
}

const QStringList &NotificationLinks::adminKinds()
{
    static const QStringList kinds = {kDailyReview,
                                      QStringLiteral("checkin"),
                                      QStringLiteral("late"),
                                      QStringLiteral("not_checked_in"),
                                      QStringLiteral("absence_reason"),
                                      QStringLiteral("leave_request"),
                                      QStringLiteral("correction_request"),
                                      QStringLiteral("extra_start"),
                                      QStringLiteral("extra_stop")};
    return kinds;
}

const QStringList &NotificationLinks::employeeKinds()
{
    static const QStringList kinds = {QStringLiteral("leave_decision"), QStringLiteral("correction_decision")};
    return kinds;
}

QString NotificationLinks::requestTab(const QString &type)
{
    if (type == QLatin1String("leave_request") || type == QLatin1String("leave_decision"))
        return QStringLiteral("leave");
    if (type == QLatin1String("correction_request") || type == QLatin1String("correction_decision"))
        return QStringLiteral("correction");
    return QString();
}

QWidget *notificationScreen(AppContext &ctx, const JsonValue &data, bool isAdmin)
{
    const QString type = Json::s(data, "type");
    const NotificationLinks links(ctx);
    NotificationLink link;
    link.type = type;
    if (type == kTarget) {
        link.targetId = targetId(data);
        return links.open(type, link);
    }
    if (!isAdmin && NotificationLinks::employeeKinds().contains(type))
        return links.open(type, link);
    if (!isAdmin || !NotificationLinks::adminKinds().contains(type))
        return nullptr;

    const QString dateText = Json::s(data, "date");
    const std::optional<QDate> date = linkDate(dateText);
    if (isAttendanceKind(type)) {
        // Today's events are on the live board; another day's are in that day's review.
        const QString today = Fmt::nowIst().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (date && dateText != today) {
            link.type = kDailyReview;
            link.date = date;
            return links.open(kDailyReview, link);
        }
        return links.open(type, link);
    }
    if (takesDate(type))
        link.date = date;
    return links.open(type, link);
}

JsonValue notificationLinkData(const JsonValue &notification)
{
    JsonValue data = JsonValue::object();
    if (const JsonValue *inner = Json::mapOrNull(notification, "data"))
        for (auto it = inner->begin(); it != inner->end(); ++it)
            data[it.key()] = it.value();
    data["type"] = Json::s(notification, "type").toStdString();
    return data;
}

char32_t notificationIcon(const QString &type)
{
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
