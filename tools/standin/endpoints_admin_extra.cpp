// Extra-time and work-from-home sessions as administrators review them: a period's totals,
// people and sessions; sessions ended or removed.
#include "ist_time.h"
#include "standin_service.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A missing and an empty parameter both mean the fallback. Any other text that is not a date is
// refused, not replaced by the default.
QDate dateParam(const ApiCall &call, const char *key, const QDate &fallback)
{
    const std::optional<QString> text = call.queryValue(key);
    if (!text || text->isEmpty())
        return fallback;
    const QDate date = Ist::parseDate(*text);
    if (!date.isValid())
        throw invalid(QStringLiteral("%1 must be a day as yyyy-MM-dd.").arg(QString::fromLatin1(key)));
    return date;
}

// Returns a pointer into the stored list, so writing through it changes the state directly. It is
// never null, because an unknown or non-numeric id throws. Adding or erasing sessions can leave
// the pointer invalid.
JsonValue *sessionById(StandinState &state, const ApiCall &call)
{
    bool ok = false;
    const long long id = call.params.value(QStringLiteral("id")).toLongLong(&ok);
    if (ok)
        for (JsonValue &s : state.list("extra"))
            if (sj::integer(s, "id") == id)
                return &s;
    throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That extra time is not on record.")};
}

// Running sums for one person within the chosen period. `days` is a set of work_date texts, so two
// sessions on the same date count as one day but two sessions.
struct PersonExtra {
    QString name;
    QSet<QString> days;
    long long sessions = 0, content = 0, minutes = 0;
};

} // namespace

void StandinService::addAdminExtraRoutes()
{
    m_router.add("GET", "/admin/extra", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDate today = Ist::dateOf(now());
        const QDate to = dateParam(call, "to", today);
        // Both ends are included, so 29 days back makes 30 days: a `to` of 30 March starts on 1
        // March. The start follows `to`, not today, when only `to` is sent.
        const QDate from = dateParam(call, "from", to.addDays(-29));
        if (from > to)
            throw invalid(QStringLiteral("from must not be after to."));
        // Left unset for no filter. A number that belongs to nobody is not an error and simply
        // matches no session.
        std::optional<long long> userId;
        if (const std::optional<QString> text = call.queryValue("user_id"); text && !text->isEmpty()) {
            bool ok = false;
            userId = text->toLongLong(&ok);
            if (!ok)
                throw invalid(QStringLiteral("user_id must be a number."));
        }
        // Empty means both kinds.
        const QString kind = call.queryValue("kind").value_or(QString());
        if (!kind.isEmpty() && kind != QLatin1String("wfh") && kind != QLatin1String("after_hours"))
            throw invalid(QStringLiteral("kind must be wfh or after_hours."));

        // One pass over every session; "yyyy-MM-dd" texts compare in calendar order.
        const std::string first = sj::str(Ist::dateText(from));
        const std::string last = sj::str(Ist::dateText(to));
        const DayRules::View v = view();
        QList<JsonValue> picked;
        for (const JsonValue &s : std::as_const(m_state).list("extra")) {
            // A session without a work_date yields an empty text, which sorts before any date and
            // is skipped.
            const std::string date = s.value("work_date", std::string());
            if (date < first || date > last)
                continue;
            if (userId && sj::integer(s, "user_id") != *userId)
                continue;
            if (!kind.isEmpty() && sj::text(s, "kind") != kind)
                continue;
            // The filters read the stored record, so this is worked out only for sessions that
            // will be shown.
            JsonValue session = DayRules::extraSession(v, s);
            // A session without a mode of its own takes its owner's, and "content" if the owner is
            // gone or has none.
            if (!session.value("work_mode", JsonValue()).is_string()) {
                const JsonValue *owner = m_state.user(static_cast<int>(sj::integer(s, "user_id")));
                session["work_mode"] = owner ? owner->value("work_mode", std::string("content")) : "content";
            }
            picked.append(std::move(session));
        }
        // Newest start first, compared as parsed times and not as text. Sessions that started at
        // the same moment are ordered by higher id.
        std::stable_sort(picked.begin(), picked.end(), [](const JsonValue &a, const JsonValue &b) {
            const QDateTime x = Ist::parseIso(sj::text(a, "started_at"));
            const QDateTime y = Ist::parseIso(sj::text(b, "started_at"));
            if (x != y)
                return x > y;
            return sj::integer(a, "id") > sj::integer(b, "id");
        });

        long long minutes = 0, running = 0, wfh = 0, afterHours = 0, content = 0;
        QHash<long long, PersonExtra> people;
        QList<long long> order;
        JsonValue sessions = sj::array();
        // Each session is moved into the answer at the end of its round, so everything needed from
        // it has to be read before that.
        for (JsonValue &s : picked) {
            const long long m = sj::integer(s, "minutes");
            const long long pieces = sj::integer(s, "total_content");
            minutes += m;
            content += pieces;
            // A running session adds 1. Any kind other than after_hours goes to `wfh`, so the two
            // minute sums always add up to `minutes`.
            running += sj::flag(s, "running");
            (sj::text(s, "kind") == QLatin1String("after_hours") ? afterHours : wfh) += m;
            const long long owner = sj::integer(s, "user_id");
            // `order` remembers first appearance, because a QHash has no dependable order. The
            // name comes from the person's newest session in the period.
            if (!people.contains(owner)) {
                order.append(owner);
                people[owner].name = sj::text(s, "employee_name");
            }
            // Taken after the insertion above and fetched anew each round, since inserting into
            // the hash can invalidate a reference to an entry.
            PersonExtra &p = people[owner];
            p.days.insert(sj::text(s, "work_date"));
            ++p.sessions;
            p.content += pieces;
            p.minutes += m;
            sessions.push_back(std::move(s));
        }
        // Most extra time first; the order of first appearance (newest) breaks ties.
        std::stable_sort(order.begin(), order.end(), [&people](long long a, long long b) { return people[a].minutes > people[b].minutes; });
        JsonValue list = sj::array();
        for (long long id : order) {
            const PersonExtra &p = people[id];
            list.push_back({{"user_id", id}, {"name", sj::str(p.name)}, {"days", p.days.size()}, {"sessions", p.sessions},
                            {"total_content", p.content}, {"minutes", p.minutes}});
        }
        // Returns the dates actually used, so a caller who sent none can see the default period.
        return {{"from", sj::str(Ist::dateText(from))},
                {"to", sj::str(Ist::dateText(to))},
                {"totals",
                 {{"minutes", minutes}, {"sessions", sessions.size()}, {"running", running}, {"wfh_minutes", wfh},
                  {"after_hours_minutes", afterHours}, {"total_content", content}, {"people", order.size()}}},
                {"people", list},
                {"sessions", sessions}};
    });

    m_router.add("POST", "/admin/extra/:id/stop", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // A reference to the stored session: the assignments below are the change itself, with no
        // separate write back.
        JsonValue &session = *sessionById(m_state, call);
        // Stopping twice is refused, which keeps the first end time and its source from being
        // overwritten and the person from being notified again.
        if (sj::has(session, "ended_at"))
            throw ApiError{409, QStringLiteral("not_running"), QStringLiteral("This extra time has already ended.")};
        // Read once, so the stored end, the time in the message and the minutes counted all refer
        // to the same moment.
        const QDateTime at = now();
        session["ended_at"] = sj::str(Ist::iso(at));
        session["end_source"] = "admin";
        const int userId = static_cast<int>(sj::integer(session, "user_id"));
        const bool afterHours = sj::text(session, "kind") == QLatin1String("after_hours");
        // The attached date is the session's work_date, which need not be the day on which it was
        // ended.
        m_state.notify(userId, QStringLiteral("extra_stop"),
                       afterHours ? QStringLiteral("Your admin ended your extra time") : QStringLiteral("Your admin ended your work from home"),
                       QStringLiteral("Ended at %1 · %2 minutes.").arg(Ist::clock12(Ist::timeOf(at))).arg(DayRules::extraSeconds(session, at) / 60),
                       {{"type", "extra_stop"}, {"date", session.value("work_date", std::string())}}, at);
        // The view is taken after the changes, so the answer describes the ended session.
        return {{"session", DayRules::extraSession(view(), session)}};
    });

    m_router.add("DELETE", "/admin/extra/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue *session = sessionById(m_state, call);
        // The photos go with it: their records and their stored bytes.
        QSet<long long> photoIds;
        // Entries that are not whole numbers are passed over. Without a files array the set stays
        // empty and no file is removed.
        if (const JsonValue *ids = sj::find(*session, "files"); ids && ids->is_array())
            for (const JsonValue &id : *ids)
                if (id.is_number_integer())
                    photoIds.insert(id.get<long long>());
        JsonValue &files = m_state.list("files");
        // The iterator moves on by hand only when a record is kept. erase() already returns the
        // one after the removed record, so stepping again would skip it.
        for (auto f = files.begin(); f != files.end();) {
            if (!photoIds.contains(sj::integer(*f, "id"))) {
                ++f;
                continue;
            }
            // Copied out before the record is erased, because both removals below need the name.
            const QString stored = sj::text(*f, "stored");
            m_uploads.remove(stored);
            // The copy on disk exists only as a possibility when an upload folder is set. The
            // result is not checked, so a file already gone does not stop the removal.
            if (!m_uploadDir.isEmpty())
                QFile::remove(QDir(m_uploadDir).filePath(stored));
            f = files.erase(f);
        }
        JsonValue &all = m_state.list("extra");
        // Copied before the erase: `session` points into this same list, and remove_if moves other
        // sessions over its place. Reading the id through the pointer during the pass could
        // compare against the wrong session.
        const long long id = sj::integer(*session, "id");
        all.erase(std::remove_if(all.begin(), all.end(), [id](const JsonValue &s) { return sj::integer(s, "id") == id; }), all.end());
        return {{"removed", true}};
    });
}
