#include "core/services/admin_attendance.h"

#include "core/admin_figures.h"
#include "core/api.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"

#include <QDateTime>
#include <algorithm>

namespace {

const QString kAttendance = QStringLiteral("/admin/attendance");

std::optional<QString> checkOutPathOf(const JsonValue &id)
{
    return Api::idPath(kAttendance + QLatin1Char('/'), id, QStringLiteral("/check-out"));
}

std::optional<QString> extraPath(const JsonValue &id, const QString &suffix = {})
{
    return Api::idPath(QStringLiteral("/admin/extra/"), id, suffix);
}

ApiException unaddressable() { return ApiException(QStringLiteral("bad_request"), QStringLiteral("This record has no id, so it cannot be changed.")); }

} // namespace

namespace AdminAttendance {

JsonValue timeValue(const std::optional<QTime> &time)
{
    if (!time || !time->isValid())
        return nullptr;
    return QStringLiteral("%1:%2").arg(time->hour(), 2, 10, QLatin1Char('0')).arg(time->minute(), 2, 10, QLatin1Char('0')).toStdString();
}

JsonValue checkInBody(qint64 userId, const std::optional<QTime> &time)
{
    JsonValue body = JsonValue::object();
    body["user_id"] = userId;
    body["time"] = timeValue(time);
    return body;
}

JsonValue checkOutBody(const std::optional<QTime> &time, const QString &note)
{
    JsonValue body = JsonValue::object();
    body["time"] = timeValue(time);
    body["reason"] = note.trimmed().toStdString();
    return body;
}

std::optional<QString> checkOutPath(const JsonValue &attendance) { return checkOutPathOf(Record::id(attendance)); }

} // namespace AdminAttendance

QCoro::Task<ReplyPage> AdminAttendanceService::log(int days, QString status, int page, int perPage, qsizetype offset) const
{
    QueryItems query = AdminFigures::rangeQuery(days);
    query.emplace_back(QStringLiteral("status"), status.toStdString());
    query.emplace_back(QStringLiteral("limit"), perPage);
    query.emplace_back(QStringLiteral("offset"), offset);
    auto request = m_api->get(kAttendance, std::move(query));
    const JsonValue reply = Api::asMap(co_await std::move(request));
    ReplyPage out = Api::pageOf(reply, "rows", page, perPage, offset);
    std::erase_if(out.rows, [](const JsonValue &row) { return !row.is_object(); });
    out.total = Json::i(reply, "total");
    out.hasMore = offset + qsizetype(out.rows.size()) < *out.total && !out.rows.empty();
    co_return out;
}

QCoro::Task<JsonValue> AdminAttendanceService::day(qint64 userId, QString date) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("user_id"), JsonValue(userId));
    query.emplace_back(QStringLiteral("from"), JsonValue(date.toStdString()));
    query.emplace_back(QStringLiteral("to"), JsonValue(date.toStdString()));
    query.emplace_back(QStringLiteral("limit"), JsonValue(1));
    auto request = m_api->getMap(kAttendance, std::move(query));
    const JsonValue reply = co_await std::move(request);
    const QList<JsonValue> rows = Json::list(reply, "rows");
    if (!rows.isEmpty())
        co_return rows.first();
    JsonValue blank = JsonValue::object();
    blank["user_id"] = userId;
    blank["work_date"] = date.toStdString();
    blank["counts"] = JsonValue::object();
    co_return blank;
}

QCoro::Task<> AdminAttendanceService::saveDay(JsonValue body) const
{
    auto request = m_api->post(kAttendance, std::move(body));
    co_await std::move(request);
}

QCoro::Task<> AdminAttendanceService::checkIn(qint64 userId, std::optional<QTime> time) const
{
    auto request = m_api->post(kAttendance + QStringLiteral("/check-in"), AdminAttendance::checkInBody(userId, time));
    co_await std::move(request);
}

QCoro::Task<> AdminAttendanceService::checkOut(JsonValue attendanceId, std::optional<QTime> time, QString note) const
{
    const std::optional<QString> path = checkOutPathOf(attendanceId);
    if (!path)
        throw unaddressable();
    auto request = m_api->post(*path, AdminAttendance::checkOutBody(time, note));
    co_await std::move(request);
}

QCoro::Task<JsonValue> AdminAttendanceService::monthRegister(QDate month, std::optional<QString> department) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("month"), JsonValue(Fmt::monthKey(QDateTime(month, QTime(0, 0))).toStdString()));
    if (department)
        query.emplace_back(QStringLiteral("department"), JsonValue(department->toStdString()));
    auto request = m_api->getMap(QStringLiteral("/admin/register"), std::move(query));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> AdminAttendanceService::live() const
{
    auto request = m_api->get(QStringLiteral("/admin/live"));
    co_return Api::asMap(co_await std::move(request));
}

QCoro::Task<JsonValue> AdminAttendanceService::extraTime(ExtraWork::Filters filters) const
{
    auto request = m_api->get(QStringLiteral("/admin/extra"), ExtraWork::query(filters));
    co_return Api::asMap(co_await std::move(request));
}

QCoro::Task<JsonValue> AdminAttendanceService::endExtra(JsonValue sessionId) const
{
    const std::optional<QString> path = extraPath(sessionId, QStringLiteral("/stop"));
    if (!path)
        throw unaddressable();
    auto request = m_api->post(*path, JsonValue::object());
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> AdminAttendanceService::removeExtra(JsonValue sessionId) const
{
    const std::optional<QString> path = extraPath(sessionId);
    if (!path)
        throw unaddressable();
    auto request = m_api->del(*path);
    co_return co_await std::move(request);
}

bool AdminAttendanceService::canAddress(const JsonValue &id) { return Api::idSegment(id).has_value(); }
