// The month's register of day codes.
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>

namespace {

quint64 personDay(qint64 userId, const QDate &date) { return (quint64(userId) << 32) ^ quint64(date.toJulianDay()); }

// The wall-clock time of a stored timestamp, "HH:MM" in India time; empty when none. Without
// a QDateTime: a month's register of a large company has tens of thousands of cells.
std::string clockOf(const JsonValue &day, const char *key)
{
    const JsonValue *stored = sj::find(day, key);
    const std::optional<qint64> at = stored && stored->is_string() ? Ist::isoSeconds(stored->get_ref<const std::string &>())
                                                                   : std::nullopt;
    if (!at)
        return {};
    const qint64 wall = ((*at + Ist::kOffsetSeconds) % 86400 + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", int(wall / 3600), int(wall / 60 % 60));
    return text;
}

QString codeOfStatus(const QString &status)
{
    if (status == QLatin1String("present"))
        return QStringLiteral("P");
    if (status == QLatin1String("half_day"))
        return QStringLiteral("H");
    if (status == QLatin1String("short_day"))
        return QStringLiteral("S");
    if (status == QLatin1String("absent"))
        return QStringLiteral("A");
    if (status == QLatin1String("checked_in"))
        return QStringLiteral("W");
    if (status == QLatin1String("off_day"))
        return QStringLiteral("E");
    if (status == QLatin1String("leave"))
        return QStringLiteral("L");
    return QStringLiteral("-");
}

} // namespace

void StandinService::addAdminRegisterRoutes()
{
    m_router.add("GET", "/admin/register", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QDateTime at = now();
        const QDate today = Ist::dateOf(at);
        const QString month = call.query("month").isEmpty() ? today.toString(QStringLiteral("yyyy-MM")) : call.query("month");
        const QDate first = Ist::parseDate(month + QStringLiteral("-01"));
        if (!first.isValid() || month.size() != 7)
            throw invalid(QStringLiteral("month must be yyyy-MM."));
        const QString department = call.query("department");
        const QDate last = first.addMonths(1).addDays(-1);
        const JsonValue &company = m_state.company();

        // One pass over the month's leaves and extra sessions, so each cell is a lookup.
        QHash<quint64, bool> onLeave;
        for (const JsonValue &l : std::as_const(m_state).list("leaves")) {
            if (sj::text(l, "status") != QLatin1String("approved"))
                continue;
            const QDate from = std::max(first, Ist::parseDate(sj::text(l, "from_date")));
            const QDate to = std::min(last, Ist::parseDate(sj::text(l, "to_date")));
            for (QDate d = from; from.isValid() && to.isValid() && d <= to; d = d.addDays(1))
                onLeave.insert(personDay(sj::integer(l, "user_id"), d), true);
        }
        QHash<quint64, qint64> extraMinutes;
        QHash<quint64, bool> fromHome;
        for (const JsonValue &x : std::as_const(m_state).list("extra")) {
            const QDate d = Ist::parseDate(sj::text(x, "work_date"));
            if (!d.isValid() || d < first || d > last)
                continue;
            const quint64 key = personDay(sj::integer(x, "user_id"), d);
            extraMinutes[key] += DayRules::extraSeconds(x, at) / 60;
            if (sj::text(x, "kind") == QLatin1String("wfh"))
                fromHome.insert(key, true);
        }

        JsonValue days = sj::array();
        QList<QString> dayTypes;
        std::vector<std::string> dateTexts; // each date's text, made once for every person's cell
        for (QDate d = first; d <= last; d = d.addDays(1))
            dateTexts.push_back(sj::str(Ist::dateText(d)));
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            days.push_back({{"date", sj::str(Ist::dateText(d))},
                            {"weekday", sj::str(d.toString(QStringLiteral("ddd")))},
                            {"day", d.day()}});
            dayTypes << DayRules::dayType(m_state, d);
        }

        QList<const JsonValue *> staff;
        for (const JsonValue &u : m_state.list("users"))
            if (!StandinState::isAdmin(u) && sj::flag(u, "is_active")
                && (department.isEmpty() || sj::text(u, "department") == department))
                staff << &u;
        std::stable_sort(staff.begin(), staff.end(), [](const JsonValue *a, const JsonValue *b) {
            return sj::text(*a, "name").compare(sj::text(*b, "name"), Qt::CaseInsensitive) < 0;
        });

        JsonValue people = sj::array();
        people.get_ref<JsonValue::array_t &>().reserve(size_t(staff.size()));
        for (const JsonValue *u : staff) {
            const qint64 userId = sj::integer(*u, "id");
            int present = 0, half = 0, absent = 0, leave = 0, late = 0;
            qint64 worked = 0, overtime = 0;
            JsonValue cells = sj::array();
            cells.get_ref<JsonValue::array_t &>().reserve(dateTexts.size());
            int k = 0;
            for (QDate d = first; d <= last; d = d.addDays(1), ++k) {
                const quint64 key = personDay(userId, d);
                const JsonValue *day = m_state.day(int(userId), d);
                const QString status = day ? sj::text(*day, "status") : QString();
                // Built in place, in the order the cells have always listed their fields.
                JsonValue cell = JsonValue::object();
                auto &fields = cell.get_ref<JsonValue::object_t &>();
                fields.reserve(8);
                for (const char *name : {"date", "status", "in", "out", "worked", "late", "extra", "code"})
                    fields.emplace_back(name, nullptr);
                // By position: ordered_map's [] takes a key.
                const auto field = [&fields](int i) -> JsonValue & { return fields.data()[i].second; };
                field(0) = dateTexts[k];
                field(2) = "";
                field(3) = "";
                field(4) = 0;
                field(5) = false;
                field(6) = extraMinutes.value(key);
                QString code;
                const bool checkedIn = day && sj::has(*day, "check_in");
                if (dayTypes[k] == QLatin1String("holiday") && !checkedIn && !fromHome.contains(key)) {
                    // A holiday is everyone's: a leave or an absence spanning it does not hide it.
                    code = QStringLiteral("X");
                } else if (day && status != QLatin1String("absent")) {
                    code = codeOfStatus(status);
                    const int minutes = int(DayRules::workedSeconds(*day, at) / 60);
                    field(1) = sj::str(status);
                    field(2) = clockOf(*day, "check_in");
                    field(3) = clockOf(*day, "check_out");
                    field(4) = minutes;
                    field(5) = sj::flag(*day, "is_late");
                    if (checkedIn)
                        field(6) = extraMinutes.value(key) + DayRules::overtimeMinutes(company, dayTypes[k], minutes);
                } else if (onLeave.contains(key)) {
                    code = QStringLiteral("L");
                    field(1) = "leave";
                } else if (day) {
                    code = QStringLiteral("A");
                    field(1) = "absent";
                } else if (fromHome.contains(key)) {
                    code = QStringLiteral("F");
                } else if (dayTypes[k] == QLatin1String("weekly_off")) {
                    code = QStringLiteral("O");
                } else if (dayTypes[k] == QLatin1String("holiday")) {
                    code = QStringLiteral("X");
                } else if (d <= today) {
                    code = QStringLiteral("-");
                }
                field(7) = sj::str(code);
                present += code == QLatin1String("P");
                half += code == QLatin1String("H") || code == QLatin1String("S");
                absent += code == QLatin1String("A");
                leave += code == QLatin1String("L");
                late += field(5).get<bool>();
                worked += field(4).get<qint64>();
                overtime += field(6).get<qint64>();
                cells.push_back(std::move(cell));
            }
            people.push_back({{"user_id", userId},
                              {"name", u->value("name", JsonValue(""))},
                              {"department", u->value("department", JsonValue())},
                              {"cells", std::move(cells)},
                              {"summary",
                               {{"present", present},
                                {"half", half},
                                {"absent", absent},
                                {"leave", leave},
                                {"late", late},
                                {"worked_minutes", worked},
                                {"overtime_minutes", overtime}}}});
        }
        return {{"month", sj::str(month)}, {"days", std::move(days)}, {"people", std::move(people)}};
    });
}
