// The requests administrators decide: leave and corrections (a decision changes the
// employee's leave, correction or day and tells them) and the account deletions asked for.
#include "ist_time.h"
#include "standin_service.h"

#include <algorithm>

namespace {

constexpr int kNoteLimit = 255;

ApiError noSuchRequest() { return {404, QStringLiteral("not_found"), QStringLiteral("That request does not exist.")}; }

// Undecided requests first, then the newest.
QList<const JsonValue *> reviewOrder(const JsonValue &all)
{
    QList<const JsonValue *> rows;
    for (const JsonValue &r : all)
        rows.append(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const JsonValue *a, const JsonValue *b) {
        const bool pendingA = sj::text(*a, "status") == QLatin1String("pending");
        const bool pendingB = sj::text(*b, "status") == QLatin1String("pending");
        if (pendingA != pendingB)
            return pendingA;
        const QDateTime atA = Ist::parseIso(sj::text(*a, "created_at"));
        const QDateTime atB = Ist::parseIso(sj::text(*b, "created_at"));
        if (atA != atB)
            return atA > atB;
        return sj::integer(*a, "id") > sj::integer(*b, "id");
    });
    return rows;
}

JsonValue listed(const StandinState &state, const JsonValue &request)
{
    JsonValue row = request;
    const JsonValue *owner = state.user(static_cast<int>(sj::integer(request, "user_id")));
    row["employee_name"] = owner ? owner->value("name", std::string()) : std::string();
    return row;
}

struct Decision {
    bool approve = false;
    JsonValue note; // null or text
};

Decision decisionOf(const JsonValue &body)
{
    const JsonValue *approve = sj::find(body, "approve");
    if (!approve || !approve->is_boolean())
        throw invalid(QStringLiteral("approve must be true or false."));
    const JsonValue *note = sj::find(body, "note");
    if (note && !note->is_null() && !note->is_string())
        throw invalid(QStringLiteral("note must be text or null."));
    Decision d;
    d.approve = approve->get<bool>();
    d.note = note ? *note : JsonValue();
    if (d.note.is_string() && sj::text(d.note).size() > kNoteLimit)
        throw invalid(QStringLiteral("The note can be at most %1 characters.").arg(kNoteLimit));
    return d;
}

// The pending request with the path's id; 404 for none, 409 once it was decided.
JsonValue &pendingIn(JsonValue &all, const ApiCall &call)
{
    bool ok = false;
    const long long id = call.params.value(QStringLiteral("id")).toLongLong(&ok);
    for (JsonValue &r : all) {
        if (!ok || sj::integer(r, "id") != id)
            continue;
        if (sj::text(r, "status") != QLatin1String("pending"))
            throw ApiError{409, QStringLiteral("not_pending"), QStringLiteral("This request was already decided.")};
        return r;
    }
    throw noSuchRequest();
}

void record(JsonValue &request, const Decision &d, const ApiCall &call, const QDateTime &at)
{
    request["status"] = d.approve ? "approved" : "rejected";
    request["decision_note"] = d.note;
    request["decided_by"] = call.userId;
    request["decided_at"] = sj::str(Ist::iso(at));
}

// What the employee reads: the administrator's note, or a plain line when there is none.
QString noticeBody(const Decision &d, const QString &plain)
{
    const QString note = sj::text(d.note);
    return note.trimmed().isEmpty() ? plain : note;
}

} // namespace

void StandinService::addAdminRequestRoutes()
{
    m_router.add("GET", "/admin/leaves", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue rows = sj::array();
        for (const JsonValue *l : reviewOrder(std::as_const(m_state).list("leaves"))) {
            JsonValue row = listed(m_state, *l);
            const QDate from = Ist::parseDate(sj::text(*l, "from_date"));
            const QDate to = Ist::parseDate(sj::text(*l, "to_date"));
            row["days"] = from.isValid() && to.isValid() && from <= to ? from.daysTo(to) + 1 : 0;
            rows.push_back(std::move(row));
        }
        return rows;
    });

    m_router.add("GET", "/admin/corrections", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue rows = sj::array();
        for (const JsonValue *c : reviewOrder(m_state.list("corrections"))) {
            JsonValue row = listed(m_state, *c);
            const std::optional<JsonValue> day =
                std::as_const(m_state).day(static_cast<int>(sj::integer(*c, "user_id")), Ist::parseDate(sj::text(*c, "work_date")));
            const auto stored = [&day](const char *key) {
                return day && sj::has(*day, key) ? JsonValue(sj::str(Ist::iso(Ist::parseIso(sj::text(*day, key))))) : JsonValue();
            };
            row["current_check_in"] = stored("check_in");
            row["current_check_out"] = stored("check_out");
            rows.push_back(std::move(row));
        }
        return rows;
    });

    m_router.add("POST", "/admin/leaves/:id/decide", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const Decision d = decisionOf(call.body);
        JsonValue &leave = pendingIn(m_state.list("leaves"), call);
        const QDateTime at = now();
        record(leave, d, call, at);
        const QString from = sj::text(leave, "from_date");
        const QString to = sj::text(leave, "to_date");
        const QString span = from == to ? Ist::parseDate(from).toString(QStringLiteral("d MMM"))
                                        : Ist::parseDate(from).toString(QStringLiteral("d MMM")) + QStringLiteral(" to ")
                                              + Ist::parseDate(to).toString(QStringLiteral("d MMM"));
        m_state.notify(static_cast<int>(sj::integer(leave, "user_id")), QStringLiteral("leave_decision"),
                       d.approve ? QStringLiteral("Leave approved") : QStringLiteral("Leave not approved"),
                       noticeBody(d, QStringLiteral("Your leave for %1 was %2.").arg(span, d.approve ? QStringLiteral("approved") : QStringLiteral("not approved"))),
                       {{"type", "leave_decision"}, {"date", sj::str(from)}}, at);
        return listed(m_state, leave);
    });

    m_router.add("POST", "/admin/corrections/:id/decide", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const Decision d = decisionOf(call.body);
        JsonValue &correction = pendingIn(m_state.list("corrections"), call);
        const int userId = static_cast<int>(sj::integer(correction, "user_id"));
        const QDate date = Ist::parseDate(sj::text(correction, "work_date"));
        const QDateTime at = now();
        if (d.approve) {
            // Checked before the day is touched, so a refusal changes nothing.
            const auto asked = [&](const char *key) {
                const std::optional<QTime> hm = Ist::parseHm(sj::text(correction, key));
                return hm ? Ist::at(date, *hm) : QDateTime();
            };
            const JsonValue *current = m_state.day(userId, date);
            const auto kept = [current](const char *key) {
                return current && sj::has(*current, key) ? Ist::parseIso(sj::text(*current, key)) : QDateTime();
            };
            const QDateTime in = asked("check_in").isValid() ? asked("check_in") : kept("check_in");
            const QDateTime out = asked("check_out").isValid() ? asked("check_out") : kept("check_out");
            if (!date.isValid())
                throw invalid(QStringLiteral("This request names no day."));
            if (out.isValid() && !in.isValid())
                throw invalid(QStringLiteral("That day has no check-in to go with the check-out."));
            if (in.isValid() && out.isValid() && out <= in)
                throw invalid(QStringLiteral("With this correction the check-out would not come after the check-in."));
            JsonValue &day = m_state.ensureDay(userId, date);
            if (asked("check_in").isValid())
                day["check_in"] = sj::str(Ist::iso(in));
            if (asked("check_out").isValid()) {
                day["check_out"] = sj::str(Ist::iso(out));
                day["checkout_source"] = "admin";
            }
            if (in.isValid() && !sj::has(day, "work_location"))
                day["work_location"] = "office";
            DayRules::retime(m_state, day, date, at, true);
            day["reviewed"] = true;
            day["edited_by"] = call.userId;
            day["edited_at"] = sj::str(Ist::iso(at));
        }
        record(correction, d, call, at);
        m_state.notify(userId, QStringLiteral("correction_decision"),
                       d.approve ? QStringLiteral("Time correction approved") : QStringLiteral("Time correction not approved"),
                       noticeBody(d, QStringLiteral("Your correction for %1 was %2.")
                                         .arg(date.toString(QStringLiteral("d MMM")),
                                              d.approve ? QStringLiteral("approved") : QStringLiteral("not approved"))),
                       {{"type", "correction_decision"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return listed(m_state, correction);
    });

    m_router.add("GET", "/admin/deletion-requests", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        QList<const JsonValue *> people;
        for (const JsonValue &u : m_state.list("users"))
            if (!sj::flag(u, "deleted") && sj::find(u, "deletion_request") && u.at("deletion_request").is_object())
                people.append(&u);
        // The one due first on top.
        const auto askedAt = [](const JsonValue *u) { return Ist::parseIso(sj::text(u->at("deletion_request"), "requested_at")); };
        std::stable_sort(people.begin(), people.end(), [&](const JsonValue *a, const JsonValue *b) { return askedAt(a) < askedAt(b); });
        JsonValue items = sj::array();
        for (const JsonValue *u : people) {
            const JsonValue &request = u->at("deletion_request");
            const QDateTime asked = askedAt(u);
            const QString source = sj::text(request, "source");
            items.push_back({{"user_id", sj::integer(*u, "id")},
                             {"name", u->value("name", std::string())},
                             {"email", u->value("email", std::string())},
                             {"requested_at", sj::str(asked.isValid() ? Ist::iso(asked) : sj::text(request, "requested_at"))},
                             {"source", source == QLatin1String("web") ? "web" : "app"},
                             {"due_by", asked.isValid() ? JsonValue(sj::str(Ist::dateText(Ist::dateOf(asked).addDays(StandinState::kDeletionDays)))) : JsonValue()},
                             {"reason", sj::str(sj::text(request, "reason"))}});
        }
        return {{"items", items}};
    });
}
