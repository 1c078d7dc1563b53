// The departments and designations written: added, renamed (carried to the people who have
// the entry) and removed while nobody has them.
#include "input_checks.h"
#include "org_counts.h"
#include "standin_service.h"

#include <algorithm>

int peopleWith(const JsonValue &users, const char *key, const QString &name)
{
    if (name.isEmpty())
        return 0;
    // A deactivated person still has the entry and gets it back when turned on again; only an
    // erased account is gone for good.
    int people = 0;
    for (const JsonValue &u : users)
        people += sj::text(u, key) == name && !sj::text(u, "email").endsWith(QLatin1String(StandinState::kDeletedEmailSuffix));
    return people;
}

JsonValue counted(const JsonValue &entries, const JsonValue &users, const char *key)
{
    JsonValue out = sj::array();
    for (const JsonValue &e : entries) {
        JsonValue row = e;
        row["people"] = peopleWith(users, key, sj::text(e, "name"));
        out.push_back(row);
    }
    return out;
}

namespace {

constexpr int kNameLimit = 80;

ApiError noSuchList(const QString &message) { return {404, QStringLiteral("not_found"), message}; }

// The path's kind ("department" or "designation"), which is also the users' key; the list
// is its plural.
QString kindOf(const ApiCall &call)
{
    const QString kind = call.params.value(QStringLiteral("kind"));
    if (kind != QLatin1String("department") && kind != QLatin1String("designation"))
        throw noSuchList(QStringLiteral("There is no such list."));
    return kind;
}

std::string listOf(const QString &kind) { return sj::str(kind + QLatin1Char('s')); }

// The sent name, trimmed; blank, too long or another entry's name in any case is refused.
QString nameFrom(const JsonValue &body, const JsonValue &entries, const QString &kind, long long ownId)
{
    const QString name = Checks::text(body, "name", QStringLiteral("A name"), kNameLimit);
    if (name.isEmpty())
        throw invalid(QStringLiteral("Enter a name."));
    for (const JsonValue &e : entries)
        if (sj::integer(e, "id") != ownId && sj::text(e, "name").compare(name, Qt::CaseInsensitive) == 0)
            throw invalid(QStringLiteral("There is already a %1 called %2.").arg(kind, sj::text(e, "name")));
    return name;
}

std::size_t entryIndex(const JsonValue &entries, const QString &kind, const QString &idText)
{
    bool ok = false;
    const long long id = idText.toLongLong(&ok);
    for (std::size_t i = 0; ok && i < entries.size(); ++i)
        if (sj::integer(entries[i], "id") == id)
            return i;
    throw noSuchList(QStringLiteral("That %1 no longer exists.").arg(kind));
}

} // namespace

void StandinService::addAdminOrgRoutes()
{
    m_router.add("POST", "/admin/org/:kind", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QString kind = kindOf(call);
        JsonValue &entries = m_state.list(listOf(kind).c_str());
        if (!entries.is_array())
            entries = sj::array();
        const QString name = nameFrom(call.body, entries, kind, 0);
        // Past every id held, as the demo's entries were numbered without the id counter.
        long long id = 0;
        for (const JsonValue &e : entries)
            id = std::max(id, sj::integer(e, "id"));
        JsonValue entry = {{"id", id + 1}, {"name", sj::str(name)}};
        entries.push_back(entry);
        entry["people"] = 0;
        return entry;
    });

    m_router.add("PUT", "/admin/org/:kind/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QString kind = kindOf(call);
        JsonValue &entries = m_state.list(listOf(kind).c_str());
        JsonValue &entry = entries[entryIndex(entries, kind, call.params.value(QStringLiteral("id")))];
        const QString old = sj::text(entry, "name");
        const QString name = nameFrom(call.body, entries, kind, sj::integer(entry, "id"));
        entry["name"] = sj::str(name);
        const std::string key = sj::str(kind);
        if (!old.isEmpty()) {
            for (JsonValue &u : m_state.list("users"))
                if (sj::text(u, key.c_str()) == old)
                    u[key] = sj::str(name);
            // Targets addressed to the old name keep reaching the same people.
            const QString audience = kind + QLatin1Char('s');
            for (JsonValue &t : m_state.list("targets"))
                if (sj::text(t, "audience") == audience && t.contains("audience_values") && t["audience_values"].is_array())
                    for (JsonValue &v : t["audience_values"])
                        if (sj::text(v) == old)
                            v = sj::str(name);
        }
        JsonValue out = entry;
        out["people"] = peopleWith(m_state.list("users"), key.c_str(), name);
        return out;
    });

    m_router.add("DELETE", "/admin/org/:kind/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QString kind = kindOf(call);
        JsonValue &entries = m_state.list(listOf(kind).c_str());
        const std::size_t index = entryIndex(entries, kind, call.params.value(QStringLiteral("id")));
        const int people = peopleWith(m_state.list("users"), sj::str(kind).c_str(), sj::text(entries[index], "name"));
        if (people > 0)
            throw ApiError{409, QStringLiteral("in_use"),
                           QStringLiteral("%1 %2 this %3. Move them first, or rename it instead.")
                               .arg(people == 1 ? QStringLiteral("1 person") : QStringLiteral("%1 people").arg(people),
                                    people == 1 ? QStringLiteral("has") : QStringLiteral("have"), kind)};
        entries.erase(entries.begin() + std::ptrdiff_t(index));
        return {{"removed", true}};
    });
}
