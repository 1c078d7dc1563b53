#include "core/services/calendar.h"
#include "core/api.h"
#include "core/format.h"

#include <QDateTime>

namespace {

QCoro::Task<JsonValue> monthRecord(Api *api, QString path, QDate month)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("month"), Fmt::monthKey(QDateTime(month, QTime(0, 0))).toStdString());
    auto request = api->get(std::move(path), std::move(query));
    JsonValue reply = co_await std::move(request);
    if (!reply.is_object())
        reply = JsonValue::object();
    co_return reply;
}

} // namespace

QCoro::Task<JsonValue> CalendarService::entries(QDate month) const
{
    auto reading = monthRecord(m_api, QStringLiteral("/admin/calendar"), month);
    co_return co_await std::move(reading);
}

QCoro::Task<> CalendarService::add(JsonValue entry) const
{
    auto request = m_api->post(QStringLiteral("/admin/calendar"), std::move(entry));
    co_await std::move(request);
}

QCoro::Task<> CalendarService::remove(JsonValue id) const
{
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/calendar/"), id);
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This entry has no id, so it cannot be removed."));
    auto request = m_api->del(*path);
    co_await std::move(request);
}

QCoro::Task<JsonValue> CalendarService::workMonth(QDate month) const
{
    auto reading = monthRecord(m_api, QStringLiteral("/work/month"), month);
    co_return co_await std::move(reading);
}

bool CalendarService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }
