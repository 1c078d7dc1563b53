// The month's register of day codes.
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>

namespace {

quint64 personDay(qint64 userId, const QDate &date) { return (quint64(userId) << 32) ^ quint64(date.toJulianDay()); }

// The register is written as JSON text, not built as a document and dumped: a month of a large
// company is tens of thousands of cells, and their making and freeing cost most of the reply.
// The text is what the document's dump() gave, byte for byte.
struct RegisterText {
    std::string out;

    void raw(std::string_view text) { out.append(text); }
    void number(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, size_t(end - digits));
    }
    void flag(bool value) { raw(value ? "true" : "false"); }
    // Text needing no escapes goes as it is; anything else through the document's own writer.
    void text(std::string_view value)
    {
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
        });
        if (plain) {
            out += '"';
            out.append(value);
            out += '"';
        } else {
            json(JsonValue(std::string(value)));
        }
    }
    void json(const JsonValue &value) { out += value.dump(); }
};

// The wall-clock time of a stored timestamp, "HH:MM" in India time, into `text`; false when none.
// Without a QDateTime: a month's register of a large company has tens of thousands of cells.
// `at` is where the key was in the last day read (sj::findAt).
bool clockOf(const std::optional<qint64> &moment, char (&text)[8])
{
    if (!moment)
        return false;
    const int wall = int(((*moment + Ist::kOffsetSeconds) % 86400 + 86400) % 86400);
    const int hours = wall / 3600, minutes = wall / 60 % 60;
    text[0] = char('0' + hours / 10);
    text[1] = char('0' + hours % 10);
    text[2] = ':';
    text[3] = char('0' + minutes / 10);
    text[4] = char('0' + minutes % 10);
    text[5] = '\0';
    return true;
}

char codeOfStatus(std::string_view status)
{
    static constexpr std::pair<std::string_view, char> kCodes[] = {
        {"present", 'P'}, {"half_day", 'H'}, {"short_day", 'S'}, {"absent", 'A'},
        {"checked_in", 'W'}, {"off_day", 'E'}, {"leave", 'L'}};
    for (const auto &[name, code] : kCodes)
        if (status == name)
            return code;
    return '-';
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
        enum class Kind { Workday, WeeklyOff, Holiday, Other };
        std::vector<Kind> kinds;
        QList<QString> dayTypes;
        std::vector<std::string> dateTexts; // each date's text, made once for every person's cell
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            dateTexts.push_back(sj::str(Ist::dateText(d)));
            days.push_back({{"date", dateTexts.back()}, {"weekday", sj::str(d.toString(QStringLiteral("ddd")))}, {"day", d.day()}});
            const QString type = DayRules::dayType(m_state, d);
            kinds.push_back(type == QLatin1String("workday")      ? Kind::Workday
                            : type == QLatin1String("weekly_off") ? Kind::WeeklyOff
                            : type == QLatin1String("holiday")    ? Kind::Holiday
                                                                  : Kind::Other);
            dayTypes << type;
        }

        QList<const JsonValue *> staff;
        for (const JsonValue &u : m_state.list("users"))
            if (!StandinState::isAdmin(u) && sj::flag(u, "is_active")
                && (department.isEmpty() || sj::text(u, "department") == department))
                staff << &u;
        std::stable_sort(staff.begin(), staff.end(), [](const JsonValue *a, const JsonValue *b) {
            return sj::text(*a, "name").compare(sj::text(*b, "name"), Qt::CaseInsensitive) < 0;
        });

        const StandinState &state = m_state;
        RegisterText reply;
        // A cell is about a hundred characters.
        reply.out.reserve(size_t(staff.size()) * dateTexts.size() * 104 + 4096);
        reply.raw("{\"month\":");
        reply.json(sj::str(month));
        reply.raw(",\"days\":");
        reply.json(days);
        reply.raw(",\"people\":[");
        const DayStore &stored = state.days();
        for (const JsonValue *u : staff) {
            const qint64 userId = sj::integer(*u, "id");
            int present = 0, half = 0, absent = 0, leave = 0, late = 0;
            qint64 worked = 0, overtime = 0;
            if (u != staff.front())
                reply.raw(",");
            reply.raw("{\"user_id\":");
            reply.number(userId);
            reply.raw(",\"name\":");
            reply.json(u->value("name", JsonValue("")));
            reply.raw(",\"department\":");
            reply.json(u->value("department", JsonValue()));
            reply.raw(",\"cells\":[");
            int k = 0;
            for (QDate d = first; d <= last; d = d.addDays(1), ++k) {
                const quint64 key = personDay(userId, d);
                const qsizetype day = state.dayAt(int(userId), d);
                const bool hasDay = day >= 0;
                const std::string_view status = hasDay ? stored.text(day, DayStore::Status).value_or(std::string_view())
                                                       : std::string_view();
                // The fields in the order the cells have always listed them.
                std::string_view statusOut; // none: null
                bool statusNull = true;
                char in[8] = "", out[8] = "";
                int minutes = 0;
                bool isLate = false;
                qint64 extra = extraMinutes.value(key);
                char code = 0; // none: an empty code
                const bool checkedIn = hasDay && stored.hasMoment(day, DayStore::CheckIn);
                if (kinds[size_t(k)] == Kind::Holiday && !checkedIn && !fromHome.contains(key)) {
                    // A holiday is everyone's: a leave or an absence spanning it does not hide it.
                    code = 'X';
                } else if (hasDay && status != "absent") {
                    code = codeOfStatus(status);
                    // A past day's worked minutes are among its kept figures, which read them the same way.
                    const std::optional<DayFigures> kept = d < today ? state.keptFigures(int(userId), d) : std::nullopt;
                    minutes = kept ? kept->worked : int(DayRules::workedSeconds(state.dayJson(day), at) / 60);
                    statusOut = status;
                    statusNull = false;
                    clockOf(stored.seconds(day, DayStore::CheckIn), in);
                    clockOf(stored.seconds(day, DayStore::CheckOut), out);
                    isLate = stored.flag(day, "is_late");
                    if (checkedIn)
                        extra += DayRules::overtimeMinutes(company, dayTypes[k], minutes);
                } else if (onLeave.contains(key)) {
                    code = 'L';
                    statusOut = "leave";
                    statusNull = false;
                } else if (hasDay) {
                    code = 'A';
                    statusOut = "absent";
                    statusNull = false;
                } else if (fromHome.contains(key)) {
                    code = 'F';
                } else if (kinds[size_t(k)] == Kind::WeeklyOff) {
                    code = 'O';
                } else if (kinds[size_t(k)] == Kind::Holiday) {
                    code = 'X';
                } else if (d <= today) {
                    code = '-';
                }
                if (k > 0)
                    reply.raw(",");
                reply.raw("{\"date\":\"");
                reply.raw(dateTexts[size_t(k)]);
                reply.raw("\",\"status\":");
                if (statusNull)
                    reply.raw("null");
                else
                    reply.text(statusOut);
                reply.raw(",\"in\":\"");
                reply.raw(in);
                reply.raw("\",\"out\":\"");
                reply.raw(out);
                reply.raw("\",\"worked\":");
                reply.number(minutes);
                reply.raw(",\"late\":");
                reply.flag(isLate);
                reply.raw(",\"extra\":");
                reply.number(extra);
                reply.raw(",\"code\":\"");
                if (code)
                    reply.out += code;
                reply.raw("\"}");
                present += code == 'P';
                half += code == 'H' || code == 'S';
                absent += code == 'A';
                leave += code == 'L';
                late += isLate;
                worked += minutes;
                overtime += extra;
            }
            reply.raw("],\"summary\":{\"present\":");
            reply.number(present);
            reply.raw(",\"half\":");
            reply.number(half);
            reply.raw(",\"absent\":");
            reply.number(absent);
            reply.raw(",\"leave\":");
            reply.number(leave);
            reply.raw(",\"late\":");
            reply.number(late);
            reply.raw(",\"worked_minutes\":");
            reply.number(worked);
            reply.raw(",\"overtime_minutes\":");
            reply.number(overtime);
            reply.raw("}}");
        }
        reply.raw("]}");
        call.dataText = std::move(reply.out);
        return JsonValue();
    });
}
