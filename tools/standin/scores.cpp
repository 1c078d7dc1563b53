/*
 * Scores people over a range of days and ranks them. The work takes two passes: tally fills the
 * parts that depend on one person alone (hours, attendance, punctuality), then rank fills work and
 * extra, which may need the best figures of the group, and weighs all five into the score. board
 * turns a ranking into rows and compares places with an earlier range. performance picks one
 * person's row from a company-wide board and ranks six months again for the history.
 */
#include "scores.h"

#include "ist_time.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

namespace Scores {

namespace {

// The order is shared by position: tally, rank and rowOf reach the parts by number (1 is hours, 4
// punctuality), so moving a name here means changing those indexes too. The names are also the
// keys looked up in the weights.
const char *const kParts[] = {"work", "hours", "attendance", "extra", "punctuality"};

// One person's tally in plain numbers: a ranking of a large company scores thousands of people
// several times a request, and only the rows sent become JSON.
struct Scored {
    // Points into the state's users list, so a Scored must not outlive that list or a change to
    // it.
    const JsonValue *user = nullptr;
    int userId = 0;
    DayRules::CountSums sums{};
    double points = 0;
    long long worked = 0, overtime = 0, content = 0;
    int workingDays = 0, present = 0, half = 0, absent = 0, onTime = 0, attended = 0, reported = 0, offWorked = 0;
    // The parts as sent (rounded), in the order of kParts, and the total of them.
    std::array<double, 5> parts{};
    double score = 0;
};

QString tierFor(double score)
{
    // Each bound belongs to the higher tier: 85.0 is "Star" and 84.9 "Strong".
    if (score >= 85)
        return QStringLiteral("Star");
    if (score >= 70)
        return QStringLiteral("Strong");
    if (score >= 50)
        return QStringLiteral("Steady");
    return QStringLiteral("Warming up");
}

// `types`: the day type of each day of the range, from its first; `pts` the company's points.
Scored tally(const DayRules::View &view, const JsonValue &user, const Range &range, const QStringList &types,
             const JsonValue &pts)
{
    const StandinState &state = view.state;
    const JsonValue &company = state.company();
    Scored p;
    p.user = &user;
    p.userId = static_cast<int>(sj::integer(user, "id"));
    const QDate &today = view.today;
    const bool hasExtras = state.hasExtras(p.userId);
    // From the day's figures, not its full record (a copy with files, extra time and names, too
    // dear for a year of a large company). A leave or a day without a record adds nothing.
    for (QDate d = range.from; d <= range.to && d <= today; d = d.addDays(1)) {
        // The index is the number of days since range.from, so types must begin on that day. Days
        // after today are not reached, and a running period is measured only on the working days
        // so far.
        const QString &type = types[range.from.daysTo(d)];
        p.workingDays += type == QLatin1String("workday");
        // Comes before the day's figures are asked for, so extra work on a day without a record
        // still adds to overtime, counts and content.
        for (const JsonValue *s : hasExtras ? state.extrasOn(p.userId, d) : QList<const JsonValue *>()) {
            p.overtime += DayRules::extraSeconds(*s, view.now) / 60;
            const JsonValue c = s->value("counts", sj::object());
            DayRules::addNormalCounts(p.sums, c);
            p.content += DayRules::totalContent(c);
        }
        const DayFigures f = DayRules::figuresOn(view, p.userId, d);
        if (!f.hasDay)
            continue;
        p.present += f.status == DayFigures::Present;
        p.half += f.status == DayFigures::HalfDay || f.status == DayFigures::ShortDay;
        p.absent += f.status == DayFigures::Absent;
        p.offWorked += f.status == DayFigures::OffDay;
        // Status is counted above for every day with a record; minutes, counts and punctuality
        // come from attended days only.
        if (!f.attended)
            continue;
        ++p.attended;
        p.onTime += !f.late;
        p.worked += f.worked;
        p.overtime += f.overtime;
        for (size_t i = 0; i < p.sums.size(); ++i)
            p.sums[i] += f.counts[i];
        p.content += f.content;
        p.reported += f.reported;
    }
    // Walks the sums in step with kContentKeys, so their slots must keep that order. With the
    // default points, 2 reels and 1 static post make 2 * 3 + 1 = 7.
    size_t i = 0;
    for (const char *key : DayRules::kContentKeys)
        p.points += p.sums[i++] * sj::number(pts, key);
    // Five working days of 480 standard minutes expect 2400; 1800 worked gives 75, and anything
    // above 2400 stays at 100. Without working days the part is 0, which avoids dividing by zero.
    const double expected = double(p.workingDays) * double(sj::integer(company, "standard_minutes"));
    // work and extra are against the best of the range; rank() fills them in.
    p.parts[1] = sj::round1(expected > 0 ? std::min(100.0, 100.0 * double(p.worked) / expected) : 0);
    // Half and short days weigh one half: 3 present and 2 half out of 5 working days give (3 + 1)
    // / 5, or 80.
    p.parts[2] = sj::round1(p.workingDays > 0 ? std::min(100.0, 100.0 * (p.present + 0.5 * p.half) / p.workingDays) : 0);
    // Measured against attended days, not working days: one late day in four gives 75, however
    // many days were missed.
    p.parts[4] = sj::round1(p.attended > 0 ? 100.0 * p.onTime / p.attended : 0);
    return p;
}

// Everyone's tally over the range, scored and sorted best first.
QList<Scored> rank(const DayRules::View &view, const Range &range, const QString &department)
{
    QList<Scored> people;
    QStringList types; // the same for everyone
    for (QDate d = range.from; d <= range.to; d = d.addDays(1))
        types << DayRules::dayType(view.state, d);
    const JsonValue pts = points(view.state.company());
    for (const JsonValue &u : view.state.list("users")) {
        if (StandinState::isAdmin(u) || !sj::flag(u, "is_active"))
            continue;
        // Filtering happens before the bests are found, so in a department's ranking work and
        // extra are relative to that department, and a person's score can differ from the
        // company-wide one.
        if (!department.isEmpty() && sj::text(u, "department") != department)
            continue;
        people.append(tally(view, u, range, types, pts));
    }
    double bestPoints = 0, bestExtra = 0;
    for (const Scored &p : people) {
        bestPoints = std::max(bestPoints, p.points);
        bestExtra = std::max(bestExtra, double(p.overtime));
    }
    const JsonValue w = weights(view.state.company());
    std::array<double, 5> weight{};
    double weightSum = 0;
    for (size_t i = 0; i < weight.size(); ++i) {
        // A negative weight counts as 0. The weights need not add up to 100, since the score is
        // divided by their sum.
        weight[i] = std::max(0.0, sj::number(w, kParts[i]));
        weightSum += weight[i];
    }
    for (Scored &p : people) {
        // Report writers are measured by the share of attended days with a report (3 of 4 gives
        // 75), the others by points against the best.
        p.parts[0] = StandinState::isReportWriter(*p.user)
            ? sj::round1(p.attended > 0 ? 100.0 * p.reported / p.attended : 0)
            : sj::round1(bestPoints > 0 ? 100.0 * p.points / bestPoints : 0);
        p.parts[3] = sj::round1(bestExtra > 0 ? 100.0 * double(p.overtime) / bestExtra : 0);
        double score = 0;
        for (size_t i = 0; i < weight.size(); ++i)
            score += weight[i] * p.parts[i];
        // Averages the rounded parts, the same figures the row shows. With the default weights,
        // parts of 80, 100, 90, 0 and 100 give (3200 + 2000 + 1800 + 0 + 1000) / 100 = 80.
        p.score = sj::round1(weightSum > 0 ? score / weightSum : 0);
    }
    // People equal on score, points and worked minutes keep their order in the users list, so the
    // same state gives the same places.
    std::stable_sort(people.begin(), people.end(), [](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.points != b.points)
            return a.points > b.points;
        return a.worked > b.worked;
    });
    return people;
}

// The row sent for the person at `place` (from 1) of a ranking.
JsonValue rowOf(const Scored &p, int place)
{
    const JsonValue &user = *p.user;
    JsonValue row = {{"user_id", p.userId},
                     {"name", user.value("name", std::string())},
                     {"department", user.value("department", JsonValue())},
                     {"work_mode", user.value("work_mode", std::string("content"))},
                     {"hours_score", p.parts[1]},
                     {"attendance_score", p.parts[2]},
                     {"punctuality_score", p.parts[4]},
                     {"total_content", p.content},
                     {"counts", DayRules::countsObject(p.sums)},
                     {"points", p.points},
                     {"days_reported", p.reported},
                     {"days_attended", p.attended},
                     {"working_days", p.workingDays},
                     {"days_present", p.present},
                     {"days_half", p.half},
                     {"days_absent", p.absent},
                     {"days_on_time", p.onTime},
                     {"days_off_worked", p.offWorked},
                     {"worked_minutes", p.worked},
                     {"overtime_minutes", p.overtime},
                     {"work_score", p.parts[0]},
                     {"extra_score", p.parts[3]},
                     {"score", p.score},
                     {"rank", place},
                     {"tier", sj::str(tierFor(p.score))}};
    JsonValue badges = sj::array();
    if (place == 1 && p.score > 0)
        badges.push_back("Top of the team");
    // Three attended days are the minimum, so one punctual day earns no badge.
    if (p.attended >= 3 && p.onTime == p.attended)
        badges.push_back("Always on time");
    row["badges"] = badges;
    row["ranked"] = p.attended > 0;
    return row;
}

} // namespace

std::optional<Range> periodRange(const QString &period, const QDate &today)
{
    if (period == QLatin1String("week")) {
        // dayOfWeek runs from 1 on Monday to 7 on Sunday, so a Wednesday goes back two days and a
        // Sunday six.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return Range{monday, monday.addDays(6),
                     QStringLiteral("Week of %1").arg(monday.toString(QStringLiteral("d MMM")))};
    }
    if (period == QLatin1String("month")) {
        const QDate first(today.year(), today.month(), 1);
        return Range{first, first.addMonths(1).addDays(-1), first.toString(QStringLiteral("MMMM yyyy"))};
    }
    if (period == QLatin1String("quarter")) {
        // Quarters count from 0 here: August gives (8 - 1) / 3 = 2, a first month of 7 and the
        // label "Q3".
        const int q = (today.month() - 1) / 3;
        const QDate first(today.year(), q * 3 + 1, 1);
        return Range{first, first.addMonths(3).addDays(-1), QStringLiteral("Q%1 %2").arg(q + 1).arg(today.year())};
    }
    if (period == QLatin1String("year")) {
        const QDate first(today.year(), 1, 1);
        return Range{first, QDate(today.year(), 12, 31), QString::number(today.year())};
    }
    return std::nullopt;
}

Range previous(const QString &period, const Range &range)
{
    // The day before a period's first day lies in the period before it. The dereference needs a
    // period name that periodRange accepts, so callers check the name first.
    return *periodRange(period, range.from.addDays(-1));
}

JsonValue weights(const JsonValue &company)
{
    // The company's object replaces the defaults as a whole; a key it lacks is not filled in from
    // them. points works the same way.
    const JsonValue *w = sj::find(company, "score_weights");
    return w && w->is_object() ? *w
                               : JsonValue{{"work", 40}, {"hours", 20}, {"attendance", 20}, {"extra", 10}, {"punctuality", 10}};
}

JsonValue points(const JsonValue &company)
{
    const JsonValue *p = sj::find(company, "points");
    return p && p->is_object() ? *p
                               : JsonValue{{"static_posts", 1}, {"carousel_posts", 2}, {"reels", 3},
                                           {"promotions", 1}, {"case_studies", 5}};
}

JsonValue board(const DayRules::View &view, const Range &range, const QString &department,
                const std::optional<Range> &before)
{
    const QList<Scored> ranked = rank(view, range, department);
    QHash<int, int> earlier; // person -> place, for those ranked before
    if (before) {
        const QList<Scored> then = rank(view, *before, department);
        // People who attended nothing then get no earlier place, and so no rank_change, though
        // they still take up a place in that ranking.
        for (int i = 0; i < then.size(); ++i)
            if (then[i].attended > 0)
                earlier.insert(then[i].userId, i + 1);
    }
    JsonValue rows = sj::array();
    for (int i = 0; i < ranked.size(); ++i) {
        JsonValue row = rowOf(ranked[i], i + 1);
        // Positive means moved up: from 5th to 2nd is 5 - 2 = 3.
        if (const auto it = earlier.constFind(ranked[i].userId); it != earlier.constEnd())
            row["rank_change"] = *it - (i + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<JsonValue> performance(const DayRules::View &view, int userId, const QString &period)
{
    const QDate today = Ist::dateOf(view.now);
    const auto range = periodRange(period, today);
    if (!range)
        return std::nullopt;
    // Gives null for someone the ranking leaves out, such as an administrator or an inactive user.
    // The explicit return type lets both returns become a JsonValue.
    const auto own = [userId](const JsonValue &rows) -> JsonValue {
        for (const JsonValue &r : rows)
            if (sj::integer(r, "user_id") == userId)
                return r;
        return nullptr;
    };
    const JsonValue rows = board(view, *range, QString(), previous(period, *range));
    JsonValue history = sj::array();
    // Runs from the oldest month to the current one, in August from March to August. Months in
    // which the person attended no day are left out, so the history can be shorter than six.
    for (int back = 5; back >= 0; --back) {
        const QDate inMonth = QDate(today.year(), today.month(), 1).addMonths(-back);
        // Only the place is wanted of the others: their rows are never made.
        const QList<Scored> ranked = rank(view, *periodRange(QStringLiteral("month"), inMonth), QString());
        const auto mine = std::find_if(ranked.cbegin(), ranked.cend(), [userId](const Scored &p) { return p.userId == userId; });
        const JsonValue row = mine == ranked.cend() ? JsonValue() : rowOf(*mine, int(mine - ranked.cbegin()) + 1);
        if (row.is_object() && sj::flag(row, "ranked"))
            history.push_back({{"month", sj::str(inMonth.toString(QStringLiteral("MMM yyyy")))},
                               {"score", row["score"]},
                               {"rank", row["rank"]},
                               {"total_content", row["total_content"]}});
    }
    return JsonValue{{"me", own(rows)},
                     {"team_size", rows.size()},
                     {"range", {{"label", sj::str(range->label)}}},
                     {"rules", {{"weights", weights(view.state.company())}, {"points", points(view.state.company())}}},
                     {"history", history}};
}

} // namespace Scores
