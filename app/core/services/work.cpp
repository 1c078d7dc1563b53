/*
 * Sends the work report, its photos and the history query through `Api`, with `extra` choosing
 * between two sets of paths. Most calls hand the client's task straight back; `removePhoto` is a
 * coroutine because it must check the id first.
 */
#include "core/services/work.h"
#include "core/api.h"
#include "core/format.h"

namespace {


} // namespace

QCoro::Task<JsonValue> WorkService::save(bool extra, JsonValue form) const
{
    return m_api->put(extra ? QStringLiteral("/extra/work") : QStringLiteral("/work/today"), std::move(form));
}

bool WorkService::signedIn() const { return m_api->token().has_value(); }

QCoro::Task<JsonValue> WorkService::uploadPhotos(bool extra, QList<UploadFile> files) const
{
    return m_api->uploadImages(extra ? QStringLiteral("/extra/files") : QStringLiteral("/work/today/files"),
                               std::move(files));
}

// As this is a coroutine, the refusal reaches the caller when the task is awaited, not at the
// call.
QCoro::Task<JsonValue> WorkService::removePhoto(bool extra, JsonValue id) const
{
    // For the office day, removal uses "/work/files/", without the "today" of the upload path.
    const std::optional<QString> path =
        Api::idPath(extra ? QStringLiteral("/extra/files/") : QStringLiteral("/work/files/"), id);
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This photo has no id, so it cannot be removed."));
    auto request = m_api->del(*path);
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> WorkService::history(QString group, QDate from, QDate to) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("group"), group.toStdString());
    query.emplace_back(QStringLiteral("from"), Fmt::ymd(from).toStdString());
    query.emplace_back(QStringLiteral("to"), Fmt::ymd(to).toStdString());
    return m_api->getMap(QStringLiteral("/work/history"), std::move(query));
}
