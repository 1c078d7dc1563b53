// The company's content figures for a range of days.
#include "ist_time.h"
#include "standin_service.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMostDays = 366;

QDate queryDate(const ApiCall &call, const char *key)
{
    const QDate d = Ist::parseDate(call.query(key));
    if (!d.isValid())
        throw invalid(QStringLiteral("%1 must be a date (yyyy-MM-dd).").arg(QLatin1String(key)));
    return d;
}

void add(JsonValue &into, const char *key, long long amount) { into[key] = sj::integer(into, key) + amount; }

JsonValue zeroCounts()
{
    JsonValue c = sj::object();
    for (const char *key : DayRules::kContentKeys)
        c[key] = 0;
    for (const char *key : DayRules::kPromoKeys)
        c[key] = 0;
    return c;
}

void addCounts(JsonValue &into, const JsonValue &counts)
{
    const JsonValue normal = DayRules::normalCounts(counts);
    for (const auto &[key, value] : normal.items())
        add(into, key.c_str(), value.get<long long>());
}

long long total(const JsonValue &counts)
{
    long long sum = 0;
    for (const char *key : DayRules::kContentKeys)
        sum += sj::integer(counts, key);
    return sum;
}

// What everybody did over the range.
struct RangeTally {
    JsonValue trend = sj::array();
    JsonValue people = sj::array();
    JsonValue counts = zeroCounts();
    long long attended = 0, absent = 0, half = 0, late = 0, leave = 0, worked = 0, overtime = 0;
    long long weekdayContent[7] = {};
    long long weekdayAttended[7] = {};
};

RangeTally rangeTally(const DayRules::View &view, const QDate &from, const QDate &to)
{
    RangeTally t;
    QList<const JsonValue *> staff;
    for (const JsonValue &u : view.state.list("users"))
        if (!StandinState::isAdmin(u) && sj::flag(u, "is_active"))
            staff.append(&u);
    QList<JsonValue> people;
    for (const JsonValue *u : staff) {
        JsonValue p = {{"user_id", sj::integer(*u, "id")}, {"name", u->value("name", std::string())}, {"total", 0}};
        p.update(zeroCounts());
        p["worked_minutes"] = 0;
        p["overtime_minutes"] = 0;
        p["half"] = 0;
        p["late"] = 0;
        p["absent"] = 0;
        people.append(p);
    }
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        JsonValue day = {{"date", sj::str(Ist::dateText(d))}};
        JsonValue counts = zeroCounts();
        long long present = 0, half = 0, absent = 0, leave = 0, worked = 0, overtime = 0;
        for (qsizetype i = 0; i < staff.size(); ++i) {
            const int id = static_cast<int>(sj::integer(*staff.at(i), "id"));
            JsonValue &person = people[i];
            JsonValue own = zeroCounts();
            long long ownOvertime = 0;
            for (const JsonValue *s : view.state.extrasOn(id, d)) {
                addCounts(own, s->value("counts", sj::object()));
                ownOvertime += DayRules::extraSeconds(*s, view.now) / 60;
            }
            const JsonValue rec = DayRules::recordOn(view, id, d);
            if (rec.is_object()) {
                const QString status = sj::text(rec, "status");
                present += status == QLatin1String("present") || status == QLatin1String("off_day");
                const bool halfDay = status == QLatin1String("half_day") || status == QLatin1String("short_day");
                half += halfDay;
                absent += status == QLatin1String("absent");
                leave += status == QLatin1String("leave");
                add(person, "half", halfDay);
                add(person, "absent", status == QLatin1String("absent"));
                if (sj::has(rec, "check_in")) {
                    ++t.attended;
                    ++t.weekdayAttended[d.dayOfWeek() - 1];
                    t.late += sj::flag(rec, "is_late");
                    add(person, "late", sj::flag(rec, "is_late"));
                    worked += sj::integer(rec, "worked_minutes");
                    add(person, "worked_minutes", sj::integer(rec, "worked_minutes"));
                    ownOvertime += sj::integer(rec, "overtime_minutes");
                    addCounts(own, rec.value("counts", sj::object()));
                }
            }
            overtime += ownOvertime;
            add(person, "overtime_minutes", ownOvertime);
            for (const auto &[key, value] : own.items()) {
                add(counts, key.c_str(), value.get<long long>());
                add(person, key.c_str(), value.get<long long>());
            }
            add(person, "total", total(own));
        }
        for (const auto &[key, value] : counts.items())
            if (std::find(std::begin(DayRules::kContentKeys), std::end(DayRules::kContentKeys), key) != std::end(DayRules::kContentKeys))
                day[key] = value;
        day["total"] = total(counts);
        day["present"] = present;
        day["half"] = half;
        day["absent"] = absent;
        day["leave"] = leave;
        day["worked_minutes"] = worked;
        day["overtime_minutes"] = overtime;
        t.trend.push_back(day);
        addCounts(t.counts, counts);
        t.weekdayContent[d.dayOfWeek() - 1] += total(counts);
        t.absent += absent;
        t.half += half;
        t.leave += leave;
        t.worked += worked;
        t.overtime += overtime;
    }
    std::stable_sort(people.begin(), people.end(),
                     [](const JsonValue &a, const JsonValue &b) { return sj::integer(a, "total") > sj::integer(b, "total"); });
    for (const JsonValue &p : people)
        t.people.push_back(p);
    return t;
}

// The change from `before` to `now` in percent; null when there was nothing before.
JsonValue change(long long now, long long before)
{
    if (before == 0)
        return nullptr;
    return sj::rounded(100.0 * double(now - before) / double(before), 1);
}

} // namespace

void StandinService::addAdminAnalyticsRoutes()
{
    m_router.add("GET", "/admin/analytics", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDate from = queryDate(call, "from");
        const QDate to = queryDate(call, "to");
        if (to < from)
            throw invalid(QStringLiteral("to cannot be before from."));
        const qint64 length = from.daysTo(to) + 1;
        if (length > kMostDays)
            throw invalid(QStringLiteral("A range can be at most %1 days.").arg(kMostDays));
        const DayRules::View v = view();
        const RangeTally t = rangeTally(v, from, to);
        const RangeTally before = rangeTally(v, from.addDays(-length), from.addDays(-1));

        const long long content = total(t.counts);
        const long long counted = t.attended + t.absent;
        JsonValue kpis = {{"total_content", content},
                          {"content_per_day", sj::rounded(t.attended > 0 ? double(content) / double(t.attended) : 0, 1)},
                          {"attended_days", t.attended},
                          {"attendance_rate", sj::rounded(counted > 0 ? 100.0 * double(t.attended) / double(counted) : 0, 1)},
                          {"absent_days", t.absent},
                          {"worked_minutes", t.worked},
                          {"avg_worked_minutes", sj::rounded(t.attended > 0 ? double(t.worked) / double(t.attended) : 0, 0)},
                          {"overtime_minutes", t.overtime},
                          {"half_days", t.half},
                          {"late_days", t.late},
                          {"leave_days", t.leave},
                          {"counts", t.counts}};

        JsonValue mix = sj::array();
        const long long typed = sj::integer(t.counts, "promo_static_posts") + sj::integer(t.counts, "promo_carousel_posts")
            + sj::integer(t.counts, "promo_reels");
        const std::pair<const char *, const char *> kinds[] = {{"promo_static_posts", "Static posts"},
                                                               {"promo_carousel_posts", "Carousel posts"},
                                                               {"promo_reels", "Reels"}};
        for (const auto &[key, label] : kinds)
            if (sj::integer(t.counts, key) > 0)
                mix.push_back({{"key", key}, {"label", label}, {"value", sj::integer(t.counts, key)}});
        if (const long long other = sj::integer(t.counts, "promotions") - typed; other > 0)
            mix.push_back({{"key", "promo_other"}, {"label", "Type not given"}, {"value", other}});

        JsonValue weekday = sj::array();
        const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        for (int i = 0; i < 7; ++i)
            weekday.push_back({{"day", names[i]},
                               {"average", sj::rounded(t.weekdayAttended[i] > 0 ? double(t.weekdayContent[i]) / double(t.weekdayAttended[i]) : 0, 2)},
                               {"content", t.weekdayContent[i]}});

        return {{"from", sj::str(Ist::dateText(from))},
                {"to", sj::str(Ist::dateText(to))},
                {"kpis", kpis},
                {"changes", {{"total_content", change(content, total(before.counts))},
                             {"overtime_minutes", change(t.overtime, before.overtime)}}},
                {"trend", t.trend},
                {"promotion_mix", mix},
                {"by_employee", t.people},
                {"weekday", weekday}};
    });
}
