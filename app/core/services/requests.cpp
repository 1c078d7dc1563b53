/*
 * Lists and files the employee's leave and correction requests, and cancels leaves. Each call
 * builds its body or path, calls the client, and then waits without using the service again. Where
 * replies are read, in `list`, they are reduced to an array; the other calls drop the reply, so
 * finishing without an exception is their only sign of success.
 */
#include "core/services/requests.h"
#include "core/api.h"
#include "core/format.h"

namespace {

// 9:05:30 becomes "09:05", the seconds dropped. No time becomes null.
JsonValue hourMinute(const std::optional<QTime> &time)
{
    return time ? JsonValue(time->toString(QStringLiteral("HH:mm")).toStdString()) : JsonValue();
}

} // namespace

QCoro::Task<JsonValue> RequestsService::list(Kind kind) const
{
    auto request = m_api->get(kind == Kind::leave ? QStringLiteral("/leaves") : QStringLiteral("/corrections"));
    JsonValue data = co_await std::move(request);
    // Callers can loop over the result without a check: null or a record reads as an empty list.
    // The elements themselves are not filtered.
    if (!data.is_array())
        data = JsonValue::array();
    co_return data;
}

QCoro::Task<> RequestsService::requestLeave(QDate from, QDate to, QString leaveType, QString reason) const
{
    JsonValue body = JsonValue::object();
    body["from_date"] = Fmt::ymd(from).toStdString();
    body["to_date"] = Fmt::ymd(to).toStdString();
    body["leave_type"] = leaveType.toStdString();
    body["reason"] = reason.toStdString();
    auto request = m_api->post(QStringLiteral("/leaves"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> RequestsService::requestCorrection(QString workDate, std::optional<QTime> checkIn,
                                                 std::optional<QTime> checkOut, QString reason) const
{
    JsonValue body = JsonValue::object();
    body["work_date"] = workDate.toStdString();
    // Both keys are always written, so a time not given travels as null and is not left out.
    body["check_in"] = hourMinute(checkIn);
    body["check_out"] = hourMinute(checkOut);
    body["reason"] = reason.toStdString();
    auto request = m_api->post(QStringLiteral("/corrections"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> RequestsService::cancelLeave(JsonValue id) const
{
    const std::optional<QString> path = Api::idPath(QStringLiteral("/leaves/"), id);
    // Thrown before the client is called, so no request goes out for a refused id.
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This request has no id, so it cannot be cancelled."));
    auto request = m_api->del(*path);
    co_await std::move(request);
}

// Puts the id through the same `Api::idPath` that `cancelLeave` uses, so a screen can ask
// beforehand.
bool RequestsService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }
