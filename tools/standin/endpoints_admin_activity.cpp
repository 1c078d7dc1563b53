// Everyone's desktop activity by day, computed from the uploaded activity samples and the demo history.
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>
#include <QMap>

namespace {

constexpr int kDayMinutes = 24 * 60;

// What one minute of the India day holds.
struct Minute {
    int tracked = 0; // seconds sampled
    int input = 0;   // seconds with input
};

struct Device {
    QString name;
    int lastMinute = -1; // of the newest day seen
    QString lastDate;
};

// One person's activity on one day, before it is turned into stretches.
struct DayActivity {
    QMap<int, Minute> minutes;
    QMap<QString, Device> devices; // by device id
};

QString hm(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QString hourLabel(int hour)
{
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(shown) + (hour % 24 < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

int minuteOf(const QDateTime &instant)
{
    const QTime t = Ist::timeOf(instant);
    return t.hour() * 60 + t.minute();
}

// Every person's minutes of `date`: the uploaded samples, and the demo history for the minutes
// they leave empty (the demo's stretches of a day stop where its live samples begin).
QHash<int, DayActivity> activityOn(const StandinState &state, const QString &date)
{
    QHash<int, DayActivity> out;
    const QString prefix = date + QLatin1Char(' ');
    const JsonValue *samples = sj::find(state.doc(), "activity");
    // Both sides lvalues: an empty array made here would make the whole list a copy.
    static const JsonValue none = sj::array();
    for (const JsonValue &s : samples && samples->is_array() ? *samples : none) {
        const QString minute = sj::text(s, "minute");
        if (!minute.startsWith(prefix))
            continue;
        const std::optional<QTime> t = Ist::parseHm(minute.mid(prefix.size()));
        if (!t)
            continue;
        DayActivity &day = out[int(sj::integer(s, "user_id"))];
        const int m = t->hour() * 60 + t->minute();
        Minute &slot = day.minutes[m];
        slot.tracked = std::min(60, slot.tracked + int(sj::integer(s, "tracked")));
        slot.input = std::min(slot.tracked, slot.input + int(sj::integer(s, "input")));
        const QString id = sj::text(s, "device_id");
        Device &device = day.devices[id];
        const QString name = sj::text(s, "device_name");
        device.name = !name.isEmpty() ? name : !device.name.isEmpty() ? device.name : id;
        device.lastMinute = std::max(device.lastMinute, m);
        device.lastDate = date;
    }
    const JsonValue *demo = sj::find(state.doc(), "activity_demo");
    for (const JsonValue &record : demo && demo->is_array() ? *demo : none) {
        const int userId = int(sj::integer(record, "user_id"));
        if (sj::text(record, "date") != date)
            continue;
        DayActivity &day = out[userId];
        int last = -1;
        for (const JsonValue &span : record.value("spans", sj::array())) {
            if (!span.is_array() || span.size() < 3)
                continue;
            const int from = std::clamp(span[0].get<int>(), 0, kDayMinutes);
            const int to = std::clamp(span[1].get<int>(), from, kDayMinutes);
            const int input = std::clamp(span[2].get<int>(), 0, 100);
            for (int m = from; m < to; ++m)
                if (!day.minutes.contains(m))
                    day.minutes[m] = {60, (60 * input + 50) / 100};
            last = std::max(last, to - 1);
        }
        Device &device = day.devices[sj::text(record, "device_id")];
        device.name = sj::text(record, "device_name");
        device.lastMinute = std::max(device.lastMinute, last);
        device.lastDate = date;
    }
    return out;
}

// A person's day in stretches, with everything both views read.
struct DayView {
    bool checkedIn = false;
    JsonValue segments = sj::array();
    JsonValue hours = sj::array();
    JsonValue idlePeriods = sj::array();
    long long active = 0, idle = 0, none = 0;
    long long trackedSeconds = 0, inputSeconds = 0;
    JsonValue now; // null unless the person is in right now
};

DayView buildDay(const JsonValue *day, const DayActivity &activity, int idleThreshold, const QString &date,
                 const QDateTime &nowUtc)
{
    DayView view;
    const QDateTime in = day ? Ist::parseIso(sj::text(*day, "check_in")) : QDateTime();
    if (!in.isValid())
        return view;
    view.checkedIn = true;
    const bool isToday = Ist::dateText(Ist::dateOf(nowUtc)) == date;
    const QDateTime out = Ist::parseIso(sj::text(*day, "check_out"));
    const int start = Ist::dateText(Ist::dateOf(in)) == date ? minuteOf(in) : 0;
    int end = out.isValid() ? minuteOf(out) : isToday ? minuteOf(nowUtc) : kDayMinutes;
    // A computer whose clock runs ahead may upload minutes past the stand-in's now.
    if (!out.isValid() && !activity.minutes.isEmpty())
        end = std::max(end, activity.minutes.lastKey() + 1);
    end = std::clamp(end, start, kDayMinutes);

    // Break minutes.
    QList<QPair<int, int>> breaks;
    for (const JsonValue &b : day->value("breaks", sj::array())) {
        const QDateTime from = Ist::parseIso(sj::text(b, "started_at"));
        const QDateTime to = Ist::parseIso(sj::text(b, "ended_at"));
        if (from.isValid())
            breaks.append({minuteOf(from), to.isValid() ? minuteOf(to) : end});
    }
    const auto onBreak = [&](int m) {
        for (const auto &[from, to] : breaks)
            if (m >= from && m < to)
                return true;
        return false;
    };

    // Each minute's state; runs without input as long as the threshold are idle, shorter
    // pauses count as active.
    QList<QString> states(end - start);
    for (int m = start; m < end; ++m) {
        const auto it = activity.minutes.constFind(m);
        if (onBreak(m))
            states[m - start] = QStringLiteral("break");
        else if (it == activity.minutes.constEnd() || it->tracked <= 0)
            states[m - start] = QStringLiteral("none");
        else {
            states[m - start] = it->input > 0 ? QStringLiteral("active") : QStringLiteral("quiet");
            view.trackedSeconds += it->tracked;
            view.inputSeconds += it->input;
        }
    }
    for (qsizetype i = 0; i < states.size();) {
        if (states.at(i) != QLatin1String("quiet")) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < states.size() && states.at(j) == QLatin1String("quiet"))
            ++j;
        const QString state = j - i >= idleThreshold ? QStringLiteral("idle") : QStringLiteral("active");
        for (qsizetype k = i; k < j; ++k)
            states[k] = state;
        i = j;
    }

    for (qsizetype i = 0; i < states.size();) {
        qsizetype j = i;
        while (j < states.size() && states.at(j) == states.at(i))
            ++j;
        const int from = start + int(i);
        const int to = start + int(j);
        const QString &state = states.at(i);
        view.segments.push_back({{"state", sj::str(state)}, {"minutes", to - from}, {"from", sj::str(hm(from))},
                                 {"to", sj::str(hm(to))}});
        if (state == QLatin1String("idle"))
            view.idlePeriods.push_back({{"from", sj::str(hm(from))}, {"to", sj::str(hm(to))}, {"minutes", to - from}});
        i = j;
    }
    for (const QString &state : states) {
        view.active += state == QLatin1String("active");
        view.idle += state == QLatin1String("idle");
        view.none += state == QLatin1String("none");
    }
    if (end > start) {
        for (int hour = start / 60; hour <= (end - 1) / 60; ++hour) {
            JsonValue row = {{"label", sj::str(hourLabel(hour))}, {"active", 0}, {"idle", 0}, {"break", 0}, {"none", 0}};
            for (int m = std::max(start, hour * 60); m < std::min(end, hour * 60 + 60); ++m) {
                const std::string key = states.at(m - start).toStdString();
                row[key] = row[key].get<int>() + 1;
            }
            view.hours.push_back(row);
        }
    }

    if (isToday && !out.isValid()) {
        if (DayRules::onBreak(*day)) {
            view.now = {{"state", "break"}, {"quiet_minutes", 0}};
        } else {
            const int nowMinute = minuteOf(nowUtc);
            int lastTracked = -1, lastInput = -1;
            for (auto it = activity.minutes.constBegin(); it != activity.minutes.constEnd(); ++it) {
                if (it->tracked > 0)
                    lastTracked = it.key();
                if (it->input > 0)
                    lastInput = it.key();
            }
            const int quiet = std::max(0, nowMinute - std::max(lastInput, start));
            // The tracker uploads every minute; a few minutes without one means the app is off.
            const bool running = lastTracked >= 0 && nowMinute - lastTracked <= 3;
            const char *state = !running ? "off" : quiet >= idleThreshold ? "idle" : "active";
            view.now = {{"state", state}, {"quiet_minutes", quiet}};
        }
    }
    return view;
}

JsonValue devicesOf(const DayActivity &activity)
{
    JsonValue out = sj::array();
    for (const Device &device : activity.devices) {
        const QDate date = Ist::parseDate(device.lastDate);
        const QDateTime seen = Ist::at(date, QTime(0, 0)).addSecs(60LL * (device.lastMinute + 1));
        out.push_back({{"name", sj::str(device.name)},
                       {"last_seen_at", device.lastMinute >= 0 ? JsonValue(sj::str(Ist::iso(seen))) : JsonValue()}});
    }
    return out;
}

int thresholdOf(const StandinState &state, const JsonValue &user)
{
    return int(std::max<long long>(1, sj::integer(user, "idle_minutes", sj::integer(state.company(), "idle_minutes", 5))));
}

// The attendance status of the day, or nothing.
JsonValue statusOf(const StandinState &state, const JsonValue *day, int userId, const QDate &date)
{
    if (day && !sj::text(*day, "status").isEmpty())
        return sj::str(sj::text(*day, "status"));
    if (state.leaveOn(userId, date))
        return "leave";
    return JsonValue();
}

} // namespace

void StandinService::addAdminActivityRoutes()
{
    const auto dayOf = [this](const ApiCall &call) {
        const QString text = call.query("date");
        if (text.isEmpty())
            return Ist::dateOf(now());
        const QDate date = Ist::parseDate(text);
        if (!date.isValid())
            throw invalid(QStringLiteral("date must be a day as yyyy-MM-dd."));
        return date;
    };

    m_router.add("GET", "/admin/activity", Access::SignedIn, [this, dayOf](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDate date = dayOf(call);
        const QString dateText = Ist::dateText(date);
        const QDateTime at = now();
        const QHash<int, DayActivity> activity = activityOn(m_state, dateText);
        JsonValue people = sj::array();
        int working = 0, active = 0, idle = 0, offline = 0;
        for (const JsonValue &user : m_state.list("users")) {
            if (StandinState::isAdmin(user) || !sj::flag(user, "is_active"))
                continue;
            const int id = int(sj::integer(user, "id"));
            const std::optional<JsonValue> stored = std::as_const(m_state).day(id, date);
            const JsonValue *day = stored ? &*stored : nullptr;
            const DayView view = buildDay(day, activity.value(id), thresholdOf(m_state, user), dateText, at);
            JsonValue person = {{"user_id", id}, {"name", user.value("name", JsonValue(""))}};
            if (view.checkedIn)
                person["check_in"] = (*day)["check_in"];
            const JsonValue status = statusOf(m_state, day, id, date);
            if (!status.is_null())
                person["status"] = status;
            person["totals"] = {{"active_minutes", view.active}, {"idle_minutes", view.idle}};
            person["now"] = view.now;
            person["segments"] = view.segments;
            people.push_back(person);
            if (view.now.is_object()) {
                ++working;
                const QString state = sj::text(view.now, "state");
                active += state == QLatin1String("active");
                idle += state == QLatin1String("idle");
                offline += state == QLatin1String("off");
            }
        }
        return {{"date", sj::str(dateText)},
                {"enabled", m_state.company().value("activity_tracking", true)},
                {"summary", {{"working_now", working}, {"active_now", active}, {"idle_now", idle}, {"offline_now", offline}}},
                {"people", people}};
    });

    m_router.add("GET", "/admin/activity/:id", Access::SignedIn, [this, dayOf](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        bool ok = false;
        const int id = call.params.value(QStringLiteral("id")).toInt(&ok);
        const JsonValue *user = ok ? m_state.user(id) : nullptr;
        if (!user)
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("No such person.")};
        const QDate date = dayOf(call);
        const QString dateText = Ist::dateText(date);
        const QHash<int, DayActivity> activity = activityOn(m_state, dateText);
        const DayActivity mine = activity.value(id);
        const std::optional<JsonValue> stored = std::as_const(m_state).day(id, date);
        const JsonValue *day = stored ? &*stored : nullptr;
        const int threshold = thresholdOf(m_state, *user);
        const DayView view = buildDay(day, mine, threshold, dateText, now());
        const long long tracked = view.active + view.idle;
        JsonValue out = {{"date", sj::str(dateText)}, {"user_id", id}, {"name", user->value("name", JsonValue(""))}};
        if (view.checkedIn) {
            out["check_in"] = (*day)["check_in"];
            if (Ist::parseIso(sj::text(*day, "check_out")).isValid())
                out["check_out"] = (*day)["check_out"];
        }
        out["now"] = view.now;
        out["totals"] = {{"active_minutes", view.active},
                         {"idle_minutes", view.idle},
                         {"untracked_minutes", view.none},
                         {"active_percent", tracked > 0 ? JsonValue((view.active * 100 + tracked / 2) / tracked) : JsonValue()},
                         {"input_percent", view.trackedSeconds > 0
                                               ? JsonValue((view.inputSeconds * 100 + view.trackedSeconds / 2) / view.trackedSeconds)
                                               : JsonValue()}};
        out["segments"] = view.segments;
        out["hours"] = view.hours;
        out["idle_periods"] = view.idlePeriods;
        out["idle_minutes"] = threshold;
        out["devices"] = devicesOf(mine);
        return out;
    });
}
