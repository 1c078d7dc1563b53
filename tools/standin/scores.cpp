#include "scores.h"

#include "ist_time.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace Scores {

namespace {

const char *const kParts[] = {"work", "hours", "attendance", "extra", "punctuality"};
struct Scored {
    JsonValue row;
    double points = 0;
    double overtime = 0;
    int attended = 0;
};

QString tierFor(double score)
{
    if (score >= 85)
        return QStringLiteral("Star");
    if (score >= 70)
        return QStringLiteral("Strong");
    if (score >= 50)
        return QStringLiteral("Steady");
    return QStringLiteral("Warming up");
}

// `types`: the day type of each day of the range, from its first.
Scored tally(const DayRules::View &view, const JsonValue &user, const Range &range, const QStringList &types)
{
    const StandinState &state = view.state;
    const JsonValue &company = state.company();
    const JsonValue pts = points(company);
    const int userId = static_cast<int>(sj::integer(user, "id"));
    const QDate &today = view.today;
    DayRules::CountSums sums{};
    long long worked = 0, overtime = 0, content = 0;
    int workingDays = 0, present = 0, half = 0, absent = 0, onTime = 0, attended = 0, reported = 0, offWorked = 0;
    // From the day's figures, not its full record (a copy with files, extra time and names, too
    // dear for a year of a large company). A leave or a day without a record adds nothing.
    for (QDate d = range.from; d <= range.to && d <= today; d = d.addDays(1)) {
        const QString &type = types[range.from.daysTo(d)];
        workingDays += type == QLatin1String("workday");
        for (const JsonValue *s : state.extrasOn(userId, d)) {
            overtime += DayRules::extraSeconds(*s, view.now) / 60;
            const JsonValue c = s->value("counts", sj::object());
            DayRules::addNormalCounts(sums, c);
            content += DayRules::totalContent(c);
        }
        const DayFigures f = DayRules::figuresOn(view, userId, d);
        if (!f.hasDay)
            continue;
        present += f.status == DayFigures::Present;
        half += f.status == DayFigures::HalfDay || f.status == DayFigures::ShortDay;
        absent += f.status == DayFigures::Absent;
        offWorked += f.status == DayFigures::OffDay;
        if (!f.attended)
            continue;
        ++attended;
        onTime += !f.late;
        worked += f.worked;
        overtime += f.overtime;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += f.counts[i];
        content += f.content;
        reported += f.reported;
    }
    const JsonValue counts = DayRules::countsObject(sums);
    double pointTotal = 0;
    for (const char *key : DayRules::kContentKeys)
        pointTotal += sj::integer(counts, key) * sj::number(pts, key);
    const double expected = double(workingDays) * double(sj::integer(company, "standard_minutes"));

    Scored p;
    p.points = pointTotal;
    p.overtime = double(overtime);
    p.attended = attended;
    p.row = {{"user_id", userId},
             {"name", user.value("name", std::string())},
             {"department", user.value("department", JsonValue())},
             {"work_mode", user.value("work_mode", std::string("content"))},
             {"hours_score", sj::round1(expected > 0 ? std::min(100.0, 100.0 * double(worked) / expected) : 0)},
             {"attendance_score", sj::round1(workingDays > 0 ? std::min(100.0, 100.0 * (present + 0.5 * half) / workingDays) : 0)},
             {"punctuality_score", sj::round1(attended > 0 ? 100.0 * onTime / attended : 0)},
             {"total_content", content},
             {"counts", counts},
             {"points", pointTotal},
             {"days_reported", reported},
             {"days_attended", attended},
             {"working_days", workingDays},
             {"days_present", present},
             {"days_half", half},
             {"days_absent", absent},
             {"days_on_time", onTime},
             {"days_off_worked", offWorked},
             {"worked_minutes", worked},
             {"overtime_minutes", overtime}};
    if (StandinState::isReportWriter(user))
        p.row["work_score"] = sj::round1(attended > 0 ? 100.0 * reported / attended : 0);
    return p;
}

JsonValue rank(const DayRules::View &view, const Range &range, const QString &department)
{
    QList<Scored> people;
    QStringList types; // the same for everyone
    for (QDate d = range.from; d <= range.to; d = d.addDays(1))
        types << DayRules::dayType(view.state, d);
    for (const JsonValue &u : view.state.list("users")) {
        if (StandinState::isAdmin(u) || !sj::flag(u, "is_active"))
            continue;
        if (!department.isEmpty() && sj::text(u, "department") != department)
            continue;
        people.append(tally(view, u, range, types));
    }
    double bestPoints = 0, bestExtra = 0;
    for (const Scored &p : people) {
        bestPoints = std::max(bestPoints, p.points);
        bestExtra = std::max(bestExtra, p.overtime);
    }
    const JsonValue w = weights(view.state.company());
    double weightSum = 0;
    for (const char *part : kParts)
        weightSum += std::max(0.0, sj::number(w, part));
    for (Scored &p : people) {
        if (!p.row.contains("work_score"))
            p.row["work_score"] = sj::round1(bestPoints > 0 ? 100.0 * p.points / bestPoints : 0);
        p.row["extra_score"] = sj::round1(bestExtra > 0 ? 100.0 * p.overtime / bestExtra : 0);
        double score = 0;
        for (const char *part : kParts)
            score += std::max(0.0, sj::number(w, part)) * sj::number(p.row, (std::string(part) + "_score").c_str());
        p.row["score"] = sj::round1(weightSum > 0 ? score / weightSum : 0);
    }
    std::stable_sort(people.begin(), people.end(), [](const Scored &a, const Scored &b) {
        const double sa = sj::number(a.row, "score"), sb = sj::number(b.row, "score");
        if (sa != sb)
            return sa > sb;
        if (a.points != b.points)
            return a.points > b.points;
        return sj::integer(a.row, "worked_minutes") > sj::integer(b.row, "worked_minutes");
    });
    JsonValue rows = sj::array();
    int place = 0;
    for (Scored &p : people) {
        const double score = sj::number(p.row, "score");
        p.row["rank"] = ++place;
        p.row["tier"] = sj::str(tierFor(score));
        JsonValue badges = sj::array();
        if (place == 1 && score > 0)
            badges.push_back("Top of the team");
        if (p.attended >= 3 && sj::integer(p.row, "days_on_time") == p.attended)
            badges.push_back("Always on time");
        p.row["badges"] = badges;
        p.row["ranked"] = p.attended > 0;
        rows.push_back(p.row);
    }
    return rows;
}

} // namespace

std::optional<Range> periodRange(const QString &period, const QDate &today)
{
    if (period == QLatin1String("week")) {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return Range{monday, monday.addDays(6),
                     QStringLiteral("Week of %1").arg(monday.toString(QStringLiteral("d MMM")))};
    }
    if (period == QLatin1String("month")) {
        const QDate first(today.year(), today.month(), 1);
        return Range{first, first.addMonths(1).addDays(-1), first.toString(QStringLiteral("MMMM yyyy"))};
    }
    if (period == QLatin1String("quarter")) {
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
    return *periodRange(period, range.from.addDays(-1));
}

JsonValue weights(const JsonValue &company)
{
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
    JsonValue rows = rank(view, range, department);
    if (!before)
        return rows;
    QHash<long long, long long> earlier;
    for (const JsonValue &r : rank(view, *before, department))
        if (sj::flag(r, "ranked"))
            earlier.insert(sj::integer(r, "user_id"), sj::integer(r, "rank"));
    for (JsonValue &r : rows) {
        const long long id = sj::integer(r, "user_id");
        if (earlier.contains(id))
            r["rank_change"] = earlier.value(id) - sj::integer(r, "rank");
    }
    return rows;
}

std::optional<JsonValue> performance(const DayRules::View &view, int userId, const QString &period)
{
    const QDate today = Ist::dateOf(view.now);
    const auto range = periodRange(period, today);
    if (!range)
        return std::nullopt;
    const auto own = [userId](const JsonValue &rows) -> JsonValue {
        for (const JsonValue &r : rows)
            if (sj::integer(r, "user_id") == userId)
                return r;
        return nullptr;
    };
    const JsonValue rows = board(view, *range, QString(), previous(period, *range));
    JsonValue history = sj::array();
    for (int back = 5; back >= 0; --back) {
        const QDate inMonth = QDate(today.year(), today.month(), 1).addMonths(-back);
        const JsonValue row = own(board(view, *periodRange(QStringLiteral("month"), inMonth), QString()));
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
