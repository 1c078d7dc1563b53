// What the employee looks back on and asks for: the work history, the month calendar,
// leave requests and time corrections.
#include "ist_time.h"
#include "standin_service.h"

namespace {


const char *const kRecordCountKeys[] = {"static_posts", "carousel_posts", "reels", "promotions", "case_studies",
                                    "promo_static_posts", "promo_reels", "promo_carousel_posts"};
const QStringList kLeaveTypes = {QStringLiteral("casual"), QStringLiteral("sick"), QStringLiteral("paid"),
                                 QStringLiteral("unpaid"), QStringLiteral("other")};

// A row as the employee sees it.
// Figures of a run of days, the same for the period, a week or a month.
struct DaysTally {
    JsonValue counts = DayRules::normalCounts(sj::object());
    long long content = 0, worked = 0, overtime = 0;
    int present = 0, half = 0, absent = 0, leave = 0;

    void addCounts(const JsonValue &c)
    {
        for (const char *key : kRecordCountKeys)
            counts[key] = counts[key].get<long long>() + sj::integer(c, key);
        content += DayRules::totalContent(c);
    }

    void add(const JsonValue &record, const QList<const JsonValue *> &sessions, const QDateTime &now)
    {
        if (record.is_object()) {
            const QString status = sj::text(record, "status");
            present += status == QLatin1String("present");
            half += status == QLatin1String("half_day") || status == QLatin1String("short_day");
            absent += status == QLatin1String("absent");
            leave += status == QLatin1String("leave");
            worked += sj::integer(record, "worked_minutes");
            overtime += sj::integer(record, "overtime_minutes");
            addCounts(record.value("counts", sj::object()));
        }
        for (const JsonValue *s : sessions) {
            overtime += DayRules::extraSeconds(*s, now) / 60;
            addCounts(s->value("counts", sj::object()));
        }
    }

    JsonValue figures() const
    {
        return {{"counts", counts},         {"total_content", content}, {"worked_minutes", worked},
                {"overtime_minutes", overtime}, {"days_present", present}, {"days_half", half},
                {"days_absent", absent}};
    }
};

JsonValue withoutOwner(const JsonValue &l)
{
    JsonValue row = l;
    row.erase("user_id");
    return row;
}

} // namespace

void StandinService::addRecordRoutes()
{
    m_router.add("GET", "/work/history", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const DayRules::View v = view();
        const QDate today = Ist::dateOf(v.now);
        const QString group = call.query("group").isEmpty() ? QStringLiteral("day") : call.query("group");
        if (group != QLatin1String("day") && group != QLatin1String("week") && group != QLatin1String("month"))
            throw invalid(QStringLiteral("group must be day, week or month."));
        const QDate to = call.query("to").isEmpty() ? today : Ist::parseDate(call.query("to"));
        const QDate from = call.query("from").isEmpty() ? today.addDays(-29) : Ist::parseDate(call.query("from"));
        if (!from.isValid() || !to.isValid() || from > to)
            throw invalid(QStringLiteral("from and to must be dates (yyyy-MM-dd), from not after to."));
        if (from.daysTo(to) > 400)
            throw invalid(QStringLiteral("Ask for at most 400 days at once."));

        DaysTally total;
        JsonValue days = sj::array();
        QList<QPair<QString, DaysTally>> buckets; // newest first
        QList<QString> labels;
        for (QDate d = to; d >= from; d = d.addDays(-1)) {
            const JsonValue record = DayRules::recordOn(v, call.userId, d);
            const auto sessions = m_state.extrasOn(call.userId, d);
            if (record.is_object())
                days.push_back(record);
            total.add(record, sessions, v.now);
            if (group == QLatin1String("day"))
                continue;
            const QDate start = group == QLatin1String("week") ? d.addDays(1 - d.dayOfWeek()) : QDate(d.year(), d.month(), 1);
            const QString key = Ist::dateText(start);
            if (buckets.isEmpty() || buckets.last().first != key) {
                buckets.append({key, DaysTally()});
                labels.append(group == QLatin1String("week")
                                  ? QStringLiteral("Week of %1").arg(start.toString(QStringLiteral("d MMM")))
                                  : start.toString(QStringLiteral("MMMM yyyy")));
            }
            buckets.last().second.add(record, sessions, v.now);
        }
        JsonValue bucketList = sj::array();
        for (qsizetype i = 0; i < buckets.size(); ++i) {
            JsonValue b = {{"key", sj::str(buckets.at(i).first)}, {"label", sj::str(labels.at(i))}};
            b.update(buckets.at(i).second.figures());
            bucketList.push_back(std::move(b));
        }
        return {{"group", sj::str(group)},
                {"from", sj::str(Ist::dateText(from))},
                {"to", sj::str(Ist::dateText(to))},
                {"totals", total.figures()},
                {"days", days},
                {"buckets", bucketList}};
    });

    m_router.add("GET", "/work/month", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const DayRules::View v = view();
        const QString month = call.query("month").isEmpty() ? Ist::dateOf(v.now).toString(QStringLiteral("yyyy-MM"))
                                                             : call.query("month");
        const QDate first = Ist::parseDate(month + QStringLiteral("-01"));
        if (!first.isValid() || month.size() != 7)
            throw invalid(QStringLiteral("month must be yyyy-MM."));
        DaysTally tally;
        JsonValue days = sj::array();
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
            const JsonValue record = DayRules::recordOn(v, call.userId, d);
            tally.add(record, m_state.extrasOn(call.userId, d), v.now);
            days.push_back({{"date", sj::str(Ist::dateText(d))},
                            {"day_type", sj::str(DayRules::dayType(m_state, d))},
                            {"items", DayRules::calendarItems(m_state, d)},
                            {"attendance", record}});
        }
        return {{"month", sj::str(month)},
                {"days", days},
                {"summary",
                 {{"present", tally.present},
                  {"half_day", tally.half},
                  {"absent", tally.absent},
                  {"leave", tally.leave},
                  {"worked_minutes", tally.worked},
                  {"total_content", tally.content}}}};
    });

    m_router.add("GET", "/leaves", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue rows = sj::array();
        const JsonValue &all = std::as_const(m_state).list("leaves");
        // A cancelled request is the employee's own undoing: it leaves the list.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (sj::integer(*it, "user_id") == call.userId && sj::text(*it, "status") != QLatin1String("cancelled"))
                rows.push_back(withoutOwner(*it));
        return rows;
    });

    m_router.add("POST", "/leaves", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const QDate from = Ist::parseDate(sj::text(call.body, "from_date"));
        const QDate to = Ist::parseDate(sj::text(call.body, "to_date"));
        const QString type = sj::text(call.body, "leave_type");
        const QString reason = sj::text(call.body, "reason").trimmed();
        if (!from.isValid() || !to.isValid() || from > to)
            throw invalid(QStringLiteral("Choose the leave dates, the first not after the last."));
        if (from.daysTo(to) >= 90)
            throw invalid(QStringLiteral("Ask for at most 90 days at once."));
        if (!kLeaveTypes.contains(type))
            throw invalid(QStringLiteral("Choose a leave type."));
        if (reason.isEmpty() || reason.size() > 500)
            throw invalid(QStringLiteral("Please add a reason of at most 500 characters."));
        for (const JsonValue &l : std::as_const(m_state).list("leaves")) {
            const QString status = sj::text(l, "status");
            if (sj::integer(l, "user_id") != call.userId
                || (status != QLatin1String("pending") && status != QLatin1String("approved")))
                continue;
            if (Ist::parseDate(sj::text(l, "from_date")) <= to && from <= Ist::parseDate(sj::text(l, "to_date")))
                throw ApiError{409, QStringLiteral("overlap"),
                               QStringLiteral("You already asked for leave on some of these days.")};
        }
        const QDateTime at = now();
        JsonValue row = {{"id", m_state.nextId("leave")},
                         {"user_id", call.userId},
                         {"from_date", sj::str(Ist::dateText(from))},
                         {"to_date", sj::str(Ist::dateText(to))},
                         {"leave_type", sj::str(type)},
                         {"days", from.daysTo(to) + 1},
                         {"reason", sj::str(reason)},
                         {"status", "pending"},
                         {"decision_note", nullptr},
                         {"created_at", sj::str(Ist::iso(at))}};
        m_state.list("leaves").push_back(row);
        m_state.notifyAdmins(QStringLiteral("leave_request"), QStringLiteral("%1 asked for leave").arg(sj::text(user, "name")),
                             reason, {{"type", "leave_request"}, {"date", sj::str(Ist::dateText(from))}}, at);
        return withoutOwner(row);
    });

    m_router.add("DELETE", "/leaves/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        bool ok = false;
        const long long id = call.params.value(QStringLiteral("id")).toLongLong(&ok);
        for (JsonValue &l : m_state.list("leaves")) {
            if (!ok || sj::integer(l, "id") != id || sj::integer(l, "user_id") != call.userId)
                continue;
            if (sj::text(l, "status") != QLatin1String("pending"))
                throw ApiError{409, QStringLiteral("not_pending"), QStringLiteral("Only a pending request can be cancelled.")};
            l["status"] = "cancelled";
            return sj::object();
        }
        throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That request does not exist.")};
    });

    m_router.add("GET", "/corrections", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue rows = sj::array();
        const JsonValue &all = m_state.list("corrections");
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (sj::integer(*it, "user_id") == call.userId)
                rows.push_back(withoutOwner(*it));
        return rows;
    });

    m_router.add("POST", "/corrections", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const QDateTime at = now();
        const QDate date = Ist::parseDate(sj::text(call.body, "work_date"));
        if (!date.isValid() || date > Ist::dateOf(at))
            throw invalid(QStringLiteral("Choose a day up to today."));
        const auto timeOf = [&](const char *key) -> std::optional<QTime> {
            const JsonValue *v = sj::find(call.body, key);
            if (!v || v->is_null())
                return std::nullopt;
            const auto t = Ist::parseHm(sj::text(*v));
            if (!t)
                throw invalid(QStringLiteral("%1 must be HH:MM or null.").arg(QLatin1String(key)));
            return t;
        };
        const auto in = timeOf("check_in");
        const auto out = timeOf("check_out");
        if (!in && !out)
            throw invalid(QStringLiteral("Choose the correct check-in or check-out time"));
        if (in && out && *in >= *out)
            throw invalid(QStringLiteral("The check-out time must be after the check-in time."));
        const QString reason = sj::text(call.body, "reason").trimmed();
        if (reason.isEmpty() || reason.size() > 500)
            throw invalid(QStringLiteral("Please add a reason of at most 500 characters."));
        const JsonValue current = DayRules::recordOn(view(), call.userId, date);
        JsonValue row = {{"id", m_state.nextId("correction")},
                         {"user_id", call.userId},
                         {"work_date", sj::str(Ist::dateText(date))},
                         {"check_in", in ? JsonValue(sj::str(Ist::hmText(*in))) : JsonValue()},
                         {"check_out", out ? JsonValue(sj::str(Ist::hmText(*out))) : JsonValue()},
                         {"reason", sj::str(reason)},
                         {"status", "pending"},
                         {"decision_note", nullptr},
                         {"current_status", current.is_object() ? current["status"] : JsonValue()},
                         {"created_at", sj::str(Ist::iso(at))}};
        m_state.list("corrections").push_back(row);
        m_state.notifyAdmins(QStringLiteral("correction_request"),
                             QStringLiteral("%1 asked for a time correction").arg(sj::text(user, "name")), reason,
                             {{"type", "correction_request"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return withoutOwner(row);
    });
}
