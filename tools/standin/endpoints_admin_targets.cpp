// What the administrators' target form reads and writes: the company's departments and roles
// with their head counts, the employee list, and setting, changing and removing targets.
#include "employee_listing.h"
#include "input_checks.h"
#include "ist_time.h"
#include "org_counts.h"
#include "standin_service.h"


namespace {



// A missing or unreadable date ends the request with a message naming the body key, so callers can
// count on a valid date.
QDate bodyDate(const JsonValue &body, const char *key)
{
    const QDate d = Ist::parseDate(sj::text(body, key));
    if (!d.isValid())
        throw invalid(QStringLiteral("%1 must be a date (yyyy-MM-dd).").arg(QLatin1String(key)));
    return d;
}

// The timeline a target runs over, from the form's period and dates.
std::pair<QDate, QDate> timeline(const JsonValue &body)
{
    const QString period = sj::text(body, "period");
    // A custom period reads start_date and end_date and never looks at "date"; the other periods
    // do the reverse. Both ends belong to the target, so a single day with equal dates is valid.
    if (period == QLatin1String("custom")) {
        const QDate from = bodyDate(body, "start_date");
        const QDate to = bodyDate(body, "end_date");
        if (to < from)
            throw invalid(QStringLiteral("The end date cannot be before the start date."));
        return {from, to};
    }
    const QDate day = bodyDate(body, "date");
    if (period == QLatin1String("day"))
        return {day, day};
    if (period == QLatin1String("week")) {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday. A Thursday goes back 3 days and a
        // Sunday 6, so Sunday closes its week instead of opening the next.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    if (period == QLatin1String("month")) {
        const QDate first(day.year(), day.month(), 1);
        // Stepping to the first of the next month and back one day gives the right length without
        // a table: from 1 February 2024 to 1 March, then back to 29 February.
        return {first, first.addMonths(1).addDays(-1)};
    }
    throw invalid(QStringLiteral("period must be day, week, month or custom."));
}

// Stricter than the settings form: the value must be a JSON integer, so the text "12" and the
// number 12.0 are refused, as is a missing key.
long long requiredWhole(const JsonValue &body, const char *key)
{
    const JsonValue *v = sj::find(body, key);
    const std::optional<long long> n = v && v->is_number_integer() ? Checks::wholeOf(*v) : std::nullopt;
    if (!n)
        throw invalid(QStringLiteral("%1 must be a whole number.").arg(QLatin1String(key)));
    return *n;
}

// The stored target for a form body; `into` keeps its id.
JsonValue targetFrom(const JsonValue &body, const StandinState &state, int id)
{
    // Anything other than "reach" is taken as a work target, including a missing kind. The base
    // record then carries the fields of both kinds, and those of the kind not chosen stay empty or
    // null, so readers find the same keys in every target.
    const QString kind = sj::text(body, "kind") == QLatin1String("reach") ? QStringLiteral("reach") : QStringLiteral("work");
    JsonValue t = {{"id", id}, {"kind", sj::str(kind)}, {"title", ""}, {"details", ""}, {"platform", nullptr},
                   {"current_reach", nullptr}, {"target_reach", nullptr}};
    if (kind == QLatin1String("work")) {
        const QString title = Checks::text(body, "title", QStringLiteral("The target"), 160);
        if (title.isEmpty())
            throw invalid(QStringLiteral("Write the target."));
        t["title"] = sj::str(title);
        t["details"] = sj::str(Checks::text(body, "details", QStringLiteral("The details"), 1000, Checks::Lines::many));
    } else {
        const QString platform = Checks::text(body, "platform", QStringLiteral("The platform"), 60);
        if (platform.isEmpty())
            throw invalid(QStringLiteral("Choose or type the platform."));
        const long long goal = requiredWhole(body, "target_reach");
        if (goal < 1)
            throw invalid(QStringLiteral("The target reach must be at least 1."));
        // A reach beyond every platform's audience is a typing slip, and stays a whole number
        // through every sum and share worked out of it.
        constexpr long long kMostReach = 100'000'000'000LL;
        // The goal is already known to be at least 1, so only its upper end is tested. The current
        // reach is compared by magnitude, and this call also refuses it when it is missing.
        if (goal > kMostReach || std::llabs(requiredWhole(body, "current_reach")) > kMostReach)
            throw invalid(QStringLiteral("A reach can be at most %1.").arg(kMostReach));
        t["platform"] = sj::str(platform.left(60));
        t["current_reach"] = requiredWhole(body, "current_reach");
        t["target_reach"] = goal;
    }
    const auto [from, to] = timeline(body);
    t["start_date"] = sj::str(Ist::dateText(from));
    t["end_date"] = sj::str(Ist::dateText(to));
    t["period"] = sj::str(sj::text(body, "period"));

    const QString audience = sj::text(body, "audience");
    static const QStringList kinds = {QStringLiteral("all"), QStringLiteral("departments"),
                                      QStringLiteral("designations"), QStringLiteral("people")};
    if (!kinds.contains(audience))
        throw invalid(QStringLiteral("audience must be all, departments, designations or people."));
    JsonValue values = sj::array();
    const JsonValue *sent = sj::find(body, "values");
    // For "all" the sent values are ignored and an empty list is stored.
    if (audience != QLatin1String("all")) {
        // A missing list, or something that is not a list, is treated as empty and so ends in the
        // message asking who the target is for.
        for (const JsonValue &v : sent && sent->is_array() ? *sent : sj::array()) {
            // Strings and whole numbers are brought to text first, so 42 and "42" name the same
            // person. Entries of other types become empty and are skipped.
            const QString text = v.is_string() ? sj::text(v) : v.is_number_integer() ? QString::number(v.get<long long>()) : QString();
            if (text.isEmpty())
                continue;
            if (audience == QLatin1String("people")) {
                bool ok = false;
                const int person = text.toInt(&ok);
                if (!ok || person < 1 || !state.user(person))
                    throw invalid(QStringLiteral("Nobody has the id %1.").arg(text));
                // Ids are stored as numbers and departments or designations as text, because
                // targetReaches compares them with the user's own values by JSON equality, where
                // 42 and "42" differ.
                values.push_back(person);
            } else {
                values.push_back(sj::str(text));
            }
        }
        if (values.empty())
            throw invalid(QStringLiteral("Choose who it is for."));
    }
    t["audience"] = sj::str(audience);
    t["audience_values"] = values;
    return t;
}

// Decides who is told about a target. Administrators and inactive users are left out whatever the
// audience, even when picked by id.
bool targetReaches(const JsonValue &target, const JsonValue &user)
{
    if (StandinState::isAdmin(user) || !sj::flag(user, "is_active"))
        return false;
    const QString audience = sj::text(target, "audience");
    // Indexing a const record requires the key to exist. targetFrom sets it for every audience,
    // "all" included, and that has to stay so.
    const JsonValue &values = target["audience_values"];
    const auto has = [&](const JsonValue &v) { return std::find(values.begin(), values.end(), v) != values.end(); };
    // A user without a department compares as null. The stored values are never null, so such a
    // user is not matched.
    if (audience == QLatin1String("departments"))
        return has(user.value("department", JsonValue()));
    if (audience == QLatin1String("designations"))
        return has(user.value("designation", JsonValue()));
    if (audience == QLatin1String("people"))
        return has(user.value("id", JsonValue()));
    // Only "all" is left, since targetFrom refuses other audiences.
    return true;
}

// The text used in notices. A reach target has an empty title, so it is named after its platform,
// for example "Instagram reach".
QString targetName(const JsonValue &t)
{
    return sj::text(t, "kind") == QLatin1String("reach") ? sj::text(t, "platform") + QStringLiteral(" reach")
                                                         : sj::text(t, "title");
}

// Finds a position by id, since positions shift when an earlier target is removed. Use the result
// before the list changes again.
int targetIndex(const StandinState &state, const QString &idText)
{
    bool ok = false;
    const int id = idText.toInt(&ok);
    const JsonValue &targets = state.list("targets");
    // An id that is not a number leaves ok false, so the loop never starts and the answer is the
    // same 404 as for an unknown id.
    for (std::size_t i = 0; ok && i < targets.size(); ++i)
        if (sj::integer(targets[i], "id") == id)
            return int(i);
    throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That target no longer exists.")};
}

} // namespace

void StandinService::addAdminTargetRoutes()
{
    m_router.add("GET", "/admin/org", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue &users = m_state.list("users");
        return {{"departments", counted(m_state.list("departments"), users, "department")},
                {"designations", counted(m_state.list("designations"), users, "designation")}};
    });

    m_router.add("GET", "/admin/employees", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // Taken once, so each person in the answer is described for the same day even if midnight
        // passes during the loop.
        const QDate today = Ist::dateOf(now());
        JsonValue departments = sj::array();
        for (const JsonValue &d : m_state.list("departments"))
            departments.push_back(d.value("name", JsonValue("")));
        JsonValue people = sj::array();
        for (const JsonValue &u : m_state.list("users"))
            people.push_back(employeeListing(m_state, u, today));
        return {{"departments", departments}, {"people", people}};
    });

    // Tells everyone a target reaches about it.
    const auto tell = [this](const JsonValue &target, const QString &title) {
        for (const JsonValue &u : m_state.list("users"))
            if (targetReaches(target, u))
                m_state.notify(int(sj::integer(u, "id")), QStringLiteral("target"), title,
                               QStringLiteral("Open Targets to see it."),
                               {{"type", "target"}, {"target_id", target["id"]}}, now());
    };

    m_router.add("POST", "/admin/targets", Access::SignedIn, [this, tell](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // The 0 only holds the place: the real id is drawn after the form has been accepted, so a
        // refused form uses up no number.
        JsonValue target = targetFrom(call.body, m_state, 0);
        target["id"] = m_state.nextId("target");
        target["created_by"] = call.userId;
        m_state.list("targets").push_back(target);
        // A new target is always announced unless the form says otherwise.
        if (call.body.value("notify", true) != false)
            tell(target, QStringLiteral("New target: ") + targetName(target));
        return {{"target", target}};
    });

    m_router.add("PUT", "/admin/targets/:id", Access::SignedIn, [this, tell](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // Looked up before the body is read, so an unknown target answers 404 even when the form
        // is also wrong.
        const int index = targetIndex(m_state, call.params.value(QStringLiteral("id")));
        JsonValue &stored = m_state.list("targets")[std::size_t(index)];
        JsonValue target = targetFrom(call.body, m_state, int(sj::integer(stored, "id")));
        // The record is built afresh from the form, so what the form does not carry must be
        // brought over by hand. Any other field kept outside the form would need the same.
        if (stored.contains("created_by"))
            target["created_by"] = stored["created_by"];
        // The whole record is replaced, so a target changed from reach to work loses its platform
        // and numbers. A refused form has thrown before this and leaves the stored target as it
        // was.
        stored = target;
        // A change is announced only on request. The audience is the new one, so people the edit
        // has dropped hear nothing.
        if (sj::flag(call.body, "notify"))
            tell(target, QStringLiteral("Target updated: ") + targetName(target));
        return {{"target", target}};
    });

    m_router.add("DELETE", "/admin/targets/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const int index = targetIndex(m_state, call.params.value(QStringLiteral("id")));
        JsonValue &targets = m_state.list("targets");
        // Later targets move up one position but keep their ids, so addresses that use an id still
        // find them. Nobody is notified of a removal.
        targets.erase(targets.begin() + index);
        return {{"removed", true}};
    });
}
