// The company's content figures for a range of days.
#include "ist_time.h"
#include "standin_service.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers an administrator's request for the content, attendance and time figures of a date range,
// and sets two of the totals against the equally long range just before it. The route checks the
// dates, takes one view of the data and runs the same tally over both ranges. The tally goes day
// by day and person by person, adding what it finds to sums for the day, the person, the weekday
// and the range. Rates, averages and the promotion mix are then derived from the finished sums,
// without another look at the records.
constexpr int kMostDays = 366;

// Refuses the call with a message naming the parameter when its date cannot be read, so the range
// arithmetic in the handler works on valid dates only.
QDate queryDate(const ApiCall &call, const char *key)
{
    const QDate d = Ist::parseDate(call.query(key));
    if (!d.isValid())
        throw invalid(QStringLiteral("%1 must be a date (yyyy-MM-dd).").arg(QLatin1String(key)));
    return d;
}

// What everybody did over the range.
struct RangeTally {
    JsonValue trend = sj::array();
    JsonValue people = sj::array();
    DayRules::CountSums counts{};
    // Person-days, except worked and overtime, which are minutes: ten people attending five days
    // each make attended 50.
    long long attended = 0, absent = 0, half = 0, late = 0, leave = 0, worked = 0, overtime = 0;
    // Index 0 is Monday and index 6 Sunday, since QDate numbers weekdays from 1.
    long long weekdayContent[7] = {};
    long long weekdayAttended[7] = {};
};

// Summed in plain numbers and made into JSON once: a year of a large company is millions of
// person-days.
struct PersonTally {
    // Points into the state's user list and owns nothing, so that list must not change while the
    // tally runs.
    const JsonValue *user = nullptr;
    int id = 0;
    bool hasExtras = false; // asked once: most people have no extra time on any day
    DayRules::CountSums counts{};
    long long total = 0, worked = 0, overtime = 0, half = 0, late = 0, absent = 0;
};

// Both ends of the range are included. People are picked by their flags as they stand now, so
// somebody inactive today is missing from past days as well.
RangeTally rangeTally(const DayRules::View &view, const QDate &from, const QDate &to)
{
    RangeTally t;
    QList<PersonTally> people;
    for (const JsonValue &u : view.state.list("users"))
        if (!StandinState::isAdmin(u) && sj::flag(u, "is_active"))
            people.append({&u, static_cast<int>(sj::integer(u, "id"))});
    for (PersonTally &person : people)
        person.hasExtras = view.state.hasExtras(person.id);
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        DayRules::CountSums counts{};
        long long present = 0, half = 0, absent = 0, leave = 0, worked = 0, overtime = 0;
        for (PersonTally &person : people) {
            DayRules::CountSums own{};
            long long ownOvertime = 0;
            // Extras are added whatever the day's status turns out to be, so extra content on a
            // day without attendance still counts.
            for (const JsonValue *s : person.hasExtras ? view.state.extrasOn(person.id, d) : QList<const JsonValue *>()) {
                DayRules::addNormalCounts(own, s->value("counts", sj::object()));
                // Each extra is cut to whole minutes by itself: two of 90 seconds add 2 minutes,
                // not 3.
                ownOvertime += DayRules::extraSeconds(*s, view.now) / 60;
            }
            const DayFigures f = DayRules::figuresOn(view, person.id, d);
            // A day without a status adds nothing in this block, but the extras gathered above
            // still reach the sums below it.
            if (f.status != DayFigures::None) {
                present += f.status == DayFigures::Present || f.status == DayFigures::OffDay;
                const bool halfDay = f.status == DayFigures::HalfDay || f.status == DayFigures::ShortDay;
                half += halfDay;
                absent += f.status == DayFigures::Absent;
                leave += f.status == DayFigures::Leave;
                person.half += halfDay;
                person.absent += f.status == DayFigures::Absent;
                // Lateness, worked minutes, ordinary overtime and ordinary counts come from
                // attended days only. They join the extras already held in own and ownOvertime, so
                // the steps after this block add both kinds at once.
                if (f.attended) {
                    ++t.attended;
                    ++t.weekdayAttended[d.dayOfWeek() - 1];
                    t.late += f.late;
                    person.late += f.late;
                    worked += f.worked;
                    person.worked += f.worked;
                    ownOvertime += f.overtime;
                    for (size_t i = 0; i < own.size(); ++i)
                        own[i] += f.counts[i];
                }
            }
            overtime += ownOvertime;
            person.overtime += ownOvertime;
            for (size_t i = 0; i < own.size(); ++i) {
                counts[i] += own[i];
                person.counts[i] += own[i];
            }
            person.total += DayRules::contentOf(own);
        }
        JsonValue day = {{"date", sj::str(Ist::dateText(d))}};
        // Keys and sums are paired by position, so kContentKeys has to keep the order of
        // CountSums.
        size_t i = 0;
        for (const char *key : DayRules::kContentKeys)
            day[key] = counts[i++];
        day["total"] = DayRules::contentOf(counts);
        day["present"] = present;
        day["half"] = half;
        day["absent"] = absent;
        day["leave"] = leave;
        day["worked_minutes"] = worked;
        day["overtime_minutes"] = overtime;
        t.trend.push_back(day);
        // addNormalCounts reads a JSON object, so the day's sums are turned into one before they
        // join the range.
        DayRules::addNormalCounts(t.counts, DayRules::countsObject(counts));
        t.weekdayContent[d.dayOfWeek() - 1] += DayRules::contentOf(counts);
        t.absent += absent;
        t.half += half;
        t.leave += leave;
        t.worked += worked;
        t.overtime += overtime;
    }
    // Highest content first; the stable sort leaves people with equal totals in the order of the
    // user list.
    std::stable_sort(people.begin(), people.end(), [](const PersonTally &a, const PersonTally &b) { return a.total > b.total; });
    for (const PersonTally &p : people) {
        JsonValue row = {{"user_id", sj::integer(*p.user, "id")}, {"name", p.user->value("name", std::string())}, {"total", p.total}};
        row.update(DayRules::countsObject(p.counts));
        row["worked_minutes"] = p.worked;
        row["overtime_minutes"] = p.overtime;
        row["half"] = p.half;
        row["late"] = p.late;
        row["absent"] = p.absent;
        t.people.push_back(std::move(row));
    }
    return t;
}

// The change from `before` to `now` in percent; null when there was nothing before.
JsonValue change(long long now, long long before)
{
    // This also keeps the division below from having a zero base. From 40 to 50 gives 25, from 40
    // to 30 gives -25.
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
        // daysTo leaves out the first day, hence the 1: from the 1st to the 7th is 7 days.
        const qint64 length = from.daysTo(to) + 1;
        if (length > kMostDays)
            throw invalid(QStringLiteral("A range can be at most %1 days.").arg(kMostDays));
        // Both tallies share this view, so they are measured against the same moment and the same
        // records.
        const DayRules::View v = view();
        const RangeTally t = rangeTally(v, from, to);
        // The earlier range ends the day before `from`: for the 8th to the 14th, length is 7 and
        // this covers the 1st to the 7th.
        const RangeTally before = rangeTally(v, from.addDays(-length), from.addDays(-1));

        const long long content = DayRules::contentOf(t.counts);
        const JsonValue counts = DayRules::countsObject(t.counts);
        // Leave is not added to the base of the attendance rate: 18 attended and 2 absent days
        // give 90 percent, however many leave days there were.
        const long long counted = t.attended + t.absent;
        // Averages divide by attended person-days, not calendar days: 120 pieces of content over
        // 50 attended days are 2.4 per day. With nobody attending, the checks give 0 in place of a
        // division by zero.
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
                          {"counts", counts}};

        JsonValue mix = sj::array();
        const long long typed = sj::integer(counts, "promo_static_posts") + sj::integer(counts, "promo_carousel_posts")
            + sj::integer(counts, "promo_reels");
        const std::pair<const char *, const char *> kinds[] = {{"promo_static_posts", "Static posts"},
                                                               {"promo_carousel_posts", "Carousel posts"},
                                                               {"promo_reels", "Reels"}};
        for (const auto &[key, label] : kinds)
            if (sj::integer(counts, key) > 0)
                mix.push_back({{"key", key}, {"label", label}, {"value", sj::integer(counts, key)}});
        // What the three kinds do not account for: 10 promotions with 4 static, 2 carousel and 1
        // reel leave 3 here. Like the kinds above, an empty remainder gets no entry.
        if (const long long other = sj::integer(counts, "promotions") - typed; other > 0)
            mix.push_back({{"key", "promo_other"}, {"label", "Type not given"}, {"value", other}});

        JsonValue weekday = sj::array();
        const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        // All seven days are listed even when the range misses some; a weekday nobody attended has
        // average 0, though content from extras can still show beside it.
        for (int i = 0; i < 7; ++i)
            weekday.push_back({{"day", names[i]},
                               {"average", sj::rounded(t.weekdayAttended[i] > 0 ? double(t.weekdayContent[i]) / double(t.weekdayAttended[i]) : 0, 2)},
                               {"content", t.weekdayContent[i]}});

        return {{"from", sj::str(Ist::dateText(from))},
                {"to", sj::str(Ist::dateText(to))},
                {"kpis", kpis},
                {"changes", {{"total_content", change(content, DayRules::contentOf(before.counts))},
                             {"overtime_minutes", change(t.overtime, before.overtime)}}},
                {"trend", t.trend},
                {"promotion_mix", mix},
                {"by_employee", t.people},
                {"weekday", weekday}};
    });
}
