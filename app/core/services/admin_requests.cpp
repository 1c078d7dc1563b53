#include "core/services/admin_requests.h"

#include "core/api.h"

namespace {

QString kindPrefix(AdminRequestsService::Kind kind)
{
    return kind == AdminRequestsService::Kind::leave ? QStringLiteral("/admin/leaves") : QStringLiteral("/admin/corrections");
}

JsonValue listOrNone(JsonValue data) { return data.is_array() ? std::move(data) : JsonValue::array(); }

} // namespace

QCoro::Task<JsonValue> AdminRequestsService::list(Kind kind) const
{
    auto request = m_api->get(kindPrefix(kind));
    co_return listOrNone(co_await std::move(request));
}

QCoro::Task<JsonValue> AdminRequestsService::deletionRequests() const
{
    auto request = m_api->get(QStringLiteral("/admin/deletion-requests"));
    const JsonValue data = co_await std::move(request);
    co_return listOrNone(data.is_object() && data.contains("items") ? JsonValue(data.at("items")) : JsonValue());
}

QCoro::Task<> AdminRequestsService::decide(Kind kind, JsonValue id, bool approve, std::optional<QString> note) const
{
    const std::optional<QString> path = Api::idPath(kindPrefix(kind) + QLatin1Char('/'), id, QStringLiteral("/decide"));
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This request has no id, so it cannot be decided."));
    JsonValue body = JsonValue::object();
    body["approve"] = approve;
    body["note"] = note ? JsonValue(note->toStdString()) : JsonValue();
    auto request = m_api->post(*path, std::move(body));
    co_await std::move(request);
}

QCoro::Task<> AdminRequestsService::deleteAccount(qint64 userId) const
{
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/employees/"), JsonValue(userId), QStringLiteral("/delete-account"));
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This account cannot be named, so it cannot be deleted."));
    auto request = m_api->post(*path, JsonValue::object());
    co_await std::move(request);
}

bool AdminRequestsService::canAddress(const JsonValue &id) { return Api::idSegment(id).has_value(); }
