/*
 * Reads notifications a page at a time and marks them read. Paging goes by the `before` cursor and
 * a limit; the page number and offset are not sent, they only go to `Api::pageOf` with the reply.
 * The unread count comes from the replies and is not kept here.
 */
#include "core/services/notifications.h"
#include "core/api.h"
#include "core/json.h"

#include <algorithm>

QCoro::Task<NotificationsService::Page> NotificationsService::list(int page, int perPage, qsizetype offset,
                                                                   JsonValue before) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("limit"), JsonValue(perPage));
    if (!before.is_null())
        query.emplace_back(QStringLiteral("before"), std::move(before));
    auto request = m_api->getMap(QStringLiteral("/notifications"), std::move(query));
    const JsonValue reply = co_await std::move(request);
    Page result;
    result.page = Api::pageOf(reply, "items", page, perPage, offset);
    // This must come before the erase, which can shorten a full page. With `perPage` 20, a page of
    // 20 rows with one bad row keeps 19 and still has more; a page of 7 has none.
    result.page.hasMore = qsizetype(result.page.rows.size()) == perPage;
    std::erase_if(result.page.rows, [](const JsonValue &row) { return !row.is_object(); });
    result.unread = Json::i(reply, "unread");
    co_return result;
}

QCoro::Task<qint64> NotificationsService::markRead(JsonValue id) const
{
    // The id sits between the two parts: "/notifications/", the id, "/read".
    const std::optional<QString> path = Api::idPath(QStringLiteral("/notifications/"), id, QStringLiteral("/read"));
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This notification has no id."));
    auto request = m_api->postMap(*path);
    const JsonValue reply = co_await std::move(request);
    co_return Json::i(reply, "unread");
}

QCoro::Task<> NotificationsService::markAllRead() const
{
    auto request = m_api->post(QStringLiteral("/notifications/read-all"));
    co_await std::move(request);
}
