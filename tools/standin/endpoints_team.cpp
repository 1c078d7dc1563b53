// What the employee reads about the team: targets, the leaderboard, the own performance
// record; and the desktop activity that the tracker uploads.
#include "ist_time.h"
#include "scores.h"
#include "standin_service.h"

#include <QRegularExpression>
#include <QSet>

namespace {


// Each record covers one minute, so 10000 of them hold just under seven days of nonstop tracking
// from one device (10000 / 1440 = 6.9). The count runs per user, across all of that user's
// devices.
constexpr int kMaxActivityPerUser = 10000;

// Values are compared as JSON, type included, so a number 7 in the list does not match a text "7".
// An audience other than the three handled here, such as "all", falls through to the last line and
// is for everyone.
bool targetIsFor(const JsonValue &target, const JsonValue &user)
{
    const QString audience = sj::text(target, "audience");
    const JsonValue values = target.value("audience_values", sj::array());
    if (audience == QLatin1String("departments"))
        return std::find(values.begin(), values.end(), user.value("department", JsonValue())) != values.end();
    if (audience == QLatin1String("designations"))
        return std::find(values.begin(), values.end(), user.value("designation", JsonValue())) != values.end();
    if (audience == QLatin1String("people"))
        return std::find(values.begin(), values.end(), user.value("id", JsonValue())) != values.end();
    return true;
}

// Works on a copy, so the stored target stays as it is. The added fields depend on today's date
// and are worked out again at each read.
JsonValue targetView(const StandinState &state, const JsonValue &target, const QDate &today)
{
    JsonValue out = target;
    const QDate start = Ist::parseDate(sj::text(target, "start_date"));
    const QDate end = Ist::parseDate(sj::text(target, "end_date"));
    // Both end dates belong to the target: it is active on its start date and still active on its
    // end date.
    const QString state_ = today < start ? QStringLiteral("upcoming") : today > end ? QStringLiteral("ended")
                                                                                    : QStringLiteral("active");
    out["state"] = sj::str(state_);
    // Today counts as a day left: with the end three days away this gives 3 + 1 = 4, and on the
    // last day 1. Upcoming and ended targets both give 0.
    out["days_left"] = state_ == QLatin1String("active") ? today.daysTo(end) + 1 : 0;
    const QString period = sj::text(target, "period");
    out["period_label"] = sj::str(period == QLatin1String("day")     ? QStringLiteral("Daily")
                                  : period == QLatin1String("week")  ? QStringLiteral("Weekly")
                                  : period == QLatin1String("month") ? QStringLiteral("Monthly")
                                                                     : QStringLiteral("%1 to %2").arg(
                                                                           start.toString(QStringLiteral("d MMM")),
                                                                           end.toString(QStringLiteral("d MMM"))));
    if (sj::text(target, "kind") == QLatin1String("reach")) {
        const double current = sj::number(target, "current_reach");
        const double goal = sj::number(target, "target_reach");
        // Scaling by 1000 before rounding and dividing by 10 after it keeps one decimal of the
        // percentage: 1234 of 5000 gives 246.8, rounded to 247, so 24.7. A goal of zero or less
        // gives 0 instead of a division by zero. Nothing caps the result at 100.
        out["progress"] = goal > 0 ? std::round(1000.0 * current / goal) / 10.0 : 0.0;
    } else {
        out["progress"] = nullptr;
    }
    const QString audience = sj::text(target, "audience");
    QStringList names;
    // Texts are shown as they are, while integers are taken as user ids and replaced by names. An
    // id without a user adds nothing to the label.
    for (const JsonValue &v : target.value("audience_values", sj::array())) {
        if (v.is_string())
            names.append(sj::text(v));
        else if (const JsonValue *u = v.is_number_integer() ? state.user(v.get<int>()) : nullptr)
            names.append(sj::text(*u, "name"));
    }
    out["audience_label"] = sj::str(audience == QLatin1String("all") || names.isEmpty() ? QStringLiteral("Everyone")
                                                                                        : names.join(QStringLiteral(", ")));
    return out;
}

// The upload route copies the five fields tested here straight into its record, so a field added
// there needs its own test here.
bool validSample(const JsonValue &s)
{
    static const QRegularExpression minute(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    if (!s.is_object() || !minute.match(sj::text(s, "minute")).hasMatch())
        return false;
    // A count must be a JSON integer from the given low to 60: a missing key, 5.0 or 61 all fail.
    // A sample with no tracked time is refused, while zero input, keyboard or mouse is fine.
    const auto count = [&](const char *key, int low) {
        const JsonValue *v = sj::find(s, key);
        return v && v->is_number_integer() && v->get<long long>() >= low && v->get<long long>() <= 60;
    };
    return count("tracked", 1) && count("input", 0) && count("keyboard", 0) && count("mouse", 0);
}

} // namespace

void StandinService::addTeamRoutes()
{
    m_router.add("GET", "/targets", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        // Taken once, so that all targets in a reply are judged against the same day even around
        // midnight.
        const QDate today = Ist::dateOf(now());
        JsonValue targets = sj::array();
        for (const JsonValue &t : m_state.list("targets"))
            if (StandinState::isAdmin(user) || targetIsFor(t, user))
                targets.push_back(targetView(m_state, t, today));
        return {{"platforms", m_state.list("platforms")}, {"targets", targets}};
    });

    m_router.add("GET", "/leaderboard", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        // Administrators see the board even when it is turned off. Everyone else is stopped here
        // before a score is computed, which is why the reply below can state "hidden" as false.
        if (!StandinState::isAdmin(user) && !sj::flag(m_state.company(), "leaderboard_visible"))
            throw ApiError{403, QStringLiteral("hidden"), QStringLiteral("The leaderboard is turned off.")};
        const QString period = call.query("period").isEmpty() ? QStringLiteral("month") : call.query("period");
        // The range is empty for an unknown period, so it has to be tested before it is
        // dereferenced for the board, the comparison range and the reply.
        const auto range = Scores::periodRange(period, Ist::dateOf(now()));
        if (!range)
            throw invalid(QStringLiteral("period must be week, month, quarter or year."));
        const JsonValue rows = Scores::board(view(), *range, call.query("department"), Scores::previous(period, *range));
        return {{"rows", rows},
                {"range", {{"label", sj::str(range->label)},
                           {"from", sj::str(Ist::dateText(range->from))},
                           {"to", sj::str(Ist::dateText(range->to))}}},
                {"weights", Scores::weights(m_state.company())},
                {"hidden", false}};
    });

    m_router.add("GET", "/performance/me", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const QString period = call.query("period").isEmpty() ? QStringLiteral("month") : call.query("period");
        // The company's leaderboard switch is not consulted here: the user id comes from the call,
        // not from the query, so people read their own record.
        const std::optional<JsonValue> own = Scores::performance(view(), call.userId, period);
        if (!own)
            throw invalid(QStringLiteral("period must be week, month, quarter or year."));
        return *own;
    });

    m_router.add("POST", "/activity", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        // The list may be left out. Nothing is stored then, but the caller still gets the tracking
        // state in the reply.
        const JsonValue *samples = sj::find(call.body, "samples");
        if (samples && !samples->is_array())
            throw invalid(QStringLiteral("samples must be a list."));
        if (samples && samples->size() > 1000)
            throw invalid(QStringLiteral("Send at most 1000 samples at once."));
        const QDateTime at = now();
        JsonValue &store = m_state.list("activity");
        // Shortened before the search for repeats, because stored records hold the shortened form.
        // Comparing the full text would miss a repeat from a device with a longer id.
        const QString device = sj::text(call.body, "device_id").left(64);
        // A sample sent again (its upload's reply was lost) has the id of one already stored
        // from the same device: it is taken as delivered and not counted twice.
        QSet<QString> known;
        for (const JsonValue &s : store)
            if (sj::has(s, "id") && sj::text(s, "device_id") == device)
                known.insert(sj::text(s, "id"));
        int accepted = 0;
        // A bad sample is skipped rather than refusing the batch, which the tracker would resend forever.
        for (const JsonValue &s : samples ? *samples : sj::array()) {
            if (!validSample(s))
                continue;
            // Counted before the test for repeats, so a batch of one new, one repeated and one
            // malformed sample reports 2 accepted and stores 1.
            ++accepted;
            const JsonValue *id = sj::find(s, "id");
            // A sample without a text id cannot be recognised when it comes again, so it is stored
            // each time.
            const QString sampleId = id && id->is_string() ? sj::text(s, "id").left(64) : QString();
            if (!sampleId.isEmpty() && known.contains(sampleId))
                continue;
            JsonValue record = {{"user_id", call.userId},
                                {"device_id", sj::str(device)},
                                {"device_name", sj::str(sj::text(call.body, "device_name").left(64))},
                                {"minute", s["minute"]},
                                {"tracked", s["tracked"]},
                                {"input", s["input"]},
                                {"keyboard", s["keyboard"]},
                                {"mouse", s["mouse"]}};
            if (!sampleId.isEmpty()) {
                record["id"] = sj::str(sampleId);
                // Remembered at once, so that an id occurring twice in the same batch is also
                // stored once.
                known.insert(sampleId);
            }
            store.push_back(std::move(record));
        }
        int mine = 0;
        for (const JsonValue &s : store)
            mine += sj::integer(s, "user_id") == call.userId;
        // New records go to the end, so walking from the front drops the ones received first: with
        // 10003 records the user's first three go and other users' stay. erase() returns the
        // following element, which is why the iterator advances only in the other branch.
        for (auto it = store.begin(); mine > kMaxActivityPerUser && it != store.end();) {
            if (sj::integer(*it, "user_id") == call.userId) {
                it = store.erase(it);
                --mine;
            } else {
                ++it;
            }
        }
        const JsonValue *day = m_state.day(call.userId, Ist::dateOf(at));
        const bool checkedIn = day && sj::text(*day, "status") == QLatin1String("checked_in");
        const bool paused = day && DayRules::onBreak(*day);
        // The user's own setting wins, then the company's, then 5.
        const long long idle = sj::integer(user, "idle_minutes", sj::integer(m_state.company(), "idle_minutes", 5));
        return {{"checked_in", checkedIn},
                {"on_break", paused},
                {"tracking", checkedIn && !paused && !StandinState::isAdmin(user)},
                {"idle_minutes", idle},
                {"idle_alert", m_state.company().value("idle_alert", true)},
                {"server_now", sj::str(Ist::iso(at))},
                {"accepted", accepted}};
    });

    m_router.add("GET", "/activity/me", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const QString today = Ist::dateText(Ist::dateOf(now()));
        // Sets, because two devices can report the same minute: it counts once, and as active if
        // either saw input. The seconds are added per record instead, so 20 and 30 seconds of
        // input in that minute give 50.
        QSet<QString> minutes, active;
        long long input = 0, keyboard = 0, mouse = 0;
        QString last;
        for (const JsonValue &s : m_state.list("activity")) {
            const QString minute = sj::text(s, "minute");
            if (sj::integer(s, "user_id") != call.userId || !minute.startsWith(today))
                continue;
            minutes.insert(minute);
            if (sj::integer(s, "input") > 0)
                active.insert(minute);
            input += sj::integer(s, "input");
            keyboard += sj::integer(s, "keyboard");
            mouse += sj::integer(s, "mouse");
            // The text has a fixed width with the year first, so its alphabetical order is its
            // time order, and late uploads do not disturb the result.
            last = std::max(last, minute);
        }
        return {{"date", sj::str(today)},
                {"tracked_minutes", minutes.size()},
                {"active_minutes", active.size()},
                {"input_seconds", input},
                {"keyboard_seconds", keyboard},
                {"mouse_seconds", mouse},
                {"last_minute", last.isEmpty() ? JsonValue() : JsonValue(sj::str(last))}};
    });
}
