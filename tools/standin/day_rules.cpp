/*
 * Turns stored days, extra sessions, leave and company settings into lateness, worked time,
 * results and the records handed out, measured against a `now` that the caller passes in. Changes
 * to stored days go through openDay, closeDay and retime; settle finds what has run past its limit
 * and ends it at that limit. Reading takes two routes: recordOn and extraBlock build complete JSON
 * records, while figuresOn produces compact numbers for tallies and keeps those of past dates in
 * the state. figuresOn itself reads a day either as JSON or as a typed record, so a rule changed
 * in jsonFigures has to be changed in storedFigures too, or the same day would count differently
 * by the way it is held.
 */
#include "day_rules.h"

#include "ist_time.h"
#include "office_networks.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace DayRules {

namespace {

// Text that parseHm cannot read gives the fallback, so a bad setting still leaves the check-in
// window with both ends.
QTime settingTime(const JsonValue &company, const char *key, const QTime &fallback)
{
    const auto t = Ist::parseHm(sj::text(company, key));
    return t ? *t : fallback;
}

qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // An unreadable end counts as no time at all. The result is negative when `to` lies before
    // `from`; extraSeconds clamps that.
    return from.isValid() && to.isValid() ? from.secsTo(to) : 0;
}

} // namespace

QDateTime windowOpens(const JsonValue &company, const QDate &date)
{
    return Ist::at(date, settingTime(company, "checkin_opens", QTime(8, 0)));
}

QDateTime windowCloses(const JsonValue &company, const QDate &date)
{
    return Ist::at(date, settingTime(company, "checkin_closes", QTime(20, 0)));
}

bool windowOpen(const JsonValue &company, const QDateTime &now)
{
    const QDate today = Ist::dateOf(now);
    // The opening moment belongs to the window and the closing moment does not: with the default
    // times 08:00:00 and 19:59:59 are inside, 20:00:00 is outside. settle closes days from that
    // same closing moment on, so the two tests must keep meeting there.
    return windowOpens(company, today) <= now && now < windowCloses(company, today);
}

QTime lateLimit(const JsonValue &company)
{
    const JsonValue *tracked = sj::find(company, "late_tracking");
    // Tracking is switched off by an explicit boolean false. A missing value or one of another
    // type leaves the decision to `late_after`.
    if (tracked && tracked->is_boolean() && !tracked->get<bool>())
        return QTime();
    const auto t = Ist::parseHm(sj::text(company, "late_after"));
    if (!t)
        return QTime();
    // Late only after the grace period too; it never runs past the end of the day.
    const long long grace = std::max<long long>(0, sj::integer(company, "late_grace_minutes"));
    // The sum is made in milliseconds and capped before it becomes a QTime, because a time of day
    // cannot pass midnight. 10:00 with 15 minutes of grace is 36000000 + 900000, which is 10:15;
    // 23:30 with 45 minutes would be 24:15 and is cut to 86340000, which is 23:59.
    return QTime::fromMSecsSinceStartOfDay(int(std::min<long long>(t->msecsSinceStartOfDay() + grace * 60000, 86340000)));
}

// Seconds are cut down to whole minutes and an early arrival is raised to 0: against a 10:00
// limit, 10:01:30 gives 90 / 60 = 1, and 09:50 gives -10 and so 0.
int minutesLate(const QDateTime &lateAt, const QDateTime &in)
{
    // Whole minutes on the clock the person reads: in at 10:00:40 shows "In at 10:00 AM" and is
    // on time for a 10:00 limit; late counts from 10:01, never as "late 0m".
    return lateAt.isValid() && in.isValid() ? int(std::max<qint64>(0, lateAt.secsTo(in) / 60)) : 0;
}

// The calendar outranks the weekly pattern: a holiday entry wins over everything, a working_day
// entry turns a weekly day off into a workday, and `weekly_off` decides the dates that have
// neither.
QString dayType(const StandinState &state, const QDate &date)
{
    // Asked for per person and day by the tallies and the demo's making: the date's text
    // without an allocation, and the calendar read in place.
    const Ist::DateChars wanted(date);
    bool workingDay = false;
    for (const JsonValue &item : state.list("calendar")) {
        const JsonValue *itemDate = sj::find(item, "date");
        if (!itemDate || !itemDate->is_string() || itemDate->get_ref<const std::string &>() != wanted.view())
            continue;
        const QString kind = sj::text(item, "kind");
        // A holiday can return at once, but a working_day entry is just remembered, since a later
        // entry for the same date may still be a holiday. The order of the calendar therefore does
        // not matter.
        if (kind == QLatin1String("holiday"))
            return QStringLiteral("holiday");
        if (kind == QLatin1String("working_day"))
            workingDay = true;
    }
    if (workingDay)
        return QStringLiteral("workday");
    // The numbers are compared with Qt's dayOfWeek, 1 for Monday to 7 for Sunday, so [6, 7] gives
    // Saturday and Sunday off. Without an array here, every date the calendar does not settle is a
    // workday.
    const JsonValue *offDays = sj::find(state.company(), "weekly_off");
    if (offDays && offDays->is_array()) {
        for (const JsonValue &d : *offDays)
            if (d.is_number_integer() && d.get<int>() == date.dayOfWeek())
                return QStringLiteral("weekly_off");
    }
    return QStringLiteral("workday");
}

JsonValue calendarItems(const StandinState &state, const QDate &date)
{
    JsonValue out = sj::array();
    const std::string wanted = sj::str(Ist::dateText(date));
    // A date may have several entries; all of them are returned, in stored order, unlike dayType,
    // which reduces them to one answer.
    for (const JsonValue &item : state.list("calendar")) {
        if (item.value("date", std::string()) != wanted)
            continue;
        JsonValue shown = {{"id", item.value("id", 0)}, {"kind", item.value("kind", std::string())},
                           {"title", item.value("title", std::string())}};
        // The key is left out of the result when the entry has none, so a reader must not count on
        // finding it.
        if (sj::has(item, "description"))
            shown["description"] = item["description"];
        out.push_back(std::move(shown));
    }
    return out;
}

// The header is a comma-separated list and one match is enough. Both sides go through normalMac
// before they are compared, so a difference in spelling that it evens out does not prevent a
// match.
bool namesOfficeRouter(const StandinState &state, const QByteArray &networkHeader)
{
    QStringList seen;
    for (const QString &mac : QString::fromLatin1(networkHeader).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString m = OfficeNetworks::normalMac(mac);
        // Entries that normalise to nothing are dropped. If they were kept, they would equal a
        // stored network whose own address also normalises to nothing.
        if (!m.isEmpty())
            seen.append(m);
    }
    if (seen.isEmpty())
        return false;
    for (const JsonValue &net : state.list("office_networks")) {
        // One router per entry; a data file of the older shape lists several in `macs`.
        if (sj::text(net, "status") == QLatin1String("office") && seen.contains(OfficeNetworks::normalMac(sj::text(net, "mac"))))
            return true;
        for (const QString &mac : sj::text(net, "macs").split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (seen.contains(OfficeNetworks::normalMac(mac)))
                return true;
    }
    return false;
}

namespace {

// Whether the text holds more than white space (as QString::trimmed sees it).
bool hasText(std::string_view text)
{
    bool plain = true; // only ASCII: decided here
    // One visible ASCII character settles the answer without building a QString. The range from
    // tab to carriage return, together with the space, is the ASCII white space; bytes from 0x80
    // up cannot be judged one at a time and merely clear `plain`.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            plain = false;
        else if (c != ' ' && (c < '\t' || c > '\r'))
            return true;
    }
    // Reached when no visible ASCII character was found. Other bytes may be letters or Unicode
    // spaces, such as a no-break space that trimmed() removes, so the text is decoded here.
    return !plain && !QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty();
}

bool hasText(const JsonValue &record, const char *key)
{
    const JsonValue *v = sj::find(record, key);
    return v && v->is_string() && hasText(std::string_view(v->get_ref<const std::string &>()));
}

// A stored moment as parseIso reads it, in seconds since the epoch: every day of a tally
// reads several, and a QDateTime of each cost most of the day's figures.
std::optional<qint64> momentOf(const JsonValue &record, const char *key)
{
    const JsonValue *v = sj::find(record, key);
    return v && v->is_string() ? Ist::isoSeconds(v->get_ref<const std::string &>()) : std::nullopt;
}

qint64 breakSecondsAt(const JsonValue &day, const std::optional<qint64> &checkOut, qint64 now)
{
    qint64 total = 0;
    const JsonValue *breaks = sj::find(day, "breaks");
    if (!breaks || !breaks->is_array())
        return 0;
    for (const JsonValue &b : *breaks) {
        const std::optional<qint64> start = momentOf(b, "started_at");
        // A break ends at its own end, else at the check-out, else now. One left open at 17:45 on
        // a day checked out at 18:00 therefore counts 15 minutes, however late it is read.
        const qint64 end = momentOf(b, "ended_at").value_or(checkOut.value_or(now));
        // Each break is clamped by itself, so one that ends before it starts adds 0 and does not
        // eat into the others.
        if (start)
            total += std::max<qint64>(0, end - *start);
    }
    return total;
}

// The worked seconds of `day`, whose check-in and check-out are given.
qint64 workedSecondsAt(const JsonValue &day, const std::optional<qint64> &in, const std::optional<qint64> &out,
                       qint64 now)
{
    if (!in)
        return 0;
    // In at 09:00, out at 17:30 with a break of 30 minutes: 30600 - 1800 = 28800 seconds, or 480
    // minutes. While a break is open on a running day, the elapsed time and the break both grow
    // with `now`, so the worked time stands still.
    return std::max<qint64>(0, out.value_or(now) - *in - breakSecondsAt(day, out, now));
}

} // namespace

qint64 breakSeconds(const JsonValue &day, const QDateTime &now)
{
    return breakSecondsAt(day, momentOf(day, "check_out"), now.toSecsSinceEpoch());
}

qint64 workedSeconds(const JsonValue &day, const QDateTime &now)
{
    return workedSecondsAt(day, momentOf(day, "check_in"), momentOf(day, "check_out"), now.toSecsSinceEpoch());
}

// The last break decides, which relies on breaks being stored in the order they began. The status
// is tested first, so a finished day is not on break even if its last break has no end.
bool onBreak(const JsonValue &day)
{
    if (sj::text(day, "status") != QLatin1String("checked_in"))
        return false;
    const JsonValue *breaks = sj::find(day, "breaks");
    return breaks && breaks->is_array() && !breaks->empty() && !sj::has(breaks->back(), "ended_at");
}

// On a day off all worked minutes are overtime. On a workday it is the part above the standard:
// 510 worked against 480 gives 30, and 450 gives 0. The parameter hides the function dayType in
// here, so the caller works out the day type.
int overtimeMinutes(const JsonValue &company, const QString &dayType, int workedMinutes)
{
    if (dayType != QLatin1String("workday"))
        return workedMinutes;
    return std::max(0, workedMinutes - static_cast<int>(sj::integer(company, "standard_minutes")));
}

// The new check-in and check-out must already be in `day`, since both the lateness and the result
// are read from it.
void retime(const StandinState &state, JsonValue &day, const QDate &date, const QDateTime &now, bool status)
{
    const JsonValue &company = state.company();
    const QDateTime in = sj::has(day, "check_in") ? Ist::parseIso(sj::text(day, "check_in")) : QDateTime();
    const QDateTime out = sj::has(day, "check_out") ? Ist::parseIso(sj::text(day, "check_out")) : QDateTime();
    const QTime limit = lateLimit(company);
    const QDateTime lateAt = limit.isValid() ? Ist::at(date, limit) : QDateTime();
    const int lateBy = in.isValid() && dayType(state, date) == QLatin1String("workday") ? minutesLate(lateAt, in) : 0;
    // Both fields are written on every call, so lateness from earlier times is cleared when the
    // new check-in is on time or the date is not a workday.
    day["is_late"] = lateBy > 0;
    day["late_minutes"] = lateBy;
    if (!status)
        return;
    // A day without a readable check-out goes back to running; otherwise the worked minutes choose
    // the result, as in closeDay.
    if (!out.isValid())
        day["status"] = "checked_in";
    else
        day["status"] = sj::str(statusFor(company, dayType(state, date), static_cast<int>(workedSeconds(day, now) / 60)));
}

// The longer limit is tested first and both limits are inclusive: with 480 and 240 configured, 480
// is present, 479 and 240 are half_day, and 239 is short_day. On a day off the minutes play no
// part.
QString statusFor(const JsonValue &company, const QString &dayType, int workedMinutes)
{
    if (dayType != QLatin1String("workday"))
        return QStringLiteral("off_day");
    if (workedMinutes >= sj::integer(company, "full_day_minutes"))
        return QStringLiteral("present");
    if (workedMinutes >= sj::integer(company, "half_day_minutes"))
        return QStringLiteral("half_day");
    return QStringLiteral("short_day");
}

QString statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("checked_in"), QStringLiteral("Working")},
        {QStringLiteral("present"), QStringLiteral("Present")},
        {QStringLiteral("half_day"), QStringLiteral("Half day")},
        {QStringLiteral("short_day"), QStringLiteral("Short day")},
        {QStringLiteral("off_day"), QStringLiteral("Day off worked")},
        {QStringLiteral("absent"), QStringLiteral("Absent")},
        {QStringLiteral("leave"), QStringLiteral("On leave")},
    };
    // A status missing from the table is shown as its own text.
    return labels.value(status, status);
}

// Builds a fresh object with exactly the eight known keys: other keys are dropped and negative
// numbers become 0.
JsonValue normalCounts(const JsonValue &counts)
{
    JsonValue out = sj::object();
    for (const char *key : kContentKeys)
        out[key] = std::max<long long>(0, sj::integer(counts, key));
    long long typed = 0;
    for (const char *key : kPromoKeys) {
        out[key] = std::max<long long>(0, sj::integer(counts, key));
        typed += out[key].get<long long>();
    }
    // Promotions are raised to the sum of the typed keys but not lowered to it. A split of 2 + 1 +
    // 0 lifts promotions of 1 to 3, while promotions of 5 stay 5, which keeps a total entered
    // without a full split.
    if (out["promotions"].get<long long>() < typed)
        out["promotions"] = typed;
    return out;
}

// The typed promotion keys are left out because promotions already covers them. Promotions are
// taken as given here, so dayRecord and extraSession pass counts that went through normalCounts.
int totalContent(const JsonValue &counts)
{
    long long sum = 0;
    for (const char *key : kContentKeys)
        sum += std::max<long long>(0, sj::integer(counts, key));
    return static_cast<int>(sum);
}

// Applies the rule of normalCounts without making JSON. Slots 0 to 4 follow kContentKeys and 5 to
// 7 follow kPromoKeys; reordering either list shifts the slots that this code and contentOf
// address by number.
void addNormalCounts(CountSums &into, const JsonValue &counts)
{
    std::array<long long, 8> normal{};
    size_t i = 0;
    for (const char *key : kContentKeys)
        normal[i++] = std::max<long long>(0, sj::integer(counts, key));
    long long typed = 0;
    for (const char *key : kPromoKeys) {
        normal[i] = std::max<long long>(0, sj::integer(counts, key));
        typed += normal[i++];
    }
    // This must happen per record, before adding. Promotions of 5 without a split and a split of 3
    // without promotions give 5 + 3 = 8; raising the finished sums instead would give max(5, 3) =
    // 5.
    normal[3] = std::max(normal[3], typed); // promotions
    for (i = 0; i < normal.size(); ++i)
        into[i] += normal[i];
}

JsonValue countsObject(const CountSums &sums)
{
    JsonValue out = sj::object();
    size_t i = 0;
    for (const char *key : kContentKeys)
        out[key] = sums[i++];
    for (const char *key : kPromoKeys)
        out[key] = sums[i++];
    return out;
}

// Slots 5 to 7 are the promotion split, already contained in slot 3, and adding them would count
// promotions twice.
long long contentOf(const CountSums &sums) { return sums[0] + sums[1] + sums[2] + sums[3] + sums[4]; }

// `day` must already carry its `work_date`: the limit is placed on that date and the day type is
// looked up for it, not for the date of `at`.
bool openDay(StandinState &state, JsonValue &day, const QDateTime &at)
{
    const QDate date = Ist::parseDate(sj::text(day, "work_date"));
    const JsonValue &c = state.company();
    day["check_in"] = sj::str(Ist::iso(at));
    day["status"] = "checked_in";
    day["work_location"] = "office";
    const QTime limit = lateLimit(c);
    const QDateTime lateAt = limit.isValid() ? Ist::at(date, limit) : QDateTime();
    const int lateBy = dayType(state, date) == QLatin1String("workday") ? minutesLate(lateAt, at) : 0;
    const bool late = lateBy > 0;
    day["is_late"] = late;
    day["late_minutes"] = lateBy;
    // The limit is stored with the day as it stood at the check-in, so a later change of the
    // company setting does not alter it; null means lateness was not tracked.
    day["late_after"] = limit.isValid() ? JsonValue(sj::str(Ist::clock12(limit))) : JsonValue();
    return late;
}

void closeDay(StandinState &state, JsonValue &day, const QDateTime &at, const QString &source)
{
    JsonValue &breaks = day["breaks"];
    // An open break gets the same end as the day, so the stored break no longer depends on a
    // fallback when its length is read.
    if (breaks.is_array() && !breaks.empty() && !sj::has(breaks.back(), "ended_at"))
        breaks.back()["ended_at"] = sj::str(Ist::iso(at));
    day["check_out"] = sj::str(Ist::iso(at));
    day["checkout_source"] = sj::str(source);
    const QDate date = Ist::parseDate(sj::text(day, "work_date"));
    // The worked time is read back from `day`, so the check-out and the break's end have to be
    // written before this.
    const int worked = static_cast<int>(workedSeconds(day, at) / 60);
    day["status"] = sj::str(statusFor(state.company(), dayType(state, date), worked));
}

qint64 extraSeconds(const JsonValue &session, const QDateTime &now)
{
    const QDateTime start = Ist::parseIso(sj::text(session, "started_at"));
    QDateTime end = Ist::parseIso(sj::text(session, "ended_at"));
    // A session without a readable end runs up to `now`; one without a readable start counts 0
    // through secondsBetween.
    if (!end.isValid())
        end = now;
    return std::max<qint64>(0, secondsBetween(start, end));
}

// Days are handled first, then extra sessions; true tells the caller that something was changed. A
// second call with the same `now` finds those entries ended.
bool settle(StandinState &state, const QDateTime &now)
{
    // Every request settles first: the lists are only looked at (taking one to change would
    // drop the figures kept) until something is due.
    bool changed = false;
    // Reading through a const name selects the const forms of the state's methods. The plain
    // `state` is used for changing, once an entry is known to be due.
    const StandinState &seen = state;
    const QList<qsizetype> open = state.openDays(); // a copy: closing a day changes the list
    for (const qsizetype at : open) {
        const DayStore &days = seen.days();
        if (days.text(at, DayStore::Status) != "checked_in")
            continue;
        const QDate date = days.date(at);
        const QDateTime closes = windowCloses(state.company(), date);
        // The day is closed at the window's end, not at `now`. If the first request after a 20:00
        // closing comes the next morning, the check-out is still 20:00 and the worked time is the
        // same as if it had come at once.
        if (date.isValid() && now >= closes) {
            closeDay(state, state.dayToChange(at), closes, QStringLiteral("auto"));
            changed = true;
        }
    }
    const JsonValue &sessions = seen.list("extra");
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (sj::has(sessions[i], "ended_at"))
            continue;
        const QDate date = Ist::parseDate(sj::text(sessions[i], "work_date"));
        // The limit is the midnight that ends the session's work date, so a session begun at 22:00
        // can count two hours at most.
        const QDateTime midnight = Ist::at(date.addDays(1), QTime(0, 0));
        if (date.isValid() && now >= midnight) {
            // Just the fields of this entry change, not the length of the list, so the index stays
            // right for the rest of the loop.
            JsonValue &session = state.list("extra")[i];
            session["ended_at"] = sj::str(Ist::iso(midnight));
            session["end_source"] = "auto";
            changed = true;
        }
    }
    return changed;
}

// Repeats the conditions of settle and stops at the first entry that is due. The two must change
// together, or a caller relying on this answer would skip a needed settle or run one for nothing.
bool settleDue(StandinState &state, const QDateTime &now)
{
    const StandinState &seen = state;
    for (const qsizetype at : state.openDays()) {
        const DayStore &days = seen.days();
        if (days.text(at, DayStore::Status) != "checked_in")
            continue;
        const QDate date = days.date(at);
        if (date.isValid() && now >= windowCloses(seen.company(), date))
            return true;
    }
    const JsonValue &sessions = seen.list("extra");
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (sj::has(sessions[i], "ended_at"))
            continue;
        const QDate date = Ist::parseDate(sj::text(sessions[i], "work_date"));
        if (date.isValid() && now >= Ist::at(date.addDays(1), QTime(0, 0)))
            return true;
    }
    return false;
}

// The order of the ids is kept, and an id without a stored file is left out, so the result can be
// shorter than the input or empty. The figures use this to tell whether a day really has files.
JsonValue files(const View &view, const JsonValue &fileIds)
{
    JsonValue out = sj::array();
    if (!fileIds.is_array())
        return out;
    for (const JsonValue &id : fileIds) {
        if (!id.is_number_integer())
            continue;
        for (const JsonValue &f : view.state.list("files")) {
            if (f.value("id", 0) == id.get<int>()) {
                out.push_back({{"id", id}, {"url", sj::str(view.uploadsBase + sj::text(f, "stored"))}});
                break;
            }
        }
    }
    return out;
}

namespace {

constexpr std::pair<std::string_view, DayFigures::Status> kStatuses[] = {
    {"absent", DayFigures::Absent},     {"present", DayFigures::Present}, {"half_day", DayFigures::HalfDay},
    {"short_day", DayFigures::ShortDay}, {"off_day", DayFigures::OffDay}, {"leave", DayFigures::Leave},
    {"checked_in", DayFigures::Running}};

// A missing text and a name outside the table both give Other.
DayFigures::Status statusOf(const std::optional<std::string_view> &text)
{
    DayFigures::Status out = DayFigures::Other;
    if (text)
        for (const auto &[name, value] : kStatuses)
            if (*text == name)
                out = value;
    return out;
}

// The figures of a day kept as JSON (or handed out to change); true when they last.
bool jsonFigures(const View &view, const QDate &date, const JsonValue &day, DayFigures &f)
{
    const JsonValue *status = sj::find(day, "status");
    f.status = statusOf(status && status->is_string() ? std::optional<std::string_view>(status->get_ref<const std::string &>())
                                                      : std::nullopt);
    f.attended = sj::has(day, "check_in");
    f.late = sj::flag(day, "is_late");
    f.lateUnexcused = f.late && !sj::flag(day, "late_excused");
    // A day closed automatically stays marked for review until its `reviewed` flag is set.
    f.needsReview = sj::is(day, "checkout_source", "auto") && !sj::flag(day, "reviewed");
    const std::optional<qint64> in = momentOf(day, "check_in");
    const std::optional<qint64> out = momentOf(day, "check_out");
    f.worked = static_cast<int>(workedSecondsAt(day, in, out, view.now.toSecsSinceEpoch()) / 60);
    f.overtime = f.attended ? overtimeMinutes(view.state.company(), dayType(view.state, date), f.worked) : 0;
    CountSums counts{};
    static const JsonValue kNoCounts;
    const JsonValue *stored = sj::find(day, "counts");
    addNormalCounts(counts, stored ? *stored : kNoCounts);
    std::copy(counts.begin(), counts.end(), f.counts.begin());
    f.content = static_cast<int>(contentOf(counts));
    const JsonValue *fileIds = sj::find(day, "files");
    // A summary with visible text or one id that leads to a stored file makes the day reported.
    // The text is tested first because files() searches the file list for each id.
    f.reported = hasText(day, "summary") || (fileIds && fileIds->is_array() && !fileIds->empty() && !files(view, *fileIds).empty());
    // A day with a readable check-in and no check-out still grows with the clock, so its figures
    // must not be kept.
    return !in || out;
}

// The same of a typed record, read in place: made for every stored day of a large company at the start.
bool storedFigures(const View &view, const QDate &date, const DayStore &days, qsizetype at, DayFigures &f)
{
    f.status = statusOf(days.text(at, DayStore::Status));
    f.attended = days.hasMoment(at, DayStore::CheckIn);
    f.late = days.flag(at, "is_late");
    f.lateUnexcused = f.late && !days.flag(at, "late_excused");
    f.needsReview = days.text(at, DayStore::CheckoutSource) == "auto" && !days.flag(at, "reviewed");
    const std::optional<qint64> in = days.seconds(at, DayStore::CheckIn);
    const std::optional<qint64> out = days.seconds(at, DayStore::CheckOut);
    const qint64 now = view.now.toSecsSinceEpoch();
    if (in) {
        // The buffer belongs to the thread and is reused from day to day, which saves an
        // allocation for each record.
        thread_local std::vector<DayStore::Span> spans;
        days.breaks(at, spans);
        qint64 paused = 0;
        for (const DayStore::Span &b : spans)
            if (b.start)
                paused += std::max<qint64>(0, b.end.value_or(out.value_or(now)) - *b.start);
        f.worked = static_cast<int>(std::max<qint64>(0, out.value_or(now) - *in - paused) / 60);
    }
    f.overtime = f.attended ? overtimeMinutes(view.state.company(), dayType(view.state, date), f.worked) : 0;
    // The keys stand in slot order, content before promotions, because the loop below and
    // contentOf rely on positions: from index 5 on a number is part of the split, and index 3 is
    // promotions.
    static constexpr const char *kKeys[8] = {kContentKeys[0], kContentKeys[1], kContentKeys[2], kContentKeys[3],
                                             kContentKeys[4], kPromoKeys[0],   kPromoKeys[1],   kPromoKeys[2]};
    std::array<long long, 8> stored{};
    days.counts(at, stored, kKeys);
    CountSums counts{};
    long long typed = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        counts[i] = std::max<long long>(0, stored[i]);
        if (i >= 5)
            typed += counts[i];
    }
    counts[3] = std::max(counts[3], typed); // promotions
    std::copy(counts.begin(), counts.end(), f.counts.begin());
    f.content = static_cast<int>(contentOf(counts));
    const std::optional<std::string_view> summary = days.text(at, DayStore::Summary);
    f.reported = (summary && hasText(*summary));
    // The id list is built when the summary has not already settled the answer, since it costs
    // JSON and a search of the files.
    if (!f.reported && days.hasFiles(at)) {
        thread_local std::vector<int> ids;
        days.fileIds(at, ids);
        JsonValue list = sj::array();
        for (const int id : ids)
            list.push_back(id);
        f.reported = !files(view, list).empty();
    }
    return !in || out;
}

} // namespace

DayFigures figuresOn(const View &view, int userId, const QDate &date)
{
    // Today is neither looked up nor kept, because its figures can still move with the clock.
    const bool past = date < view.today;
    if (past)
        if (const std::optional<DayFigures> kept = view.state.keptFigures(userId, date))
            return *kept;
    DayFigures f;
    bool lasting = true; // nothing in it counts up to now
    if (const qsizetype at = view.state.dayAt(userId, date); at >= 0) {
        f.hasDay = true;
        const DayStore &days = view.state.days();
        // A day handed out for changing is asked for first, then one stored whole as JSON; the
        // typed record is read when there is neither.
        const JsonValue *json = view.state.handedOut(at);
        if (!json)
            json = days.whole(at);
        lasting = json ? jsonFigures(view, date, *json, f) : storedFigures(view, date, days, at, f);
    } else if (view.state.leaveOn(userId, date)) {
        f.status = DayFigures::Leave;
    }
    // Leave days and dates with nothing stored are kept as well, since `lasting` stays true for
    // them. A past day still waiting to be closed is not, and is worked out again on each call.
    if (past && lasting)
        view.state.keepFigures(userId, date, f);
    return f;
}

void keepPastFigures(const View &view)
{
    // "yyyy-MM-dd" texts sort as their dates: the first is found without reading each.
    const DayStore &days = view.state.days();
    std::optional<std::string_view> first;
    // Texts of another length are passed over, because comparing them as text would not follow the
    // order of dates.
    for (qsizetype i = 0; i < days.size(); ++i) {
        const std::optional<std::string_view> date = days.text(i, DayStore::WorkDate);
        if (date && date->size() == 10 && (!first || *date < *first))
            first = date;
    }
    // No tally reaches further back than a year, and the longest (a year's analytics) also
    // reads the year before its range.
    constexpr int kYear = 366;
    // The start is capped before the extra year is taken off: a first day 100 days ago makes
    // `from` 466 days ago, and one 500 days ago is moved to 366 and makes it 732.
    const QDate firstDay = first ? std::max(Ist::parseDate(QString::fromUtf8(first->data(), qsizetype(first->size()))),
                                            view.today.addDays(-kYear))
                                 : QDate();
    if (!firstDay.isValid())
        return;
    const QDate from = firstDay.addDays(-kYear);
    // Stops at yesterday, the last date figuresOn will keep.
    const QDate last = view.today.addDays(-1);
    for (const JsonValue &u : view.state.list("users")) {
        const int userId = static_cast<int>(sj::integer(u, "id"));
        // The first and last dates first: the person's run is made its whole length at once.
        figuresOn(view, userId, from);
        figuresOn(view, userId, last);
        // Both ends were made above, so the loop leaves them out.
        for (QDate d = from.addDays(1); d < last; d = d.addDays(1))
            figuresOn(view, userId, d);
    }
}

namespace {

QString employeeName(const View &view, const JsonValue &rec)
{
    const JsonValue *owner = view.state.user(static_cast<int>(sj::integer(rec, "user_id")));
    return owner ? sj::text(*owner, "name") : QString();
}

JsonValue extraTime(const View &view, int userId, const QDate &date)
{
    const auto sessions = view.state.extrasOn(userId, date);
    if (sessions.isEmpty())
        return nullptr;
    qint64 seconds = 0;
    int content = 0;
    for (const JsonValue *s : sessions) {
        seconds += extraSeconds(*s, view.now);
        content += totalContent(s->value("counts", sj::object()));
    }
    // Seconds are added up before the division, so two sessions of 90 seconds give 3 minutes, not
    // 1 + 1.
    return {{"minutes", seconds / 60}, {"total_content", content}};
}

} // namespace

JsonValue dayRecord(const View &view, const JsonValue &day)
{
    // Begins as a full copy, so stored fields pass through, and the derived ones are then added or
    // written over it. The stored day itself is not changed.
    JsonValue out = day;
    const QString status = sj::text(day, "status");
    const QDate date = Ist::parseDate(sj::text(day, "work_date"));
    const int userId = static_cast<int>(sj::integer(day, "user_id"));
    const int worked = static_cast<int>(workedSeconds(day, view.now) / 60);
    const bool worksToday = sj::has(day, "check_in");
    out["status_label"] = sj::str(statusLabel(status));
    out["worked_minutes"] = worked;
    out["break_minutes"] = breakSeconds(day, view.now) / 60;
    // Without a check-in the overtime is 0 whatever the day type.
    out["overtime_minutes"] = worksToday ? overtimeMinutes(view.state.company(), dayType(view.state, date), worked) : 0;
    const bool paused = onBreak(day);
    out["on_break"] = paused;
    // onBreak is true only for a non-empty list, which is what makes back() allowed here and in
    // the next line.
    out["on_break_since"] = paused ? JsonValue(day["breaks"].back().value("started_at", std::string())) : JsonValue();
    out["on_break_source"] = paused ? JsonValue(day["breaks"].back().value("source", std::string("employee"))) : JsonValue();
    // Normalised before the total is taken from it, so that promotions raised to their split are
    // included in `total_content`.
    out["counts"] = normalCounts(day.value("counts", sj::object()));
    out["total_content"] = totalContent(out["counts"]);
    out["files"] = files(view, day.value("files", sj::array()));
    out["extra_time"] = extraTime(view, userId, date);
    out["employee_name"] = sj::str(employeeName(view, day));
    return out;
}

// Gives leave the derived fields of dayRecord with neutral values, so a reader can treat both
// alike; a field added there is needed here too. The id is 0 because no stored day stands behind
// the record. Extra sessions on a leave day still show.
JsonValue leaveRecord(const View &view, int userId, const QDate &date, const JsonValue &leave)
{
    const JsonValue *owner = view.state.user(userId);
    return {{"id", 0},
            {"user_id", userId},
            {"employee_name", sj::str(owner ? sj::text(*owner, "name") : QString())},
            {"work_date", sj::str(Ist::dateText(date))},
            {"work_mode", owner ? owner->value("work_mode", std::string("content")) : "content"},
            {"status", "leave"},
            {"status_label", "On leave"},
            {"check_in", nullptr},
            {"check_out", nullptr},
            {"on_break", false},
            {"breaks", sj::array()},
            {"worked_minutes", 0},
            {"break_minutes", 0},
            {"overtime_minutes", 0},
            {"extra_minutes", 0},
            {"is_late", false},
            {"late_minutes", 0},
            {"reason", leave.value("reason", std::string())},
            {"summary", ""},
            {"notes", nullptr},
            {"counts", normalCounts(sj::object())},
            {"total_content", 0},
            {"files", sj::array()},
            {"extra_time", extraTime(view, userId, date)}};
}

// Attendance comes before leave: someone who has a stored day on an approved leave date gets the
// day's record. Null means there is neither.
JsonValue recordOn(const View &view, int userId, const QDate &date)
{
    if (const std::optional<JsonValue> day = view.state.day(userId, date))
        return dayRecord(view, *day);
    if (const JsonValue *leave = view.state.leaveOn(userId, date))
        return leaveRecord(view, userId, date, *leave);
    return nullptr;
}

JsonValue extraSession(const View &view, const JsonValue &session)
{
    JsonValue out = session;
    const bool running = !sj::has(session, "ended_at");
    // Any kind other than after_hours is labelled as work from home.
    const bool afterHours = sj::text(session, "kind") == QLatin1String("after_hours");
    out["kind_label"] = afterHours ? "Extra time" : "Work from home";
    out["running"] = running;
    out["minutes"] = extraSeconds(session, view.now) / 60;
    out["counts"] = normalCounts(session.value("counts", sj::object()));
    out["total_content"] = totalContent(out["counts"]);
    out["files"] = files(view, session.value("files", sj::array()));
    out["employee_name"] = sj::str(employeeName(view, session));
    return out;
}

JsonValue extraBlock(const View &view, int userId, const QDate &date)
{
    JsonValue open = nullptr;
    JsonValue sessions = sj::array();
    qint64 seconds = 0;
    for (const JsonValue *s : view.state.extrasOn(userId, date)) {
        seconds += extraSeconds(*s, view.now);
        // Running sessions add to the time but not to this list; the open one is returned
        // separately below.
        if (sj::has(*s, "ended_at"))
            sessions.push_back(extraSession(view, *s));
    }
    // A session that began yesterday evening may still be running.
    if (const JsonValue *running = view.state.openExtra(userId))
        open = extraSession(view, *running);
    const std::optional<JsonValue> day = view.state.day(userId, date);
    const bool officeRunning = day && sj::text(*day, "status") == QLatin1String("checked_in");
    int minutes = static_cast<int>(seconds / 60);
    // Office overtime joins the extra time once the day is no longer running: 45 minutes of
    // sessions and 30 of overtime give 75.
    if (day && sj::has(*day, "check_in") && !officeRunning) {
        const int worked = static_cast<int>(workedSeconds(*day, view.now) / 60);
        minutes += overtimeMinutes(view.state.company(), dayType(view.state, date), worked);
    }
    const JsonValue *owner = view.state.user(userId);
    // Starting needs a known user who is not an administrator, no running office day and no open
    // session, including one begun on an earlier date.
    const bool canStart = owner && !StandinState::isAdmin(*owner) && !officeRunning && open.is_null();
    return {{"open", open}, {"sessions", sessions}, {"can_start", canStart}, {"minutes", minutes}};
}

} // namespace DayRules
