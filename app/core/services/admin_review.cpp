#include "core/services/admin_review.h"

#include "core/admin_figures.h"
#include "core/api.h"
#include "core/services/admin_attendance.h"
#include "core/tasks.h"

#include <vector>

namespace {

// The ranking's board of the month, as the overview's top performers read it.
QCoro::Task<JsonValue> monthBoard(Api *api)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("period"), "month");
    auto request = api->get(QStringLiteral("/leaderboard"), std::move(query));
    co_return Api::asMap(co_await std::move(request));
}

} // namespace

QCoro::Task<JsonValue> AdminReviewService::daily(QString date) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("date"), date.toStdString());
    auto request = m_api->getMap(QStringLiteral("/admin/daily"), std::move(query));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> AdminReviewService::analytics(int days) const
{
    auto request = m_api->getMap(QStringLiteral("/admin/analytics"), AdminFigures::rangeQuery(days));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> AdminReviewService::overview(int days) const
{
    // Each task runs from its call, so the three requests go out in this order at once.
    std::vector<QCoro::Task<JsonValue>> tasks;
    tasks.push_back(AdminAttendanceService(*m_api).live());
    tasks.push_back(analytics(days));
    tasks.push_back(monthBoard(m_api));
    auto all = awaitAll(std::move(tasks));
    std::vector<JsonValue> replies = co_await std::move(all);
    JsonValue data = JsonValue::object();
    data["live"] = std::move(replies.at(0));
    data["analytics"] = std::move(replies.at(1));
    data["board"] = std::move(replies.at(2));
    co_return data;
}
