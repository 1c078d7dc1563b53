/*
 * Reads and changes employee accounts through `Api`. Calls on one account get their path from
 * `employeePath` and throw through `refuseAccount` when it yields none, before a request is made.
 * The account actions share `postTo`, while the two combined reads start their requests together
 * and merge the replies by position.
 */
#include "core/services/team.h"
#include "core/api.h"
#include "core/services/org_lists.h"
#include "core/tasks.h"

namespace {

const QString kEmployees = QStringLiteral("/admin/employees");

// The suffix follows the id: for `setActive` the parts handed on are "/admin/employees/", the id
// and "/active". Empty when the id cannot be put in a path, so callers must check before
// dereferencing.
std::optional<QString> employeePath(const JsonValue &id, const QString &suffix = {})
{
    return Api::idPath(kEmployees + QLatin1Char('/'), id, suffix);
}

[[noreturn]] void refuseAccount()
{
    throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This account has no id, so it cannot be changed."));
}

} // namespace

QCoro::Task<JsonValue> TeamService::list() const
{
    auto request = m_api->getMap(kEmployees);
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> TeamService::listWithOrg(OrgLists &org) const
{
    std::vector<QCoro::Task<JsonValue>> requests;
    // The organisation lists go first and the employees second; the indexes 0 and 1 below depend
    // on it.
    requests.push_back(org.lists());
    requests.push_back(list());
    auto all = awaitAll(std::move(requests));
    std::vector<JsonValue> replies = co_await std::move(all);
    JsonValue lists = JsonValue::object();
    lists["org"] = Api::asMap(std::move(replies.at(0)));
    lists["employees"] = Api::asMap(std::move(replies.at(1)));
    co_return lists;
}

QCoro::Task<JsonValue> TeamService::detail(qint64 userId, QueryItems range, int recentLimit) const
{
    const std::optional<QString> path = employeePath(JsonValue(userId));
    if (!path)
        refuseAccount();
    // Copied before `range` is moved into the first request, since both need the same period. With
    // from and to in `range`, the attendance query ends up with four entries and the employee's
    // page with two.
    QueryItems recentQuery = range;
    recentQuery.emplace_back(QStringLiteral("user_id"), JsonValue(userId));
    recentQuery.emplace_back(QStringLiteral("limit"), JsonValue(recentLimit));
    std::vector<QCoro::Task<JsonValue>> tasks;
    tasks.push_back(m_api->get(*path, std::move(range)));
    tasks.push_back(m_api->get(QStringLiteral("/admin/attendance"), std::move(recentQuery)));
    auto both = awaitAll(std::move(tasks));
    std::vector<JsonValue> replies = co_await std::move(both);
    JsonValue data = Api::asMap(std::move(replies[0]));
    // Set on the employee's own record, so a "recent" field already in that reply is replaced.
    data["recent"] = Api::asMap(std::move(replies[1]));
    co_return data;
}

QCoro::Task<JsonValue> TeamService::create(JsonValue profile) const
{
    auto request = m_api->post(kEmployees, std::move(profile));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> TeamService::update(JsonValue id, JsonValue profile) const
{
    const std::optional<QString> path = employeePath(id);
    if (!path)
        refuseAccount();
    auto request = m_api->put(*path, std::move(profile));
    co_return co_await std::move(request);
}

// Takes the bare action name and adds the slash itself, so callers pass "active", not "/active".
// The body is passed on unchanged and the reply comes back unread.
QCoro::Task<JsonValue> TeamService::postTo(JsonValue id, QString action, JsonValue body) const
{
    const std::optional<QString> path = employeePath(id, QLatin1Char('/') + action);
    if (!path)
        refuseAccount();
    auto request = m_api->post(*path, std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> TeamService::resetPassword(JsonValue id) const
{
    auto sending = postTo(std::move(id), QStringLiteral("reset-password"), JsonValue::object());
    co_return co_await std::move(sending);
}

QCoro::Task<JsonValue> TeamService::setActive(JsonValue id, bool active) const
{
    // Sends the wanted state rather than a toggle, so a repeated call asks for the same result.
    JsonValue body = JsonValue::object();
    body["active"] = active;
    auto sending = postTo(std::move(id), QStringLiteral("active"), std::move(body));
    co_return co_await std::move(sending);
}

QCoro::Task<JsonValue> TeamService::deleteAccount(JsonValue id) const
{
    // Deletion is a POST to an action below the account with an empty object as body, not a DELETE
    // on the account's path.
    auto sending = postTo(std::move(id), QStringLiteral("delete-account"), JsonValue::object());
    co_return co_await std::move(sending);
}

// Only whether a path comes back counts; the path itself is dropped.
bool TeamService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }
