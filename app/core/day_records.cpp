/*
 * Reads attendance records, extra sessions and the day's whole JSON map, and works out statuses,
 * elapsed times and which cards to show. DayRecords supplies the strict field readers; DayRecord
 * and ExtraSession apply them to a single record; TodayMap finds those records inside the day's
 * map and combines them into decisions. Elapsed times use the `now` that the caller passes in, so
 * no clock is read here. Only setAttendance() and setExtraOpen() modify the map; the other
 * functions just read it.
 */
#include "core/day_records.h"

#include "core/format.h"
#include "core/json.h"

#include <algorithm>

namespace {

struct StatusLook {
    const char *status;
    Tone tone;
    char letter;
};

constexpr StatusLook kDayStatuses[] = {
    {"present", Tone::good, 'P'},   {"half_day", Tone::warn, 'H'}, {"short_day", Tone::warn, 'S'},
    {"off_day", Tone::info, 'E'},   {"absent", Tone::bad, 'A'},    {"leave", Tone::mute, 'L'},
    {"checked_in", Tone::info, 'W'}, {"wfh", Tone::info, 'F'},
};

// The result points into the constant table, so it stays valid for the whole run; nullptr marks a
// status that the table lacks.
const StatusLook *lookOf(const QString &status)
{
    for (const StatusLook &look : kDayStatuses)
        if (status == QLatin1String(look.status))
            return &look;
    return nullptr;
}

} // namespace

namespace DayStatus {

bool known(const QString &status) { return lookOf(status) != nullptr; }

QString label(const QString &status)
{
    // Only wfh is worded here. Other statuses, including ones the table does not know, go to
    // Fmt::status().
    return status == QLatin1String("wfh") ? QStringLiteral("Work from home") : Fmt::status(status);
}

Tone tone(const QString &status)
{
    const StatusLook *look = lookOf(status);
    // An unknown status gets the same tone as leave, so use known() to tell the two apart.
    return look ? look->tone : Tone::mute;
}

QString letter(const QString &status)
{
    const StatusLook *look = lookOf(status);
    return look ? QString(QLatin1Char(look->letter)) : QString();
}

} // namespace DayStatus

namespace DayRecords {

bool flag(const JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    // Only a JSON true counts; the number 1 and the text "true" both read as false.
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

bool is(const JsonValue &record, std::string_view key, std::string_view text)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    // The type test guards get_ref(), which throws on a value that is not a string. Reading by
    // reference also avoids copying the text just to compare it.
    return it != record.end() && it->is_string() && it->get_ref<const std::string &>() == text;
}

bool present(const JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    // Presence means not null, so an empty text or a false still counts as present.
    return it != record.end() && !it->is_null();
}

std::optional<QDateTime> timestamp(const QString &text)
{
    // Fmt owns the one reading of web-service timestamps; time() tells an unreadable text
    // ("-") from a readable one, and ist() gives its instant.
    if (Fmt::time(text) == QLatin1String("-"))
        return std::nullopt;
    return Fmt::ist(text);
}

qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // Integer division cuts toward zero, as the differences must be.
    return from.msecsTo(to) / 1000;
}

} // namespace DayRecords

using namespace DayRecords;

namespace DayRecord {

bool isRunning(const JsonValue *attendance)
{
    return attendance && is(*attendance, "status", "checked_in");
}

bool hasCheckIn(const JsonValue *attendance)
{
    return attendance && present(*attendance, "check_in");
}

// Gives the stored minutes for a finished day and a live count for a running one. Checked in at
// 9:00 with a break from 13:00 to 13:30, at 14:00 it gives 18000 - 1800 = 16200 seconds.
qint64 workedSeconds(const JsonValue *attendance, const QDateTime &now)
{
    if (!attendance)
        return 0;
    const std::optional<QDateTime> checkIn = timestamp(Json::s(*attendance, "check_in"));
    // A running record whose check-in cannot be read also uses the stored minutes, as there is no
    // start to count from.
    if (!isRunning(attendance) || !checkIn)
        return Json::i(*attendance, "worked_minutes") * 60;

    qint64 seconds = secondsBetween(*checkIn, now);
    for (const JsonValue &pause : Json::list(*attendance, "breaks")) {
        const std::optional<QDateTime> start = timestamp(Json::s(pause, "started_at"));
        if (!start)
            continue;
        // A break without a readable end is taken to be still going on. It grows as fast as the
        // total does, so the worked time stands still during the break.
        const QDateTime end = timestamp(Json::s(pause, "ended_at")).value_or(now);
        // A break that ends before it starts would otherwise be subtracted as a negative span and
        // add working time.
        if (end > *start)
            seconds -= secondsBetween(*start, end);
    }
    // A `now` earlier than the check-in, as with clocks that differ, gives 0 instead of a negative
    // time.
    return std::max<qint64>(seconds, 0);
}

QString statusWhy(const JsonValue &a, const JsonValue &rules)
{
    const QString worked = Fmt::duration(double(Json::i(a, "worked_minutes")));
    // Starts with a space so that it can follow another sentence; the last return strips that
    // space when the text stands alone.
    const QString late = DayRecords::flag(a, "is_late")
                             ? QStringLiteral(" You were ") + Fmt::duration(double(Json::i(a, "late_minutes"))) +
                                   QStringLiteral(" late.")
                             : QString();
    const QString s = Json::s(a, "status");
    if (s == QLatin1String("half_day"))
        return QStringLiteral("You worked ") + worked + QStringLiteral(". A full day needs ") +
               Fmt::duration(double(Json::i(rules, "full_day_minutes"))) +
               QStringLiteral(", so this counts as a half day.") + late;
    if (s == QLatin1String("short_day"))
        return QStringLiteral("You worked ") + worked + QStringLiteral(", less than the ") +
               Fmt::duration(double(Json::i(rules, "half_day_minutes"))) + QStringLiteral(" needed for a half day.") +
               late;
    // The late note is left out for a day off, while half and short days append it.
    if (s == QLatin1String("off_day"))
        return QStringLiteral("You worked on a day off, so all ") + worked +
               QStringLiteral(" counts as extra time. It does not affect your attendance.");
    return late.isEmpty() ? QString() : late.mid(1);
}

} // namespace DayRecord

namespace ExtraSession {

bool isAfterHours(const JsonValue *session)
{
    return session && is(*session, "kind", "after_hours");
}

qint64 seconds(const JsonValue *session, const QDateTime &now)
{
    if (!session)
        return 0;
    const std::optional<QDateTime> start = timestamp(Json::s(*session, "started_at"));
    if (!start)
        return 0;
    // Counts from the start to `now` without reading ended_at or any breaks, so it is meant for a
    // session that is still open, which is what extraSeconds() passes.
    return std::max<qint64>(secondsBetween(*start, now), 0);
}

bool isRunning(const JsonValue &session) { return flag(session, "running"); }

QString timeSpan(const JsonValue &session)
{
    // The running flag decides, so ended_at is not looked at while the session runs.
    const QString end = isRunning(session) ? QStringLiteral("now") : Fmt::time(Json::s(session, "ended_at"));
    return Fmt::time(Json::s(session, "started_at")) + QStringLiteral(" to ") + end;
}

} // namespace ExtraSession

namespace TodayMap {

const JsonValue *attendance(const JsonValue &today) { return Json::mapOrNull(today, "attendance"); }

const JsonValue &extra(const JsonValue &today) { return Json::obj(today, "extra"); }

// The pointer is borrowed from the day's map. setExtraOpen() replaces the whole extra record, so
// fetch the pointer again after calling it.
const JsonValue *extraOpen(const JsonValue &today) { return Json::mapOrNull(extra(today), "open"); }

QList<JsonValue> extraSessions(const JsonValue &today) { return Json::list(extra(today), "sessions"); }

bool hasExtraActivity(const JsonValue &today)
{
    if (extraOpen(today))
        return true;
    const JsonValue &ex = extra(today);
    const auto it = ex.find("sessions");
    if (it == ex.end() || !it->is_array())
        return false;
    // Entries that are not objects do not count, so a list holding only nulls means no activity.
    return std::any_of(it->begin(), it->end(), [](const JsonValue &v) { return v.is_object(); });
}

const JsonValue &location(const JsonValue &today) { return Json::obj(today, "location"); }

bool locationCheck(const JsonValue &today) { return flag(location(today), "check"); }

bool pcAtOffice(const JsonValue &today) { return flag(location(today), "pc_at_office"); }

bool windowOpen(const JsonValue &today) { return flag(Json::obj(today, "window"), "open"); }

bool isWorkday(const JsonValue &today) { return is(today, "day_type", "workday"); }

bool isReport(const JsonValue &today) { return is(today, "work_mode", "report"); }

int maxFiles(const JsonValue &today)
{
    const qint64 n = Json::i(today, "max_files");
    // Values below 1 become 10. The upper cap of 1 << 20, which is 1048576, keeps the narrowing to
    // int from overflowing.
    return n < 1 ? 10 : int(std::min<qint64>(n, 1 << 20));
}

QList<JsonValue> calendarItems(const JsonValue &today) { return Json::list(today, "calendar_items"); }

std::optional<QDateTime> serverNow(const JsonValue &today) { return timestamp(Json::s(today, "server_now")); }

const JsonValue *session(const JsonValue &today)
{
    const JsonValue *att = attendance(today);
    // A running office day wins over an open extra session. sessionIsExtra() tests the same
    // condition, and the two must change together or sessionKey() would put the wrong prefix on an
    // id.
    return DayRecord::isRunning(att) ? att : extraOpen(today);
}

bool sessionIsExtra(const JsonValue &today)
{
    return !DayRecord::isRunning(attendance(today)) && extraOpen(today);
}

std::optional<QString> sessionKey(const JsonValue &today)
{
    const JsonValue *s = session(today);
    if (!s)
        return std::nullopt;
    // The prefix keeps the two kinds of record apart when their ids coincide: id 7 gives "o7" for
    // an office day and "x7" for an extra session.
    return (sessionIsExtra(today) ? QStringLiteral("x") : QStringLiteral("o")) + QString::number(Json::i(*s, "id"));
}

qint64 workedSeconds(const JsonValue &today, const QDateTime &now)
{
    return DayRecord::workedSeconds(attendance(today), now);
}

qint64 extraSeconds(const JsonValue &today, const QDateTime &now) { return ExtraSession::seconds(extraOpen(today), now); }

// The order of the tests matters: a check-in keeps the card up even after check-out, and only
// without one does an open extra session hide it. The PC's location counts last, and only when
// location checking is on.
bool showOfficeCard(const JsonValue &today)
{
    if (DayRecord::hasCheckIn(attendance(today)))
        return true;
    if (extraOpen(today))
        return false;
    if (!locationCheck(today))
        return true;
    return pcAtOffice(today);
}

bool showExtraCard(const JsonValue &today)
{
    const JsonValue *att = attendance(today);
    if (DayRecord::isRunning(att))
        return false;
    // Existing activity shows the card before can_start is asked, so sessions already made stay
    // visible when no new one may start.
    if (hasExtraActivity(today))
        return true;
    if (!flag(extra(today), "can_start"))
        return false;
    if (DayRecord::hasCheckIn(att))
        return true;
    if (!locationCheck(today))
        return true;
    // While the window is open and nobody has checked in, the PC's place chooses between the
    // cards: at the office only the office card shows, elsewhere only this one. Once the window
    // closes, this card shows in either place.
    if (windowOpen(today))
        return !pcAtOffice(today);
    return true;
}

bool showNotComing(const JsonValue &today)
{
    if (!isWorkday(today))
        return false;
    if (!windowOpen(today))
        return false;
    if (hasExtraActivity(today))
        return false;
    const JsonValue *att = attendance(today);
    if (!att)
        return true;
    // A record without a check-in may already say leave, and then there is nothing left to
    // announce; with another status the choice is still offered.
    if (!DayRecord::hasCheckIn(att))
        return !is(*att, "status", "leave");
    return false;
}

void setAttendance(JsonValue &today, JsonValue attendance)
{
    if (!today.is_object())
        return;
    // Has to be read before the move on the next line, which leaves `attendance` without a
    // dependable value.
    const bool running = is(attendance, "status", "checked_in");
    today["attendance"] = std::move(attendance);
    // Sharing follows the new attendance: it is on only when enabled is true and the day is
    // running, so a check-out switches it off. A map without live_location does not gain one.
    if (JsonValue *live = Json::mapOrNull(today, "live_location")) {
        JsonValue copy = *live;
        copy["sharing"] = flag(copy, "enabled") && running;
        *live = std::move(copy);
    }
}

void setExtraOpen(JsonValue &today, JsonValue session)
{
    if (!today.is_object())
        return;
    // extra() returns a const reference, so a copy is changed and stored back. The record's other
    // keys, such as sessions and can_start, keep their values, which means the sessions list does
    // not pick up the new session by itself.
    JsonValue copy = extra(today);
    copy["open"] = std::move(session);
    today["extra"] = std::move(copy);
}

} // namespace TodayMap
