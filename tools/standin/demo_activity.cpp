#include "demo_activity.h"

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

int minuteOfDay(const QDateTime &instant)
{
    const QTime t = Ist::timeOf(instant);
    return t.hour() * 60 + t.minute();
}

} // namespace

void add(StandinState &state, const QDateTime &nowUtc)
{
    const QDate today = Ist::dateOf(nowUtc);
    const QDate first = today.addDays(1 - kDays);
    JsonValue records = sj::array();
    for (const JsonValue &day : state.list("days")) {
        const QDate date = Ist::parseDate(sj::text(day, "work_date"));
        const QDateTime in = Ist::parseIso(sj::text(day, "check_in"));
        if (!date.isValid() || date < first || date > today || !in.isValid())
            continue;
        const long long userId = sj::integer(day, "user_id");
        const JsonValue *user = state.user(int(userId));
        if (!user || StandinState::isAdmin(*user))
            continue;
        const QDateTime out = Ist::parseIso(sj::text(day, "check_out"));
        const int start = minuteOfDay(in);
        const int end = out.isValid() ? minuteOfDay(out) : date == today ? minuteOfDay(nowUtc) : 20 * 60;
        if (end <= start)
            continue;

        // Mostly busy stretches, now and then a quiet spell, a short pause, or the app not running.
        Dice dice(userId, date);
        JsonValue spans = sj::array();
        int at = start + dice.roll(3);
        while (at < end) {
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
            length = std::min(length, end - at);
            if (tracked)
                spans.push_back({at, at + length, input});
            at += length;
        }
        records.push_back({{"user_id", userId},
                           {"date", sj::str(Ist::dateText(date))},
                           {"device_id", sj::str(QStringLiteral("pc-demo%1").arg(userId, 11, 10, QLatin1Char('0')))},
                           {"device_name", sj::str(QStringLiteral("BW-PC-%1").arg(userId, 2, 10, QLatin1Char('0')))},
                           {"spans", spans}});
    }
    state.list("activity_demo") = records;
}

} // namespace DemoActivity
