#pragma once
#include "core/json_value.h"
#include "core/tone.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>

// Readers of the three records in which the web service describes a working day. The client
// never builds these records; it reads them here and writes replies back into the loaded day
// with the few writers at the end. Everything takes any JSON value: one that is not an object
// reads as if every key were missing.
//
// Flags count only when the raw value is the boolean true (the text "true" and the number 1 do
// not). Timestamps are read with their zone or offset, or as this computer's local time when
// they carry none; differences are cut to whole seconds toward zero.

namespace DayRecords {

// True only for the boolean true under `key`.
bool flag(const JsonValue &record, std::string_view key);
// The raw value under `key` is exactly the text `text`.
bool is(const JsonValue &record, std::string_view key, std::string_view text);
// `key` holds a value other than null.
bool present(const JsonValue &record, std::string_view key);
// The instant a web-service timestamp names; none when it cannot be read.
std::optional<QDateTime> timestamp(const QString &text);
// Whole seconds from `from` to `to`, cut toward zero.
qint64 secondsBetween(const QDateTime &from, const QDateTime &to);

} // namespace DayRecords

// How a person's day reads on every page: the label, the tone and the register's letter of
// a day status ("present", "half_day", "short_day", "off_day", "absent", "leave",
// "checked_in", and "wfh" for a day worked from home without office time).
namespace DayStatus {

// A day status the table knows.
bool known(const QString &status);
// "Short day" for "short_day", as Fmt::status; "Work from home" for "wfh"; any other status
// comes back unchanged.
QString label(const QString &status);
// mute for a status the table does not know.
Tone tone(const QString &status);
// The one-letter code of the register ("S" a short day, "H" a half day, ...); empty for a
// status the table does not know.
QString letter(const QString &status);

} // namespace DayStatus

// One person's attendance for one day.
namespace DayRecord {

// Office time is running (status "checked_in").
bool isRunning(const JsonValue *attendance);
// The attendance exists and its check_in is present.
bool hasCheckIn(const JsonValue *attendance);
// Seconds worked at `now`: the live count while running with a readable check_in (breaks
// taken off, never below 0), else worked_minutes × 60; 0 without an attendance.
qint64 workedSeconds(const JsonValue *attendance, const QDateTime &now);
// Why a closed day counts as it does (half day, short day, off day, lateness) under the
// company's day rules; "" for none.
QString statusWhy(const JsonValue &attendance, const JsonValue &rules);

} // namespace DayRecord

// One extra-time or work-from-home session.
namespace ExtraSession {

// kind "after_hours"; any other kind is work from home on this screen.
bool isAfterHours(const JsonValue *session);
// Age of the session at `now` in whole seconds; 0 without a session, with an unreadable
// started_at, or when it starts later than `now`.
qint64 seconds(const JsonValue *session, const QDateTime &now);
// Running only while `running` is the boolean true.
bool isRunning(const JsonValue &session);
// "7:00 PM to 8:30 PM" in India time; "7:00 PM to now" while it runs.
QString timeSpan(const JsonValue &session);

} // namespace ExtraSession

// The signed-in employee's day as a whole (the data of GET /today).
namespace TodayMap {

const JsonValue *attendance(const JsonValue &today);
// `extra` when it is an object, else an empty object.
const JsonValue &extra(const JsonValue &today);
const JsonValue *extraOpen(const JsonValue &today);
// The map elements of extra.sessions, in order.
QList<JsonValue> extraSessions(const JsonValue &today);
// An open session, or at least one map in extra.sessions.
bool hasExtraActivity(const JsonValue &today);
// `location` when it is an object, else an empty object.
const JsonValue &location(const JsonValue &today);
bool locationCheck(const JsonValue &today);
bool pcAtOffice(const JsonValue &today);
bool windowOpen(const JsonValue &today);
bool isWorkday(const JsonValue &today);
bool isReport(const JsonValue &today);
// Photos allowed on the day's report: max_files, or 10 when below 1 or missing.
int maxFiles(const JsonValue &today);
// The map elements of calendar_items, in order.
QList<JsonValue> calendarItems(const JsonValue &today);
std::optional<QDateTime> serverNow(const JsonValue &today);

// The running session: the attendance while office time runs, else the open extra session.
const JsonValue *session(const JsonValue &today);
// Not office time, and an extra session is open.
bool sessionIsExtra(const JsonValue &today);
// "o" + the attendance id or "x" + the extra session id; none without a running session.
std::optional<QString> sessionKey(const JsonValue &today);

qint64 workedSeconds(const JsonValue &today, const QDateTime &now);
qint64 extraSeconds(const JsonValue &today, const QDateTime &now);

// Which cards the today screen shows; the first rule that applies decides.
bool showOfficeCard(const JsonValue &today);
bool showExtraCard(const JsonValue &today);
bool showNotComing(const JsonValue &today);

// Writers of action replies into a loaded day (`today` must be an object).
// The attendance becomes `attendance`; a live_location object gets sharing = enabled is true
// and the new status is "checked_in".
void setAttendance(JsonValue &today, JsonValue attendance);
// extra becomes a copy of the current extra (empty when missing) whose open is `session`.
void setExtraOpen(JsonValue &today, JsonValue session);

} // namespace TodayMap
