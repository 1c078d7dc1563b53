// One day across the company.
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Builds the administrators' view of one day. The route first groups that day's extra sessions by
// person, then goes once through the active employees, adding each to the totals and to one of two
// lists: report writers or content makers. Each listed person falls into exactly one state (at
// work, not in yet, absent or on leave), so those figures add up to the number of people. The
// helpers decide whether a report was sent, name the state of someone who did not check in, and
// add up content counts.
bool reportSent(const JsonValue &day)
{
    return !sj::text(day, "summary").trimmed().isEmpty() || !day.value("files", sj::array()).empty();
}

// A person's state on the day when they did not check in.
QString absenceOf(const JsonValue &record, bool over)
{
    // A stored leave or absence stands at any hour. Everyone else without a check-in depends on
    // the clock: not_in while the window is open, absent once `over` is true.
    const QString status = sj::text(record, "status");
    if (status == QLatin1String("leave") || status == QLatin1String("absent"))
        return status;
    return over ? QStringLiteral("absent") : QStringLiteral("not_in");
}

// Adds key by key, starting a new key at 0. Values that are not integers are passed over, and so
// is a `counts` that is not an object. {reels: 2} plus {reels: 3, case_studies: 1} gives {reels:
// 5, case_studies: 1}.
void sumCounts(JsonValue &sum, const JsonValue &counts)
{
    if (!counts.is_object())
        return;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->is_number_integer())
            sum[it.key()] = sum.value(it.key(), 0LL) + it->get<long long>();
}

} // namespace

void StandinService::addAdminDailyRoutes()
{
    m_router.add("GET", "/admin/daily", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDateTime at = now();
        const QDate today = Ist::dateOf(at);
        const QString text = call.query("date");
        const QDate date = text.isEmpty() ? today : Ist::parseDate(text);
        if (!date.isValid())
            throw invalid(QStringLiteral("date must be a day as yyyy-MM-dd."));
        const DayRules::View v = view();
        const JsonValue &c = m_state.company();
        const QString dayType = DayRules::dayType(m_state, date);
        const bool workday = dayType == QLatin1String("workday");
        // Past the window's end nobody can still come in: the not-yet-in are absent.
        const bool over = date < today || (date == today && at >= DayRules::windowCloses(c, date));

        // One pass over the sessions of the day, not one per person.
        QHash<int, QList<const JsonValue *>> sessionsOf;
        const std::string wanted = sj::str(Ist::dateText(date));
        for (const JsonValue &x : std::as_const(m_state).list("extra"))
            if (x.value("work_date", std::string()) == wanted)
                sessionsOf[static_cast<int>(sj::integer(x, "user_id"))].append(&x);

        long long people = 0, worked = 0, workingNow = 0, office = 0, home = 0, workedMinutes = 0, late = 0;
        // makersIn counts the content makers who checked in and divides the per-person average;
        // the `makers` figure in the reply counts all those listed.
        long long notIn = 0, absent = 0, leave = 0, writers = 0, sent = 0, total = 0, makersIn = 0, weekTotal = 0;
        JsonValue counts = sj::object();
        JsonValue top = nullptr;
        JsonValue missing = sj::array();
        JsonValue contentPeople = sj::array();
        JsonValue reportPeople = sj::array();
        JsonValue sessions = sj::array();
        long long extraMinutes = 0, extraContent = 0;

        for (const JsonValue &u : m_state.list("users")) {
            if (StandinState::isAdmin(u) || !sj::flag(u, "is_active"))
                continue;
            const int userId = static_cast<int>(sj::integer(u, "id"));
            const bool writer = StandinState::isReportWriter(u);
            // This loop and the one over the sessions come before the `continue` for days off, so
            // the week's content and the extra work include people who are not listed for the day
            // itself.
            for (int back = 0; back < 7; ++back) // a stored day's content, as its figures count it
                if (const DayFigures f = DayRules::figuresOn(v, userId, date.addDays(-back)); f.hasDay)
                    weekTotal += f.content;
            for (const JsonValue *s : sessionsOf.value(userId)) {
                JsonValue session = DayRules::extraSession(v, *s);
                session["work_mode"] = u.value("work_mode", std::string("content"));
                extraMinutes += sj::integer(session, "minutes");
                extraContent += sj::integer(session, "total_content");
                sessions.push_back(std::move(session));
            }

            JsonValue record = DayRules::recordOn(v, userId, date);
            const bool in = record.is_object() && sj::has(record, "check_in");
            // Working from home without office time is a day worked, at home.
            const QList<const JsonValue *> own = sessionsOf.value(userId);
            // Any session of the kind wfh will do, finished or still running.
            const auto homeSession = std::find_if(own.cbegin(), own.cend(), [](const JsonValue *s) {
                return sj::text(*s, "kind") == QLatin1String("wfh");
            });
            // A check-in wins over a session at home: someone with both is counted once, by the
            // location in their record.
            const bool fromHome = !in && homeSession != own.cend();
            // A day off counts only those who worked it.
            if (!in && !fromHome && !workday)
                continue;
            ++people;
            QString status;
            if (fromHome) {
                status = QStringLiteral("wfh");
                ++worked;
                ++home;
                // any_of adds at most 1, so a person with two open sessions still counts as one
                // person working.
                workingNow += std::any_of(own.cbegin(), own.cend(), [](const JsonValue *s) { return !sj::has(*s, "ended_at"); });
            } else if (in) {
                status = sj::text(record, "status");
                ++worked;
                // The comparisons add 0 or 1. A location that is neither office nor home raises
                // neither figure, so the two can add up to less than `worked`.
                workingNow += status == QLatin1String("checked_in");
                const QString where = sj::text(record, "work_location");
                office += where == QLatin1String("office");
                home += where == QLatin1String("home");
                workedMinutes += sj::integer(record, "worked_minutes");
                late += sj::flag(record, "is_late");
                const long long pieces = sj::integer(record, "total_content");
                total += pieces;
                sumCounts(counts, record.value("counts", sj::object()));
                if (!writer) {
                    ++makersIn;
                    // The strict comparison lets the first person in the list keep a tie: with 5,
                    // 8 and 8 pieces the second one stays on top. Nobody gets there with 0 pieces.
                    if (pieces > 0 && (top.is_null() || pieces > top.value("total", 0LL)))
                        top = {{"name", u.value("name", std::string())}, {"total", pieces}};
                }
            } else {
                // The record may still be null here; it is replaced just below, after the status
                // has been decided. absenceOf gives one of three values, so exactly one of the
                // next counters goes up.
                status = absenceOf(record, over);
                notIn += status == QLatin1String("not_in");
                absent += status == QLatin1String("absent");
                leave += status == QLatin1String("leave");
            }
            // Gives people without a record the same keys as the others, with zeros and empty
            // values, so a client need not handle a null attendance. A record that does exist
            // keeps its own status, even where the entry's status says wfh.
            if (record.is_null())
                record = {{"user_id", userId}, {"work_date", wanted}, {"status", sj::str(status)}, {"check_in", nullptr},
                          {"check_out", nullptr}, {"worked_minutes", 0}, {"total_content", 0},
                          {"counts", DayRules::normalCounts(sj::object())}, {"summary", ""}, {"reason", nullptr},
                          {"files", sj::array()}};
            JsonValue entry = {{"user_id", userId},
                               {"name", u.value("name", std::string())},
                               {"employee_code", u.value("employee_code", std::string())},
                               {"department", u.value("department", std::string())},
                               {"status", sj::str(status)}};
            if (writer) {
                ++writers;
                // Worked out before the record is moved into the entry below; afterwards `record`
                // must not be read. Only writers who checked in can be missing a report: of 5
                // writers with 3 in and 2 reports, sent is 2 and missing names 1.
                const bool has = in && reportSent(record);
                sent += has;
                if (in && !has)
                    missing.push_back(u.value("name", std::string()));
                entry["has_report"] = has;
                entry["attendance"] = std::move(record);
                reportPeople.push_back(std::move(entry));
            } else {
                entry["attendance"] = std::move(record);
                contentPeople.push_back(std::move(entry));
            }
        }

        const long long makers = static_cast<long long>(contentPeople.size());
        JsonValue content = {{"total", total},
                             {"per_person", sj::round1(makersIn > 0 ? double(total) / double(makersIn) : 0)},
                             {"week_average", sj::round1(double(weekTotal) / 7)},
                             {"makers", makers},
                             {"counts", DayRules::normalCounts(counts)}};
        // The key is left out when no content maker produced anything, so clients must expect it
        // to be absent.
        if (!top.is_null())
            content["top"] = top;
        return {{"date", sj::str(Ist::dateText(date))},
                {"day_type", sj::str(dayType)},
                {"calendar_items", DayRules::calendarItems(m_state, date)},
                {"summary",
                 {{"people", people},
                  {"worked", worked},
                  {"working_now", workingNow},
                  {"office", office},
                  {"home", home},
                  {"worked_minutes", workedMinutes},
                  {"late", late},
                  {"not_in", notIn},
                  {"absent", absent},
                  {"leave", leave}}},
                {"content", content},
                {"reports", {{"sent", sent}, {"writers", writers}, {"missing", missing}}},
                {"content_people", contentPeople},
                {"report_people", reportPeople},
                {"extra", {{"minutes", extraMinutes}, {"total_content", extraContent}, {"sessions", sessions}}}};
    });
}
