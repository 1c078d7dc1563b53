/*
 * Turns the announcement calls into client requests and reads card values out of the records that
 * come back. The coroutines call the client before they suspend and touch only locals afterwards,
 * and `list` passes its reply through `items`, so callers get a plain array whichever envelope
 * came. The `Announcement` functions read one such record and need no service.
 */
#include "core/services/announcements.h"
#include "core/api.h"
#include "core/format.h"
#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kAnnouncements = QStringLiteral("/admin/announcements");

} // namespace

QCoro::Task<JsonValue> AnnouncementsService::list() const
{
    auto request = m_api->get(kAnnouncements);
    const JsonValue reply = co_await std::move(request);
    JsonValue out = JsonValue::array();
    for (const JsonValue &item : items(reply))
        out.push_back(item);
    co_return out;
}

QCoro::Task<JsonValue> AnnouncementsService::send(JsonValue announcement) const
{
    auto request = m_api->post(kAnnouncements, std::move(announcement));
    JsonValue reply = co_await std::move(request);
    if (!reply.is_object())
        reply = JsonValue::object();
    co_return reply;
}

QCoro::Task<JsonValue> AnnouncementsService::cancel(JsonValue id) const
{
    // The id is checked before the client is called, so a refused one sends nothing. The throw
    // happens inside the coroutine and reaches the caller when the task is awaited.
    const std::optional<QString> path = Api::idPath(kAnnouncements + QLatin1Char('/'), id);
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This announcement has no id, so it cannot be cancelled."));
    auto request = m_api->del(*path);
    co_return co_await std::move(request);
}

bool AnnouncementsService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }

QList<JsonValue> AnnouncementsService::items(const JsonValue &data)
{
    const JsonValue *taken = &data;
    if (data.is_object()) {
        static const JsonValue none;
        const auto items = data.find("items");
        const auto rows = data.find("rows");
        // A missing or null "items" falls through to "rows"; an empty list does not. {"items":
        // null, "rows": [a]} gives a, while {"items": [], "rows": [a]} gives nothing.
        if (items != data.end() && !items->is_null())
            taken = &*items;
        else
            taken = rows != data.end() ? &*rows : &none;
    }
    return asMaps(*taken);
}

namespace Announcement {

QString statusOf(const JsonValue &item)
{
    const QString status = Json::s(item, "status");
    return status.isEmpty() ? QStringLiteral("sent") : status;
}

QString metaText(const JsonValue &item)
{
    const QString status = Json::s(item, "status");
    QString timing;
    if (status == QLatin1String("scheduled")) {
        timing = QStringLiteral("Sends ") + Fmt::pattern(Fmt::ist(Json::s(item, "scheduled_at")), u"d MMM, h:mm a");
    } else if (status == QLatin1String("cancelled")) {
        timing = QStringLiteral("Cancelled");
    } else {
        // Every status but the two above lands here, an empty one included. Without a "sent_at"
        // the age counts from "created_at".
        const std::optional<QString> sent = Json::sOrNull(item, "sent_at");
        timing = Fmt::ago(sent ? *sent : Json::s(item, "created_at"));
    }
    return Json::s(item, "audience_label") + QStringLiteral(" \u00B7 ") + timing;
}

std::optional<double> readShare(const JsonValue &item)
{
    const double recipients = Json::n(item, "recipient_count").get<double>();
    // The negated comparison refuses NaN as well as zero and negative counts, ahead of the
    // division.
    if (Json::s(item, "status") != QLatin1String("sent") || !(recipients > 0))
        return std::nullopt;
    const double share = Json::n(item, "read_count").get<double>() / recipients;
    // 30 read of 40 gives 0.75, and 50 of 40 is held to 1. NaN would pass through the clamp, so a
    // share that is not finite becomes 0 first.
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
}

} // namespace Announcement
