// Who is in today, and administrators checking people in and out.
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>

namespace {

// A desktop app that has sent nothing for this long is taken to be off.
constexpr qint64 kDesktopSilentSecs = 3 * 60;

struct DesktopSeen {
    QDateTime lastSample;
    QDateTime lastInput;
};

// An activity sample's minute ("yyyy-MM-dd HH:mm", India time) as an instant.
QDateTime sampleMinute(const QString &text)
{
    const QDate date = Ist::parseDate(text.left(10));
    const std::optional<QTime> time = Ist::parseHm(text.mid(11, 5));
    return date.isValid() && time ? Ist::at(date, *time) : QDateTime();
}

// Today's latest samples of everyone, in one pass over the store.
QHash<int, DesktopSeen> desktopToday(const StandinState &state, const QDate &today)
{
    QHash<int, DesktopSeen> seen;
    const QString prefix = Ist::dateText(today);
    for (const JsonValue &s : state.list("activity")) {
        const QString minute = sj::text(s, "minute");
        if (!minute.startsWith(prefix))
            continue;
        const QDateTime at = sampleMinute(minute);
        if (!at.isValid())
            continue;
        DesktopSeen &mine = seen[static_cast<int>(sj::integer(s, "user_id"))];
        if (!mine.lastSample.isValid() || at > mine.lastSample)
            mine.lastSample = at;
        if (sj::integer(s, "input") > 0 && (!mine.lastInput.isValid() || at > mine.lastInput))
            mine.lastInput = at;
    }
    return seen;
}

// What the person's computer is doing now; only while they are checked in.
JsonValue desktopNow(const StandinState &state, const JsonValue &user, const JsonValue *day, const DesktopSeen *seen,
                     const QDateTime &now)
{
    if (!day || sj::text(*day, "status") != QLatin1String("checked_in"))
        return nullptr;
    if (DayRules::onBreak(*day))
        return {{"state", "break"}, {"quiet_minutes", 0}};
    const QDateTime since = seen && seen->lastInput.isValid() ? seen->lastInput : Ist::parseIso(sj::text(*day, "check_in"));
    const qint64 quiet = since.isValid() ? std::max<qint64>(0, since.secsTo(now) / 60) : 0;
    if (!seen || !seen->lastSample.isValid() || seen->lastSample.secsTo(now) > kDesktopSilentSecs)
        return {{"state", "off"}, {"quiet_minutes", quiet}};
    const qint64 idleAfter = sj::integer(user, "idle_minutes", sj::integer(state.company(), "idle_minutes", 5));
    return {{"state", quiet >= idleAfter ? "idle" : "active"}, {"quiet_minutes", quiet}};
}

QString stateOf(const StandinState &state, int userId, const QDate &today, const JsonValue *day, bool windowClosed)
{
    if (state.openExtra(userId))
        return QStringLiteral("extra");
    if (day && sj::has(*day, "check_in")) {
        if (sj::text(*day, "status") == QLatin1String("checked_in"))
            return DayRules::onBreak(*day) ? QStringLiteral("on_break") : QStringLiteral("working");
        return QStringLiteral("done");
    }
    // A finished stretch of work from home is a day's work done, not a day without one.
    for (const JsonValue *session : state.extrasOn(userId, today))
        if (sj::text(*session, "kind") == QLatin1String("wfh"))
            return QStringLiteral("done");
    if (state.leaveOn(userId, today))
        return QStringLiteral("leave");
    if (day && sj::text(*day, "status") == QLatin1String("absent"))
        return QStringLiteral("absent");
    return windowClosed && DayRules::dayType(state, today) == QLatin1String("workday") ? QStringLiteral("absent")
                                                                                        : QStringLiteral("not_in");
}

// A time of today as the forms send it: null for now, else "HH:MM" on the 24-hour clock.
QDateTime chosenTime(const JsonValue &body, const QDate &date, const QDateTime &now)
{
    const JsonValue *time = sj::find(body, "time");
    if (!time || time->is_null())
        return now;
    const std::optional<QTime> hm = time->is_string() ? Ist::parseHm(sj::text(*time)) : std::nullopt;
    if (!hm)
        throw invalid(QStringLiteral("time must be a time such as 09:05."));
    const QDateTime at = Ist::at(date, *hm);
    if (at > now)
        throw invalid(QStringLiteral("The time cannot be later than now."));
    return at;
}

} // namespace

void StandinService::addAdminLiveRoutes()
{
    m_router.add("GET", "/admin/live", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDateTime at = now();
        const QDate today = Ist::dateOf(at);
        const JsonValue &c = m_state.company();
        const DayRules::View v = view();
        const bool liveOn = sj::flag(c.value("live_location", sj::object()), "enabled");
        const bool windowClosed = at >= DayRules::windowCloses(c, today);
        const QHash<int, DesktopSeen> desktops = desktopToday(m_state, today);

        QHash<QString, long long> counts;
        long long content = 0;
        JsonValue people = sj::array();
        for (const JsonValue &u : m_state.list("users")) {
            if (StandinState::isAdmin(u) || !sj::flag(u, "is_active"))
                continue;
            const int userId = static_cast<int>(sj::integer(u, "id"));
            const std::optional<JsonValue> stored = std::as_const(m_state).day(userId, today);
            const JsonValue *day = stored ? &*stored : nullptr;
            const QString state = stateOf(m_state, userId, today, day, windowClosed);
            ++counts[state];
            const JsonValue attendance = DayRules::recordOn(v, userId, today);
            content += sj::integer(attendance, "total_content");
            JsonValue extra = nullptr;
            for (const JsonValue *session : m_state.extrasOn(userId, today)) {
                content += DayRules::totalContent(session->value("counts", sj::object()));
                if (!sj::has(*session, "ended_at"))
                    extra = DayRules::extraSession(v, *session);
            }
            JsonValue presence = nullptr;
            if (liveOn && state == QLatin1String("working")) {
                const bool office = sj::text(*day, "work_location") == QLatin1String("office");
                presence = {{"state", office ? "office" : "away"}, {"since", (*day)["check_in"]}, {"via", "checkin"}};
                ++counts[office ? QStringLiteral("at_office") : QStringLiteral("away")];
            }
            const auto seen = desktops.constFind(userId);
            people.push_back({{"user_id", userId},
                              {"name", u.value("name", std::string())},
                              {"designation", u.value("designation", std::string())},
                              {"department", u.value("department", std::string())},
                              {"employee_code", u.value("employee_code", std::string())},
                              {"work_mode", u.value("work_mode", std::string("content"))},
                              {"state", sj::str(state)},
                              {"extra", extra},
                              {"presence", presence},
                              {"desktop", desktopNow(m_state, u, day, seen == desktops.constEnd() ? nullptr : &*seen, at)},
                              {"attendance", attendance}});
        }
        long long leaves = 0, corrections = 0, reviews = 0;
        for (const JsonValue &l : std::as_const(m_state).list("leaves"))
            leaves += sj::text(l, "status") == QLatin1String("pending");
        for (const JsonValue &r : m_state.list("corrections"))
            corrections += sj::text(r, "status") == QLatin1String("pending");
        reviews = m_state.awaitingReview();
        const auto n = [&counts](const char *key) { return counts.value(QString::fromLatin1(key)); };
        return {{"date", sj::str(Ist::dateText(today))},
                {"server_now", sj::str(Ist::iso(at))},
                {"live_location", liveOn},
                {"standard_minutes", sj::integer(c, "standard_minutes")},
                {"summary",
                 {{"total", people.size()},
                  {"working", n("working")},
                  {"on_break", n("on_break")},
                  {"at_office", n("at_office")},
                  {"away", n("away")},
                  {"extra", n("extra")},
                  {"done", n("done")},
                  {"not_in", n("not_in")},
                  {"absent", n("absent")},
                  {"leave", n("leave")},
                  {"content", content}}},
                {"pending", {{"leaves", leaves}, {"corrections", corrections}, {"reviews", reviews}}},
                {"people", people}};
    });

    m_router.add("POST", "/admin/attendance/check-in", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue *id = sj::find(call.body, "user_id");
        const JsonValue *user = id && id->is_number_integer() ? m_state.user(static_cast<int>(id->get<long long>())) : nullptr;
        if (!user || StandinState::isAdmin(*user) || !sj::flag(*user, "is_active"))
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no such employee.")};
        const int userId = static_cast<int>(sj::integer(*user, "id"));
        const JsonValue &c = m_state.company();
        const QDateTime current = now();
        const QDate date = Ist::dateOf(current);
        const QDateTime at = chosenTime(call.body, date, current);
        const JsonValue *existing = m_state.day(userId, date);
        if (existing && sj::has(*existing, "check_in"))
            throw ApiError{409, QStringLiteral("already_checked_in"), QStringLiteral("They have already checked in today.")};
        if (m_state.openExtra(userId))
            throw ApiError{409, QStringLiteral("extra_running"), QStringLiteral("Their extra time is still running.")};
        if (DayRules::dayType(m_state, date) != QLatin1String("workday") && !sj::flag(c, "allow_offday_checkin"))
            throw ApiError{422, QStringLiteral("checkin_off"), QStringLiteral("Check-in is turned off today.")};
        if (at < DayRules::windowOpens(c, date) || at >= DayRules::windowCloses(c, date))
            throw ApiError{422, QStringLiteral("window_closed"),
                           QStringLiteral("Check-in is open from %1 to %2 IST.")
                               .arg(Ist::clock12(Ist::timeOf(DayRules::windowOpens(c, date))),
                                    Ist::clock12(Ist::timeOf(DayRules::windowCloses(c, date))))};
        JsonValue &day = m_state.ensureDay(userId, date);
        day["work_mode"] = user->value("work_mode", std::string("content"));
        day["reason"] = nullptr;
        DayRules::openDay(m_state, day, at);
        day["checkin_source"] = "admin";
        m_state.notify(userId, QStringLiteral("admin_checkin"), QStringLiteral("Your admin checked you in"),
                       QStringLiteral("In at %1.").arg(Ist::clock12(Ist::timeOf(at))),
                       {{"type", "admin_checkin"}, {"date", sj::str(Ist::dateText(date))}}, current);
        return DayRules::dayRecord(view(), day);
    });

    m_router.add("POST", "/admin/attendance/:id/check-out", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        bool ok = false;
        const int id = call.params.value(QStringLiteral("id")).toInt(&ok);
        JsonValue *day = ok ? m_state.dayById(id) : nullptr;
        if (!day)
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no such attendance.")};
        if (sj::text(*day, "status") != QLatin1String("checked_in"))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("They are not checked in.")};
        const JsonValue *reasonValue = sj::find(call.body, "reason");
        if (reasonValue && !reasonValue->is_string() && !reasonValue->is_null())
            throw invalid(QStringLiteral("reason must be text."));
        const QString reason = sj::text(call.body, "reason").trimmed();
        if (reason.size() > 500)
            throw invalid(QStringLiteral("The reason can be at most 500 characters long."));
        const QDateTime current = now();
        const QDate date = Ist::parseDate(sj::text(*day, "work_date"));
        const QDateTime at = chosenTime(call.body, date, current);
        if (at <= Ist::parseIso(sj::text(*day, "check_in")))
            throw invalid(QStringLiteral("The check-out must be after the check-in."));
        // Worked on a copy: a refused check-out changes nothing.
        JsonValue updated = *day;
        if (!reason.isEmpty())
            updated["reason"] = sj::str(reason);
        updated["check_out_location"] = nullptr;
        DayRules::closeDay(m_state, updated, at, QStringLiteral("admin"));
        *day = updated;
        const int userId = static_cast<int>(sj::integer(updated, "user_id"));
        const QString out = QStringLiteral("Out at %1.").arg(Ist::clock12(Ist::timeOf(at)));
        m_state.notify(userId, QStringLiteral("admin_checkout"), QStringLiteral("Your admin checked you out"),
                       reason.isEmpty() ? out : out + QLatin1Char(' ') + reason,
                       {{"type", "admin_checkout"}, {"date", sj::str(Ist::dateText(date))}}, current);
        return DayRules::dayRecord(view(), *day);
    });
}
