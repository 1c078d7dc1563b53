// The company calendar as the administrators keep it: a month of days with their entries,
// entries added (optionally telling everyone) and removed.
#include "input_checks.h"
#include "ist_time.h"
#include "standin_service.h"

namespace {

// Registers three routes for administrators that read and change the calendar list in m_state. The
// GET builds one row per day of a month from DayRules, the POST appends an entry and can notify
// the active employees, and the DELETE removes an entry by its id. Input is checked before the
// list is touched, so a refused request adds nothing.
const QStringList kKinds = {QStringLiteral("holiday"), QStringLiteral("event"), QStringLiteral("working_day")};

// Any kind other than the first two comes out as "Working day", so callers must have checked it
// against kKinds first.
QString kindName(const QString &kind)
{
    return kind == QLatin1String("holiday") ? QStringLiteral("Holiday")
           : kind == QLatin1String("event") ? QStringLiteral("Event")
                                            : QStringLiteral("Working day");
}

// One value of the query; empty when missing.
} // namespace

void StandinService::addAdminCalendarRoutes()
{
    m_router.add("GET", "/admin/calendar", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QString month = call.query("month");
        // The length check keeps a full date or a one-digit month from being stretched into
        // something parseable; an invalid QDate then leads to the error below.
        const QDate first = month.size() == 7 ? Ist::parseDate(month + QStringLiteral("-01")) : QDate();
        if (!first.isValid())
            throw invalid(QStringLiteral("month must be yyyy-MM."));
        JsonValue days = sj::array();
        // Runs until the month changes, so 28 to 31 rows come out without a table of month
        // lengths.
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
            days.push_back({{"date", sj::str(Ist::dateText(d))},
                            {"day_type", sj::str(DayRules::dayType(m_state, d))},
                            {"items", DayRules::calendarItems(m_state, d)}});
        return {{"month", sj::str(month)}, {"days", days}};
    });

    m_router.add("POST", "/admin/calendar", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue &body = call.body;
        const QDate day = Ist::parseDate(sj::text(body, "day"));
        if (!day.isValid())
            throw invalid(QStringLiteral("day must be a date (yyyy-MM-dd)."));
        const QString kind = sj::text(body, "kind");
        if (!kKinds.contains(kind))
            throw invalid(QStringLiteral("kind must be holiday, event or working_day."));
        const QString title = Checks::text(body, "title", QStringLiteral("The title"), 120);
        if (title.isEmpty())
            throw invalid(QStringLiteral("Give it a title."));
        const QString description = Checks::text(body, "description", QStringLiteral("The description"), 500, Checks::Lines::many);

        // The id is drawn after all checks, so a refused request uses none up. An empty
        // description is stored as null, not as an empty string.
        JsonValue item = {{"id", m_state.nextId("calendar")},
                          {"date", sj::str(Ist::dateText(day))},
                          {"kind", sj::str(kind)},
                          {"title", sj::str(title)},
                          {"description", description.isEmpty() ? JsonValue() : JsonValue(sj::str(description))}};
        m_state.list("calendar").push_back(item);

        const JsonValue *notify = sj::find(body, "notify");
        // Only a JSON true sends notices. A missing value, 1 or "true" adds the entry silently and
        // is not an error.
        if (notify && notify->is_boolean() && notify->get<bool>()) {
            const QString date = Ist::dateText(day);
            const QString heading = kindName(kind) + QStringLiteral(" on ") + day.toString(QStringLiteral("ddd, d MMM")) + QStringLiteral(": ") + title;
            for (const JsonValue &user : m_state.list("users")) {
                const int id = int(sj::integer(user, "id"));
                // Deactivated accounts and administrators, including the one adding the entry, get
                // no notice.
                if (!sj::flag(user, "is_active") || StandinState::isAdmin(user))
                    continue;
                m_state.notify(id, QStringLiteral("calendar"), heading, description,
                               {{"type", "calendar"}, {"date", sj::str(date)}}, now());
            }
        }
        return {{"item", item}};
    });

    m_router.add("DELETE", "/admin/calendar/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        bool ok = false;
        const long long id = call.params.value(QStringLiteral("id")).toLongLong(&ok);
        JsonValue &items = m_state.list("calendar");
        // ok is part of the loop condition, so an id that is not a number skips the search and
        // ends in the same 404 as an unknown one.
        for (auto it = items.begin(); ok && it != items.end(); ++it) {
            if (sj::integer(*it, "id", -1) == id) {
                // erase invalidates the iterators, so the handler must return at once and not go
                // on with the loop. A second request for the same id gets the 404 below.
                items.erase(it);
                return {{"removed", true}};
            }
        }
        throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That entry is no longer on the calendar.")};
    });
}
