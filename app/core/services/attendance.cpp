/*
 * Sends each attendance action to its own path through the client's map calls and hands the task
 * straight back. Most bodies are a single payload moved through or a lone reason; check-out alone
 * merges several sources into one record. No state is kept between calls.
 */
#include "core/services/attendance.h"
#include "core/api.h"

namespace {

JsonValue reasonBody(const QString &reason)
{
    JsonValue body = JsonValue::object();
    // The key is written even for an empty reason, unlike in `checkOut`.
    body["reason"] = reason.toStdString();
    return body;
}

} // namespace

// None of these is a coroutine: each hands back the client's task, so the request goes out
// with the call and nothing of the service is read later.

QCoro::Task<JsonValue> AttendanceService::today() const { return m_api->getMap(QStringLiteral("/today")); }

QCoro::Task<JsonValue> AttendanceService::checkIn(JsonValue position) const
{
    return m_api->postMap(QStringLiteral("/attendance/check-in"), std::move(position));
}

QCoro::Task<JsonValue> AttendanceService::startBreak(QString reason) const
{
    return m_api->postMap(QStringLiteral("/attendance/break/start"), reasonBody(reason));
}

QCoro::Task<JsonValue> AttendanceService::endBreak(JsonValue position) const
{
    return m_api->postMap(QStringLiteral("/attendance/break/end"), std::move(position));
}

QCoro::Task<JsonValue> AttendanceService::checkOut(JsonValue work, JsonValue position, QString reason) const
{
    // Later writes win: work {"note": "x", "lat": 1}, position {"lat": 2} and reason "ill" become
    // {"note": "x", "lat": 2, "reason": "ill"}.
    JsonValue body = std::move(work);
    // Fields are set by key below, which needs a record; any other payload is dropped for an empty
    // one.
    if (!body.is_object())
        body = JsonValue::object();
    if (position.is_object())
        for (const auto &[key, value] : position.items())
            body[key] = value;
    // With an empty reason, a "reason" already brought by the work or the position stays.
    if (!reason.isEmpty())
        body["reason"] = reason.toStdString();
    return m_api->postMap(QStringLiteral("/attendance/check-out"), std::move(body));
}

QCoro::Task<JsonValue> AttendanceService::notComing(QString reason) const
{
    return m_api->postMap(QStringLiteral("/attendance/absence"), reasonBody(reason));
}

QCoro::Task<JsonValue> AttendanceService::startExtra() const
{
    return m_api->postMap(QStringLiteral("/extra/start"), JsonValue::object());
}

QCoro::Task<JsonValue> AttendanceService::stopExtra(JsonValue work) const
{
    return m_api->postMap(QStringLiteral("/extra/stop"), std::move(work));
}
