/*
 * Sends the target and ranking requests through `Api`. Writes to an existing target build their
 * path first and stop in `refuseTarget` when there is none, so no request goes out for an unusable
 * id. The ranking starts one or two requests side by side, waits for them through `awaitAll` and
 * folds the replies into one record.
 */
#include "core/services/targets.h"
#include "core/api.h"
#include "core/tasks.h"

namespace {

[[noreturn]] void refuseTarget()
{
    throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This target has no id, so it cannot be changed."));
}

// Turns one refusal into data: error code "hidden" becomes an ordinary board, so `ranking` still
// succeeds with it. Any other error is rethrown and fails the ranking.
QCoro::Task<JsonValue> leaderboardOf(Api *api, QueryItems query)
{
    bool hidden = false;
    JsonValue board;
    try {
        auto request = api->get(QStringLiteral("/leaderboard"), std::move(query));
        board = co_await std::move(request);
    } catch (const ApiException &error) {
        if (error.code != QLatin1String("hidden"))
            throw;
        hidden = true;
    }
    if (hidden) {
        board = JsonValue::object();
        board["hidden"] = true;
        board["rows"] = JsonValue::array();
        board["range"] = JsonValue::object();
    }
    co_return board;
}

} // namespace

QCoro::Task<JsonValue> TargetsService::list() const
{
    auto request = m_api->getMap(QStringLiteral("/targets"));
    co_return co_await std::move(request);
}

QCoro::Task<> TargetsService::save(std::optional<JsonValue> id, JsonValue target) const
{
    // Only a missing id means a new target. An id that is present but JSON null goes on to
    // `Api::idPath` below.
    if (!id) {
        auto request = m_api->post(QStringLiteral("/admin/targets"), std::move(target));
        co_await std::move(request);
        co_return;
    }
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/targets/"), *id);
    if (!path)
        refuseTarget();
    auto request = m_api->put(*path, std::move(target));
    co_await std::move(request);
}

QCoro::Task<JsonValue> TargetsService::remove(JsonValue id) const
{
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/targets/"), id);
    if (!path)
        refuseTarget();
    auto request = m_api->del(*path);
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> TargetsService::ranking(QString period, std::optional<QString> department, bool withOwn) const
{
    QueryItems query;
    query.emplace_back(QStringLiteral("period"), JsonValue(period.toStdString()));
    if (department)
        query.emplace_back(QStringLiteral("department"), JsonValue(department->toStdString()));
    // The order of the pushes matters, as the replies are read back by position: the board at 0,
    // the own performance at 1. QCoro tasks start when called, so both requests are under way
    // before the wait.
    std::vector<QCoro::Task<JsonValue>> requests;
    requests.push_back(leaderboardOf(m_api, query));
    if (withOwn) {
        // Carries the period alone: a chosen department narrows the board, not the employee's own
        // figures.
        QueryItems own;
        own.emplace_back(QStringLiteral("period"), JsonValue(period.toStdString()));
        requests.push_back(m_api->get(QStringLiteral("/performance/me"), std::move(own)));
    }
    auto all = awaitAll(std::move(requests));
    const std::vector<JsonValue> replies = co_await std::move(all);
    JsonValue result = JsonValue::object();
    result["board"] = replies.at(0);
    // Without `withOwn` there is a single reply, and "me" is left out rather than set to null.
    if (replies.size() > 1)
        result["me"] = replies.at(1);
    co_return result;
}

bool TargetsService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }
