/*
 * Keeps one shared copy of the departments and designations and drops it after a successful write.
 * `lists` answers from that copy while `held` accepts it, else goes through `read`, the one place
 * that stores a reply. The writes run through `written`, which calls `forget` on success. `forget`
 * clears only the valid flag and leaves the old lists in place for `read` to compare with.
 */
#include "core/services/org_lists.h"
#include "core/api.h"
#include "core/json.h"
#include "core/tasks.h"

namespace {

QString kindSegment(OrgLists::Kind kind)
{
    return kind == OrgLists::Kind::department ? QStringLiteral("department") : QStringLiteral("designation");
}

QString listPath(OrgLists::Kind kind) { return QStringLiteral("/admin/org/") + kindSegment(kind); }

JsonValue nameBody(const QString &name)
{
    JsonValue body = JsonValue::object();
    body["name"] = name.toStdString();
    return body;
}

std::optional<QString> entryPath(OrgLists::Kind kind, const JsonValue &id)
{
    return Api::idPath(listPath(kind) + QLatin1Char('/'), id);
}

[[noreturn]] void refuseEntry()
{
    throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This entry has no id, so it cannot be changed."));
}

} // namespace

OrgLists::OrgLists(Api &api, QObject *parent) : QObject(parent), m_api(&api), m_lists(JsonValue::object()) {}

std::optional<JsonValue> OrgLists::held() const
{
    if (!m_valid || m_readWith != m_api->token())
        return std::nullopt;
    return m_lists;
}

QCoro::Task<JsonValue> OrgLists::lists()
{
    if (std::optional<JsonValue> lists = held())
        co_return *lists;
    auto reading = read();
    co_return co_await std::move(reading);
}

QCoro::Task<JsonValue> OrgLists::refresh()
{
    auto reading = read();
    co_return co_await std::move(reading);
}

QCoro::Task<JsonValue> OrgLists::read()
{
    // The object may be destroyed or the sign-in may change during the await, so both are noted
    // before it.
    const auto self = watch(this);
    const std::optional<QString> token = m_api->token();
    auto request = m_api->getMap(QStringLiteral("/admin/org"));
    JsonValue lists = co_await std::move(request);
    // `alive` has to be tested first, since `m_api` is a member. In either case the caller still
    // gets its reply, but nothing is stored or signalled.
    if (!alive(self) || token != m_api->token())
        co_return lists;
    // Compared with the last lists stored, even dropped ones. After a write, a listener's `lists`
    // call reads anew and signals once if they differ; its next call finds them held, which ends
    // the round.
    const bool differs = lists != m_lists;
    m_lists = lists;
    m_valid = true;
    m_readWith = token;
    // Signalled after the fields are set, so a listener calling `lists` at once gets the new copy
    // without another request.
    if (differs)
        emit changed();
    co_return lists;
}

void OrgLists::forget()
{
    // With nothing held there is no change to tell, so a second write in a row stays silent.
    if (!m_valid)
        return;
    m_valid = false;
    emit changed();
}

QCoro::Task<JsonValue> OrgLists::written(QCoro::Task<JsonValue> request)
{
    const auto self = watch(this);
    // A failed request throws here and skips `forget`, so the held lists survive it.
    JsonValue reply = co_await std::move(request);
    if (alive(self))
        forget();
    co_return reply;
}

QCoro::Task<JsonValue> OrgLists::add(Kind kind, QString name)
{
    auto writing = written(m_api->post(listPath(kind), nameBody(name)));
    co_return co_await std::move(writing);
}

QCoro::Task<JsonValue> OrgLists::rename(Kind kind, JsonValue id, QString name)
{
    const std::optional<QString> path = entryPath(kind, id);
    // `refuseEntry` does not return, so `path` holds a value below.
    if (!path)
        refuseEntry();
    auto writing = written(m_api->put(*path, nameBody(name)));
    co_return co_await std::move(writing);
}

QCoro::Task<JsonValue> OrgLists::remove(Kind kind, JsonValue id)
{
    const std::optional<QString> path = entryPath(kind, id);
    if (!path)
        refuseEntry();
    auto writing = written(m_api->del(*path));
    co_return co_await std::move(writing);
}

bool OrgLists::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }

QStringList OrgLists::names(const JsonValue &lists, std::string_view key)
{
    QStringList names;
    // Skipped entries shift the rest: "Sales", "", "HR" gives HR index 1, though its entry is at
    // 2. Do not use a name's index to find its entry.
    for (const JsonValue &entry : Json::list(lists, key))
        if (const QString name = Json::s(entry, "name"); !name.isEmpty())
            names << name;
    return names;
}
