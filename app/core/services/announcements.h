#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class Api;

// The administrators' announcements. A value over the app's `Api`, which must outlive it;
// each call reads the service only before its first suspension.
class AnnouncementsService {
public:
    explicit AnnouncementsService(Api &api) : m_api(&api) {}

    // The announcements as a list of records (see `items`).
    QCoro::Task<JsonValue> list() const;
    // Sends or schedules one; any success reads as a record, a reply without data as an
    // empty one.
    QCoro::Task<JsonValue> send(JsonValue announcement) const;
    // Cancels a scheduled one; an id that `canAddress` refuses throws "bad_request".
    QCoro::Task<JsonValue> cancel(JsonValue id) const;

    static bool canAddress(const JsonValue &id);
    // The records of a list reply: the list itself, or the one under "items" (when not null),
    // else under "rows"; elements that are not records are left out.
    static QList<JsonValue> items(const JsonValue &data);

private:
    Api *m_api;
};

// What an announcement's card reads of its record.
namespace Announcement {

// The status shown: `status`, or "sent" when it is empty.
QString statusOf(const JsonValue &item);
// The audience line: the label, " · ", then the timing (when it sends, that it was
// cancelled, or how long ago it went out).
QString metaText(const JsonValue &item);
// The share of recipients who read it, held to 0 .. 1; none until it is sent to someone.
std::optional<double> readShare(const JsonValue &item);

} // namespace Announcement
