#pragma once
// The attendance rules of the stand-in and the records it answers with: the check-in
// window, day types, time accounting, the day's result, automatic closing, and the
// DayRecord / ExtraSession views built from stored days and sessions.
#include "ist_time.h"
#include "standin_state.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <array>

namespace DayRules {

// Company calendar and window, all in India time.
QDateTime windowOpens(const JsonValue &company, const QDate &date);
QDateTime windowCloses(const JsonValue &company, const QDate &date);
bool windowOpen(const JsonValue &company, const QDateTime &now);
// The on-time limit as a wall-clock time; invalid when lateness is not tracked.
QTime lateLimit(const JsonValue &company);
// Whole minutes a check-in at `in` is past `lateAt`; 0 is on time (or lateness not tracked).
int minutesLate(const QDateTime &lateAt, const QDateTime &in);
// "workday", "weekly_off" or "holiday".
QString dayType(const StandinState &state, const QDate &date);
JsonValue calendarItems(const StandinState &state, const QDate &date);

// Whether an X-App-Network value names one of the office routers.
bool namesOfficeRouter(const StandinState &state, const QByteArray &networkHeader);

// Time accounting of one stored day; running parts count up to `now`.
qint64 breakSeconds(const JsonValue &day, const QDateTime &now);
qint64 workedSeconds(const JsonValue &day, const QDateTime &now);
bool onBreak(const JsonValue &day);
int overtimeMinutes(const JsonValue &company, const QString &dayType, int workedMinutes);
// The result of a finished day: present, half_day, short_day, or off_day on a day off.
QString statusFor(const JsonValue &company, const QString &dayType, int workedMinutes);
QString statusLabel(const QString &status);
// After an administrator set a day's check-in and check-out: its lateness against the on-time
// limit (workdays only) and, with `status`, the result the times give (running without a
// check-out).
void retime(const StandinState &state, JsonValue &day, const QDate &date, const QDateTime &now, bool status);

// The five content keys of a day's counts (promotions being the sum of the promotion split)
// and the three typed promotion keys.
inline constexpr const char *kContentKeys[] = {"static_posts", "carousel_posts", "reels", "promotions", "case_studies"};
inline constexpr const char *kPromoKeys[] = {"promo_static_posts", "promo_reels", "promo_carousel_posts"};

// Counts as stored: the five content keys (promotions being the sum of the promotion split)
// and the three typed promotion keys.
JsonValue normalCounts(const JsonValue &counts);
int totalContent(const JsonValue &counts);
// The same as plain numbers, in that order (kContentKeys, then kPromoKeys), and back.
using CountSums = std::array<long long, 8>;
void addNormalCounts(CountSums &into, const JsonValue &counts);
JsonValue countsObject(const CountSums &sums);
// The sum of the content keys.
long long contentOf(const CountSums &sums);

// Starts a day at `at` at the office: the check-in, the running status and lateness against
// the on-time limit (on workdays only). True when it counts as late.
bool openDay(StandinState &state, JsonValue &day, const QDateTime &at);
// Ends a running day at `at` (closing an open break) and fixes its result.
void closeDay(StandinState &state, JsonValue &day, const QDateTime &at, const QString &source);
qint64 extraSeconds(const JsonValue &session, const QDateTime &now);
// Closes days left running past the window's end and sessions left running past midnight.
bool settle(StandinState &state, const QDateTime &now);
// Whether settle would change anything now, without changing the days or the lists (it may
// bring the state's list of running days up to date).
bool settleDue(StandinState &state, const QDateTime &now);

struct View {
    const StandinState &state;
    QDateTime now;
    QString uploadsBase; // ends with "/"
    QDate today = Ist::dateOf(now); // India's date of now: the tallies ask for it per day
};

JsonValue files(const View &view, const JsonValue &fileIds);
// What the range tallies read of a person's date (see DayFigures). Kept in the state for a
// date before today whose figures no longer move with the clock, until a change they read.
DayFigures figuresOn(const View &view, int userId, const QDate &date);
// Makes and keeps the figures of every person's dates from a year before the first stored day
// (itself at most a year back) to yesterday, so that the first tally over a long range only
// reads them.
void keepPastFigures(const View &view);
JsonValue dayRecord(const View &view, const JsonValue &day);
// An approved leave day without attendance of its own.
JsonValue leaveRecord(const View &view, int userId, const QDate &date, const JsonValue &leave);
// The day's record, a leave record, or null.
JsonValue recordOn(const View &view, int userId, const QDate &date);
JsonValue extraSession(const View &view, const JsonValue &session);
// The extra-time block of the today map.
JsonValue extraBlock(const View &view, int userId, const QDate &date);

} // namespace DayRules
