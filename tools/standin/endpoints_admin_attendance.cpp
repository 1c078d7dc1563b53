// Everyone's attendance days, read and corrected by an administrator.
#include "input_checks.h"
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Registers two routes, both narrowed to administrators by requireAdmin. The GET walks the asked
// days from newest to oldest, tests each employee's figures against one filter, and builds full
// records just for the requested page. The POST sets one employee's day by hand: it checks the
// whole body first, throwing on the first bad value, and only then changes the stored day, so a
// refused request leaves that day as it was. The helpers turn query and body values into numbers,
// times and text, with fixed rules for missing, null and malformed input.
constexpr int kDefaultLimit = 30;
// A larger limit is cut down to this without an error, so limit=500 gives a page of 100.
constexpr int kMaxLimit = 100;
constexpr int kMaxDays = 400;
constexpr int kMaxBreakMinutes = 24 * 60;

const QStringList kFilters = {QStringLiteral("absent"), QStringLiteral("half"),  QStringLiteral("late"),
                              QStringLiteral("overtime"), QStringLiteral("leave"), QStringLiteral("review")};
const QStringList kModes = {QStringLiteral("auto"), QStringLiteral("present"), QStringLiteral("half_day"),
                            QStringLiteral("absent"), QStringLiteral("leave")};
// The counts a correction may send. The POST route does not store promo_other under its own name;
// it goes into promotions.
const char *const kCorrectionCountKeys[] = {"static_posts",        "carousel_posts", "reels",      "promo_static_posts",
                                   "promo_reels",         "promo_carousel_posts", "promo_other", "case_studies"};

// A query number: `fallback` when not given, else a whole number of at least `least`.
long long queryNumber(const ApiCall &call, const char *key, long long fallback, long long least)
{
    const QString text = call.query(key).trimmed();
    // The fallback is not held to `least`. The user_id filter relies on this: it falls back to 0,
    // meaning everyone, while a 0 typed into the query is refused because its least is 1.
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const long long value = text.toLongLong(&ok, 10);
    // toLongLong also clears ok on overflow and on trailing characters, so 12abc is refused
    // instead of being read as 12.
    if (!ok || value < least)
        throw invalid(QStringLiteral("%1 must be a whole number of at least %2.").arg(QString::fromLatin1(key)).arg(least));
    return value;
}

// A body value that must be a whole number (a JSON integer or a real without a fraction).
std::optional<long long> wholeValue(const JsonValue *value)
{
    return value ? Checks::wholeOf(*value) : std::nullopt;
}

// A missing key and a JSON null both mean "no time given". Anything else must be a string that
// Ist::parseHm accepts; a number or a malformed time throws, so a typing error cannot pass for an
// empty field.
std::optional<QTime> bodyTime(const JsonValue &body, const char *key)
{
    const JsonValue *value = sj::find(body, key);
    if (!value || value->is_null())
        return std::nullopt;
    const std::optional<QTime> hm = value->is_string() ? Ist::parseHm(sj::text(*value)) : std::nullopt;
    if (!hm)
        throw invalid(QStringLiteral("%1 must be a time such as 09:05, or null.").arg(QString::fromLatin1(key)));
    return hm;
}

// Missing and null both give an empty string, while a number or a boolean throws instead of being
// turned into text.
QString bodyText(const JsonValue &body, const char *key)
{
    const JsonValue *value = sj::find(body, key);
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        throw invalid(QStringLiteral("%1 must be text.").arg(QString::fromLatin1(key)));
    return sj::text(*value);
}

// Accepts true, the number 1 (also 1.0) and the string "1". Everything else is false, including 2
// and the string "true", and nothing here throws.
bool truthy(const JsonValue *value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() == 1;
    return value->is_string() && value->get<std::string>() == "1";
}

} // namespace

void StandinService::addAdminAttendanceRoutes()
{
    m_router.add("GET", "/admin/attendance", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const DayRules::View v = view();
        const QDate today = Ist::dateOf(v.now);
        const QDate to = call.query("to").isEmpty() ? today : Ist::parseDate(call.query("to"));
        // The default start hangs on `to`, not on today, so giving `to` alone still yields 30
        // days: 29 days back plus the end day.
        const QDate from = call.query("from").isEmpty() ? to.addDays(-29) : Ist::parseDate(call.query("from"));
        if (!from.isValid() || !to.isValid() || from > to)
            throw invalid(QStringLiteral("from and to must be dates (yyyy-MM-dd), from not after to."));
        // daysTo leaves out one end. A difference of 399 is 400 days with both ends counted and
        // passes; 400 is refused.
        if (from.daysTo(to) >= kMaxDays)
            throw invalid(QStringLiteral("Ask for at most %1 days at once.").arg(kMaxDays));
        const QString status = call.query("status");
        if (!status.isEmpty() && !kFilters.contains(status))
            throw invalid(QStringLiteral("status must be one of: ") + kFilters.join(QStringLiteral(", ")) + QLatin1Char('.'));
        const long long limit = std::min<long long>(queryNumber(call, "limit", kDefaultLimit, 1), kMaxLimit);
        const long long offset = queryNumber(call, "offset", 0, 0);
        const long long onlyUser = queryNumber(call, "user_id", 0, 1);

        // People in name order.
        QList<const JsonValue *> people;
        for (const JsonValue &u : m_state.list("users"))
            if (!StandinState::isAdmin(u) && (onlyUser == 0 || sj::integer(u, "id") == onlyUser))
                people.append(&u);
        // The sort is stable, so people whose names differ only in case keep the order of the user
        // list. Paging needs the same order on every request, or rows would repeat or vanish
        // between pages.
        std::stable_sort(people.begin(), people.end(), [](const JsonValue *a, const JsonValue *b) {
            return sj::text(*a, "name").compare(sj::text(*b, "name"), Qt::CaseInsensitive) < 0;
        });
        QList<int> ids;
        for (const JsonValue *u : people)
            ids.append(static_cast<int>(sj::integer(*u, "id")));

        // Matched on the days' figures: a year of a large company is most of a million days.
        long long total = 0;
        // Holds user and day pairs only; the costlier recordOn runs later, for at most `limit` of
        // them.
        QList<QPair<int, QDate>> page;
        for (QDate d = to; d >= from; d = d.addDays(-1)) {
            for (const int userId : ids) {
                const DayFigures f = DayRules::figuresOn(v, userId, d);
                bool match = false;
                // A day with nothing stored is listed only if its figures say leave, and then only
                // without a filter or with the leave filter. Other empty days are passed over,
                // even when no filter is set.
                if (!f.hasDay) {
                    match = f.status == DayFigures::Leave && (status.isEmpty() || status == QLatin1String("leave"));
                } else if (status.isEmpty()) {
                    match = true;
                } else if (status == QLatin1String("absent")) {
                    match = f.status == DayFigures::Absent;
                } else if (status == QLatin1String("half")) {
                    match = f.status == DayFigures::HalfDay;
                } else if (status == QLatin1String("late")) {
                    match = f.lateUnexcused;
                } else if (status == QLatin1String("leave")) {
                    match = f.status == DayFigures::Leave;
                } else if (status == QLatin1String("review")) {
                    match = f.needsReview;
                } else {
                    // Only "overtime" can reach this branch, because status was checked against
                    // kFilters. A filter added to that list needs its own branch above, or it
                    // would behave as overtime.
                    match = f.attended && f.overtime > 0;
                }
                if (!match)
                    continue;
                // total doubles as the index of the current match. With offset 30 and limit 30,
                // matches 30 to 59 go on the page, and the loop runs on to the end because the
                // reply carries the count of all matches.
                if (total >= offset && total < offset + limit)
                    page.append({userId, d});
                ++total;
            }
        }
        JsonValue rows = sj::array();
        for (const auto &[userId, date] : page)
            rows.push_back(DayRules::recordOn(v, userId, date));
        return {{"rows", rows}, {"total", total}};
    });

    m_router.add("POST", "/admin/attendance", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue &body = call.body;
        const std::optional<long long> id = wholeValue(sj::find(body, "user_id"));
        const JsonValue *user = id ? m_state.user(static_cast<int>(*id)) : nullptr;
        // An administrator's id gets the same 404 as an unknown one, since administrators have no
        // attendance to correct here.
        if (!user || StandinState::isAdmin(*user))
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no such employee.")};
        const int userId = static_cast<int>(*id);
        const QDateTime current = now();
        const QDate today = Ist::dateOf(current);
        const QDate date = Ist::parseDate(sj::text(body, "work_date"));
        if (!date.isValid())
            throw invalid(QStringLiteral("work_date must be a date (yyyy-MM-dd)."));
        if (date > today)
            throw invalid(QStringLiteral("That day has not come yet."));
        const QString mode = sj::text(body, "status");
        if (!kModes.contains(mode))
            throw invalid(QStringLiteral("status must be one of: ") + kModes.join(QStringLiteral(", ")) + QLatin1Char('.'));
        // True for auto, present and half_day. For the other two modes the times and counts sent
        // are dropped further down.
        const bool worked = mode != QLatin1String("absent") && mode != QLatin1String("leave");

        // Both times are parsed whatever the mode, so a malformed time is refused even for an
        // absence, where a well-formed one is ignored.
        const std::optional<QTime> inTime = bodyTime(body, "check_in");
        const std::optional<QTime> outTime = bodyTime(body, "check_out");
        const QDateTime in = worked && inTime ? Ist::at(date, *inTime) : QDateTime();
        // Both times are placed on the same date, so a shift past midnight cannot be entered:
        // 22:00 to 06:00 fails the order check below.
        const QDateTime out = worked && outTime ? Ist::at(date, *outTime) : QDateTime();
        if (out.isValid() && !in.isValid())
            throw invalid(QStringLiteral("Enter the check-in time as well."));
        if (in.isValid() && out.isValid() && out <= in)
            throw invalid(QStringLiteral("Check-out must be after check-in."));
        if ((in.isValid() && in > current) || (out.isValid() && out > current))
            throw invalid(QStringLiteral("The times cannot be later than now."));
        // In auto mode the status is worked out from the times, so a check-in is required, and a
        // check-out too unless the day is today and may still be running. The modes present and
        // half_day go through without any times.
        if (mode == QLatin1String("auto") && !in.isValid())
            throw invalid(QStringLiteral("Enter the check-in time, or choose another status."));
        if (mode == QLatin1String("auto") && !out.isValid() && date != today)
            throw invalid(QStringLiteral("Enter the check-out time, or choose another status."));

        // An empty break keeps the breaks as recorded.
        std::optional<long long> breakMinutes;
        if (const JsonValue *value = sj::find(body, "break_minutes"); value && !value->is_null()) {
            std::optional<long long> minutes = wholeValue(value);
            if (value->is_string()) {
                const QString text = sj::text(*value).trimmed();
                // An empty string becomes -1, which means keep. A failed parse leaves 0 in
                // minutes, which would pass as "no break", so the value is reset and the range
                // check below refuses it.
                bool ok = text.isEmpty();
                if (!ok)
                    minutes = text.toLongLong(&ok, 10);
                if (!ok)
                    minutes.reset();
                else if (text.isEmpty())
                    minutes = -1;
            }
            if (!minutes || *minutes < -1 || *minutes > kMaxBreakMinutes)
                throw invalid(QStringLiteral("Break minutes must be a whole number of minutes."));
            if (*minutes >= 0)
                breakMinutes = *minutes;
        }
        // Compared in seconds. From 09:00 to 10:00 is 3600 seconds, so a break of 60 minutes
        // passes and 61 (3660 seconds) is refused. Without a check-out there is no full span to
        // compare with, and the check is skipped.
        if (breakMinutes && in.isValid() && out.isValid() && *breakMinutes * 60 > in.secsTo(out))
            throw invalid(QStringLiteral("The break is longer than the time between check-in and check-out."));

        // -1 keeps what is stored; promo_other is stored as what the total holds beyond the typed three.
        QHash<QString, long long> sent;
        for (const char *key : kCorrectionCountKeys) {
            const JsonValue *value = sj::find(body, key);
            // A key left out of the body counts as -1, so a client may send just the counts it
            // wants to change.
            const std::optional<long long> n = value ? wholeValue(value) : std::optional<long long>(-1);
            if (!n || *n < -1 || *n > Checks::kMostCount)
                throw invalid(QStringLiteral("%1 must be a whole number up to %2, or -1 to keep it.")
                                  .arg(QString::fromLatin1(key))
                                  .arg(Checks::kMostCount));
            sent.insert(QString::fromLatin1(key), *n);
        }
        const QString reason = bodyText(body, "reason");
        if (reason.size() > 255)
            throw invalid(QStringLiteral("The reason can be at most 255 characters."));
        const QString summary = bodyText(body, "summary");
        Checks::checkText(summary, QStringLiteral("The report"), 10000, Checks::Lines::many);
        const QString notes = bodyText(body, "notes");
        Checks::checkText(notes, QStringLiteral("Notes"), 2000, Checks::Lines::many);

        // Nothing above this line changes the day. Keep new checks above it, or a refused request
        // could leave a half-made correction behind.
        JsonValue &day = m_state.ensureDay(userId, date);
        // A separate copy of the old counts. storedCount reads from it while the new counts are
        // being built, so the two do not mix.
        const JsonValue stored = DayRules::normalCounts(day.value("counts", sj::object()));
        long long typed = 0;
        for (const char *key : {"promo_static_posts", "promo_reels", "promo_carousel_posts"})
            typed += sj::integer(stored, key);
        // With 10 stored promotions, of which 3 static, 2 reels and 1 carousel, promo_other comes
        // out as 10 - 6 = 4. The max keeps it at 0 when the typed three add up to more than the
        // total.
        const auto storedCount = [&](const char *key) {
            return QLatin1String(key) == QLatin1String("promo_other") ? std::max<long long>(0, sj::integer(stored, "promotions") - typed)
                                                                      : sj::integer(stored, key);
        };
        JsonValue counts = sj::object();
        long long promotions = 0;
        for (const char *key : kCorrectionCountKeys) {
            // A day not worked gets 0 for every count, whatever was sent. Otherwise -1 takes the
            // stored figure: in the example above, sending only promo_reels=5 gives promotions of
            // 3 + 5 + 1 + 4 = 13.
            const long long n = worked ? (sent.value(QString::fromLatin1(key)) < 0 ? storedCount(key) : sent.value(QString::fromLatin1(key))) : 0;
            if (QLatin1String(key).startsWith(QLatin1String("promo_")))
                promotions += n;
            if (QLatin1String(key) != QLatin1String("promo_other"))
                counts[key] = n;
        }
        counts["promotions"] = promotions;
        day["counts"] = DayRules::normalCounts(counts);

        // Everything that belongs to a worked day is cleared by hand here, because retime is
        // called only in the other branch.
        if (!worked) {
            day["check_in"] = nullptr;
            day["check_out"] = nullptr;
            day["breaks"] = sj::array();
            day["work_location"] = nullptr;
            day["checkout_source"] = nullptr;
            day["is_late"] = false;
            day["late_minutes"] = 0;
            day["status"] = sj::str(mode);
        } else {
            day["check_in"] = in.isValid() ? JsonValue(sj::str(Ist::iso(in))) : JsonValue();
            day["check_out"] = out.isValid() ? JsonValue(sj::str(Ist::iso(out))) : JsonValue();
            // A location already on the day is kept; office is filled in only where there is none.
            if (in.isValid() && !sj::has(day, "work_location"))
                day["work_location"] = "office";
            day["checkout_source"] = out.isValid() ? JsonValue("admin") : JsonValue();
            // Without a check-in the recorded breaks have nothing to belong to, so they are
            // emptied even if no break length was sent.
            if (breakMinutes || !in.isValid()) {
                // One break of the given length, in the middle of the day.
                JsonValue breaks = sj::array();
                if (breakMinutes && *breakMinutes > 0 && in.isValid()) {
                    const qint64 span = out.isValid() ? in.secsTo(out) : in.secsTo(current);
                    // From 09:00 to 18:00 is 540 minutes; a 60 minute break starts (540 - 60) / 2
                    // = 240 minutes in, at 13:00. On a day without check-out the span runs to now
                    // and may be shorter than the break; the max then puts the start at check-in,
                    // not before it.
                    const QDateTime start = in.addSecs(std::max<qint64>(0, (span - *breakMinutes * 60) / 2));
                    breaks.push_back({{"started_at", sj::str(Ist::iso(start))},
                                      {"ended_at", sj::str(Ist::iso(start.addSecs(*breakMinutes * 60)))},
                                      {"source", "admin"}});
                }
                day["breaks"] = breaks;
            }
            DayRules::retime(m_state, day, date, current, mode == QLatin1String("auto"));
            // Written after retime, so that a status chosen by the administrator is the one that
            // stays.
            if (mode != QLatin1String("auto"))
                day["status"] = sj::str(mode);
        }
        // From here on a field left out is not kept, unlike the counts: a missing late_excused
        // becomes false, and a missing reason, summary or notes becomes empty. The client has to
        // send these back on each correction.
        day["late_excused"] = truthy(sj::find(body, "late_excused"));
        day["reason"] = sj::str(reason);
        day["summary"] = sj::str(summary);
        day["notes"] = sj::str(notes);
        day["reviewed"] = true;
        day["edited_by"] = call.userId;
        day["edited_at"] = sj::str(Ist::iso(current));
        // A new view is taken for the reply, after all changes to the day are made.
        return DayRules::dayRecord(view(), day);
    });
}
