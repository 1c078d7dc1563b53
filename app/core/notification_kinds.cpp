/*
 * Turns a notification's type and link data into the link to follow, or into none. linkData builds
 * one flat map from a notification, in the shape linkFor reads: first the type, then the viewer's
 * role, then the date. The helpers for dates and ids answer with an empty optional on bad input,
 * so a malformed detail is left out of the link and the link itself survives. The kind lists are
 * function-local statics handed out by reference, and the administrators' and employees' lists
 * share no entry.
 */
#include "core/notification_kinds.h"

#include "core/json.h"

#include <QRegularExpression>

namespace {

const QString kTarget = QStringLiteral("target");
const QString kDailyReview = QStringLiteral("daily_review");

// Each of these is also in adminKinds(), and linkFor asks only after its role check has passed.
bool isAttendanceKind(const QString &type)
{
    static const QStringList kinds = {QStringLiteral("checkin"), QStringLiteral("late"),
                                      QStringLiteral("not_checked_in"), QStringLiteral("absence_reason")};
    return kinds.contains(type);
}

// Kinds whose link keeps its own type and carries the date along. Attendance kinds are settled
// earlier in linkFor and gain a date only when they turn into a daily review.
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
    // The pattern checks the shape alone: "2024-02-30" passes it, but is no calendar day and ends
    // here as no date.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<qint64> targetId(const JsonValue &data)
{
    const auto it = data.is_object() ? data.find("target_id") : data.end();
    if (!data.is_object() || it == data.end())
        return std::nullopt;
    bool ok = false;
    // Base 10 is fixed, so no prefix is interpreted. Text such as "12a", or a number too big for
    // qint64, clears ok and yields no id.
    const qint64 id = Json::text(*it).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

namespace NotificationKinds {

const QStringList &adminKinds()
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

const QStringList &employeeKinds()
{
    static const QStringList kinds = {QStringLiteral("leave_decision"), QStringLiteral("correction_decision")};
    return kinds;
}

QString requestTab(const QString &type)
{
    if (type == QLatin1String("leave_request") || type == QLatin1String("leave_decision"))
        return QStringLiteral("leave");
    if (type == QLatin1String("correction_request") || type == QLatin1String("correction_decision"))
        return QStringLiteral("correction");
    return QString();
}

std::optional<NotificationLink> linkFor(const JsonValue &data, bool isAdmin, QDate today)
{
    const QString type = Json::s(data, "type");
    NotificationLink link;
    link.type = type;
    // This kind is in neither list, so it must be handled before the role checks, which would turn
    // it away. The link is returned even when no id could be read.
    if (type == kTarget) {
        link.targetId = targetId(data);
        return link;
    }
    if (!isAdmin && employeeKinds().contains(type))
        return link;
    // Reached by administrators for every other kind, and by others for kinds not their own; past
    // this line the type is one of adminKinds().
    if (!isAdmin || !adminKinds().contains(type))
        return std::nullopt;

    const QString dateText = Json::s(data, "date");
    const std::optional<QDate> date = linkDate(dateText);
    if (isAttendanceKind(type)) {
        // Today's events are on the live board; another day's are in that day's review.
        if (date && dateText != today.toString(QStringLiteral("yyyy-MM-dd"))) {
            link.type = kDailyReview;
            link.date = date;
        }
        return link;
    }
    // leave_request and correction_request fall through with their type alone, even when the data
    // holds a date.
    if (takesDate(type))
        link.date = date;
    return link;
}

JsonValue linkData(const JsonValue &notification)
{
    JsonValue data = JsonValue::object();
    if (const JsonValue *inner = Json::mapOrNull(notification, "data"))
        for (auto it = inner->begin(); it != inner->end(); ++it)
            data[it.key()] = it.value();
    // Set after the copy so that a "type" among the inner entries cannot replace the
    // notification's own.
    data["type"] = Json::s(notification, "type").toStdString();
    return data;
}

} // namespace NotificationKinds
