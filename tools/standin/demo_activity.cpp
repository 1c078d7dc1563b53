/*
 * Makes up desktop activity from the attendance days in the state, in two forms. One path writes a
 * list of stretches per person and day for the recent past; the other adds samples minute by
 * minute while people are checked in. Both draw their values from a generator seeded by person and
 * date, so the same input gives the same activity again. They also share the device names, by
 * which the live path finds its own earlier samples.
 */
#include "demo_activity.h"

#include "day_rules.h"
#include "ist_time.h"

namespace DemoActivity {

namespace {

// A stable stream of values per person and day, so the demo looks the same every run.
class Dice {
public:
    Dice(long long userId, const QDate &date)
        : m_state(quint32(date.toJulianDay()) * 2654435761u ^ quint32(userId * 40503 + 17))
    {
    }
    // Returns 0 to range - 1; range must be above 0. Each call advances the state, so an added or
    // removed roll changes all later values of that person's day.
    int roll(int range)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return int(m_state % quint32(range));
    }

private:
    quint32 m_state;
};

// Seconds are dropped: 09:15:40 gives 555.
int minuteOfDay(const QDateTime &instant)
{
    const QTime t = Ist::timeOf(instant);
    return t.hour() * 60 + t.minute();
}

// Pads to eleven digits, so user 7 gets pc-demo00000000007. keepAlive() recognises its stored
// samples by this exact text.
QString deviceId(long long userId) { return QStringLiteral("pc-demo%1").arg(userId, 11, 10, QLatin1Char('0')); }
QString deviceName(long long userId) { return QStringLiteral("BW-PC-%1").arg(userId, 2, 10, QLatin1Char('0')); }

void addRecords(StandinState &state, const QDateTime &nowUtc, const QSet<int> *only, QDate from, JsonValue records)
{
    const QDate today = Ist::dateOf(nowUtc);
    // A null from sorts before every valid date, so the window alone decides. With 14 days and
    // today the 14th, first is the 1st.
    const QDate first = std::max(from, today.addDays(1 - kDays));
    const DayStore &days = state.days();
    const auto instant = [](const std::optional<qint64> &seconds) {
        return seconds ? QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC) : QDateTime();
    };
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate date = days.date(i);
        const QDateTime in = instant(days.seconds(i, DayStore::CheckIn));
        if (!date.isValid() || date < first || date > today || !in.isValid())
            continue;
        const long long userId = days.integer(i, "user_id");
        if (only && !only->contains(int(userId)))
            continue;
        const JsonValue *user = state.user(int(userId));
        if (!user || StandinState::isAdmin(*user))
            continue;
        const QDateTime out = instant(days.seconds(i, DayStore::CheckOut));
        const int start = minuteOfDay(in);
        // Without a check-out, today runs up to now and an earlier day is closed at 20:00. An end
        // not after the start, such as a check-out past midnight, gives no record.
        const int end = out.isValid() ? minuteOfDay(out) : date == today ? minuteOfDay(nowUtc) : 20 * 60;
        if (end <= start)
            continue;

        // Mostly busy stretches, now and then a quiet spell, a short pause, or the app not running.
        Dice dice(userId, date);
        JsonValue spans = sj::array();
        int at = start + dice.roll(3);
        while (at < end) {
            // Of 20 equally likely kinds, three are idle, two a short pause, one not running and
            // fourteen busy. Each length is at least 1, so the loop always moves on.
            const int kind = dice.roll(20);
            int length = 0;
            int input = 0;
            bool tracked = true;
            if (kind < 3) {
                length = 6 + dice.roll(14); // an idle spell
            } else if (kind < 5) {
                length = 1 + dice.roll(3); // a pause too short to count as idle
            } else if (kind < 6) {
                length = 10 + dice.roll(30); // the app was not running
                tracked = false;
            } else {
                length = 15 + dice.roll(50);
                input = 25 + dice.roll(45);
            }
            // Cuts the last stretch at the day's end: at 1190 with end 1200, a length of 30
            // becomes 10.
            length = std::min(length, end - at);
            // Time without the app is left as a gap between spans, unlike an idle stretch, which
            // is written with input 0.
            if (tracked)
                spans.push_back({at, at + length, input});
            at += length;
        }
        records.push_back({{"user_id", userId},
                           {"date", sj::str(Ist::dateText(date))},
                           {"device_id", sj::str(deviceId(userId))},
                           {"device_name", sj::str(deviceName(userId))},
                           {"spans", spans}});
    }
    // Replaces the whole list, so records that should survive must already be in what the caller
    // passed.
    state.list("activity_demo") = std::move(records);
}

// A stable value per person, day and salt.
int mix(long long userId, const QDate &date, int salt, int range)
{
    // The salt gives each question its own stream, and a fresh Dice makes the answer independent
    // of the order of calls. The first roll is discarded.
    Dice dice(userId * 131 + salt, date);
    dice.roll(2);
    return dice.roll(range);
}

// Seconds of input in a minute of the day, or -1 while the app is not running. A few people
// never run it; the rest are busy but for quiet spells of about a quarter of an hour, which
// some have often.
int inputAt(long long userId, const QDate &date, int minute)
{
    // Rolled per person and date, so it holds for all minutes of one day but can differ on the
    // next.
    const int desk = mix(userId, date, 1, 10);
    if (desk == 9)
        return -1;
    constexpr int kSpell = 20;
    // The shift of 0 to 19 minutes keeps people's spells from starting together. Minute 605 with
    // shift 7 is 612: spell 30, position 12. If that spell is quiet, the minute gives 0, as only
    // positions 0 to 2 stay busy. Quiet comes up in one of ten spells for desk below 6, else in
    // four.
    const int shifted = minute + mix(userId, date, 2, kSpell);
    const bool quiet = mix(userId, date, 100 + shifted / kSpell, 10) < (desk < 6 ? 1 : 4);
    if (quiet && shifted % kSpell >= 3)
        return 0;
    return 20 + mix(userId, date, 2000 + minute, 35);
}

} // namespace

void add(StandinState &state, const QDateTime &nowUtc) { addRecords(state, nowUtc, nullptr, QDate(), sj::array()); }

void add(StandinState &state, const QDateTime &nowUtc, const QSet<int> &only, const QDate &from)
{
    const QDate first = Ist::dateOf(nowUtc).addDays(1 - kDays);
    JsonValue kept = sj::array();
    const JsonValue *old = sj::find(state.doc(), "activity_demo");
    for (const JsonValue &record : old && old->is_array() ? *old : sj::array()) {
        const QDate date = Ist::parseDate(sj::text(record, "date"));
        // Drops what is too old or about to be made again. Records of the chosen people from
        // before from are kept, as addRecords() won't make those days anew.
        if (date.isValid() && date >= first && !(only.contains(int(sj::integer(record, "user_id"))) && date >= from))
            kept.push_back(record);
    }
    addRecords(state, nowUtc, &only, from, std::move(kept));
}

bool keepAlive(StandinState &state, const QList<int> &people, const QDateTime &nowUtc, QHash<int, QDateTime> &last)
{
    JsonValue &store = state.list("activity");
    if (last.isEmpty()) {
        const QSet<int> driven(people.cbegin(), people.cend());
        last.insert(0, QDateTime()); // looked once, even when nobody had a sample
        for (const JsonValue &s : store) {
            const int userId = int(sj::integer(s, "user_id"));
            // Samples from any other device are passed over, so they don't move the point where
            // the made-up ones continue.
            if (!driven.contains(userId) || sj::text(s, "device_id") != deviceId(userId))
                continue;
            const QString text = sj::text(s, "minute");
            const std::optional<QTime> t = Ist::parseHm(text.mid(11, 5));
            const QDate d = Ist::parseDate(text.left(10));
            if (!t || !d.isValid())
                continue;
            QDateTime &mine = last[userId];
            const QDateTime at = Ist::at(d, *t);
            if (!mine.isValid() || at > mine)
                mine = at;
        }
    }
    const QDate today = Ist::dateOf(nowUtc);
    // The minute now is still running; samples are of whole minutes.
    const QDateTime upTo = Ist::at(today, QTime(0, 0)).addSecs(60LL * (minuteOfDay(nowUtc)));
    bool added = false;
    const QSet<int> driven(people.cbegin(), people.cend());
    for (const JsonValue &user : state.list("users")) {
        const int userId = int(sj::integer(user, "id"));
        if (!driven.contains(userId) || !sj::flag(user, "is_active"))
            continue;
        const std::optional<JsonValue> day = std::as_const(state).day(userId, today);
        if (!day || sj::text(*day, "status") != QLatin1String("checked_in") || DayRules::onBreak(*day))
            continue;
        const QDateTime in = Ist::parseIso(sj::text(*day, "check_in"));
        if (!in.isValid())
            continue;
        // Starts at the latest of check-in, 15 minutes back and the minute after the last sample.
        // With the last at 10:02 and now 10:15:40, that is 10:03, and the loop adds 10:03 to
        // 10:14.
        QDateTime from = std::max(in, upTo.addSecs(-60LL * kCatchUpMinutes));
        if (const auto it = last.constFind(userId); it != last.constEnd() && it->isValid())
            from = std::max(from, it->addSecs(60));
        // A check-in at 09:15:40 would otherwise carry its 40 seconds through every step; samples
        // stand for whole minutes.
        from = Ist::at(Ist::dateOf(from), QTime(Ist::timeOf(from).hour(), Ist::timeOf(from).minute()));
        for (QDateTime minute = from; minute < upTo; minute = minute.addSecs(60)) {
            // Set before the input is known, so minutes without the app count as handled and are
            // not tried again at the next call.
            last[userId] = minute;
            const int input = inputAt(userId, today, minuteOfDay(minute));
            if (input < 0)
                continue;
            // An odd input gives its extra second to the mouse, so 35 splits into 17 and 18 and
            // the two always add up to input.
            store.push_back({{"user_id", userId},
                             {"device_id", sj::str(deviceId(userId))},
                             {"device_name", sj::str(deviceName(userId))},
                             {"minute", sj::str(Ist::toIst(minute).toString(QStringLiteral("yyyy-MM-dd HH:mm")))},
                             {"tracked", 60},
                             {"input", input},
                             {"keyboard", input / 2},
                             {"mouse", input - input / 2}});
            added = true;
        }
    }
    return added;
}

} // namespace DemoActivity
