/*
 * Builds the contents of an invented company for a given moment and brings them up to date on
 * later days. build() fills one StandinState in a fixed order: rules, users, calendar and leaves
 * come before the days, the days before the corrections that read them, and the notifications
 * before the announcement that links to them. It ends by writing a mark under kMark, which roll()
 * reads on a later day, or infers, to fill the days gone by and move the mark to today. Both go
 * through addPastDay() and addToday(), where pick() turns a person, a date and a salt into a
 * repeatable number. Page photos go into a separate uploads map, tied to the document by their
 * stored name.
 */
#include "demo_data.h"
#include "demo_activity.h"

#include "day_rules.h"
#include "ist_time.h"
#include "standin_state.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>

namespace Demo {

namespace {

// The people's mail fields hold just the part before the @. build() and logins() both append this
// domain, so the e-mail in the users list and the one offered for signing in stay the same.
constexpr const char *kDomain = "@brindlewick.example";
// The demo's own entry in the document: the day its today was made for, the people it keeps
// going, its history's length and whether that history left alerts.
constexpr const char *kMark = "demo";

// A named sign-in, as plain literals. mode decides what a day carries: counts of posts for
// "content", a written report for "report". temporary gives the person the temporary password and
// must_change_password, and build() then makes no past days for them.
struct DemoPerson {
    int id;
    const char *name;
    const char *mail;
    const char *code;
    const char *role;
    const char *mode;
    const char *designation;
    const char *department;
    bool temporary;
};

// The ids must run from 1 without a gap, because members() numbers the generated people from this
// table's size plus one. The literal 5 in tests such as p.id <= 5, and the 6 in members(), follow
// from its present length, so a sixth row means changing those as well. build() also uses ids 2, 3
// and 4 directly for leaves.
const DemoPerson kNamed[] = {
    {1, "Asha Rao", "asha.rao", "BW001", "admin", "content", "Office Manager", "Operations", false},
    {2, "Vikram Nair", "vikram.nair", "BW002", "employee", "content", "Content Designer", "Marketing", false},
    {3, "Meera Pillai", "meera.pillai", "BW003", "employee", "content", "Video Editor", "Marketing", false},
    {4, "Rahul Menon", "rahul.menon", "BW004", "employee", "report", "Field Executive", "Operations", false},
    {5, "Sana Iqbal", "sana.iqbal", "BW005", "employee", "content", "Copywriter", "Design", true},
};

// Everyone in the demo: the named sign-ins first, then the rest of the company.
struct Member {
    int id;
    // roll() makes Members from the users list with a blank mail and temporary set to false, so
    // addPastDay() and addToday(), which serve both callers, must not depend on those two fields.
    QString name, mail, code, role, mode, designation, department;
    bool temporary;
    // Administrators have no attendance here: build() makes no past days for them, addToday()
    // passes them over and the mark's people leave them out.
    bool isAdmin() const { return role == QLatin1String("admin"); }
    bool writesReports() const { return mode == QLatin1String("report"); }
};

// No given name here is also in kNamed, so a generated person cannot share a name or e-mail with a
// named one. The lengths of this list and the next matter to the index sum in members().
const char *const kFirstNames[] = {"Aarav", "Priya", "Kabir", "Divya", "Rohan", "Ananya", "Arjun", "Kavya", "Nikhil", "Isha",
                                   "Siddharth", "Neha", "Varun", "Pooja", "Aditya", "Riya", "Karan", "Shreya", "Manish", "Tara",
                                   "Yash", "Lakshmi", "Dev", "Nandini", "Harish", "Zoya", "Imran", "Gauri", "Rajesh", "Fatima",
                                   "Suresh", "Aditi", "Vivek", "Sneha", "Farhan", "Radhika", "Ajay", "Bhavna", "Tarun", "Jaya"};
const char *const kLastNames[] = {"Sharma", "Iyer", "Reddy", "Kulkarni", "Das", "Joshi", "Khan", "Bose", "Patel", "Gupta",
                                  "Naidu", "Hegde", "Mehta", "Varma", "Chopra", "Shetty", "Banerjee", "Kapoor", "Rao", "Menon",
                                  "Singh", "Desai", "Nair", "Pillai", "Mishra", "Kamath", "Ghosh", "Saxena", "Thomas", "Ali",
                                  "Jain", "Bhat", "Sen", "Prasad", "Dutta", "Malhotra", "Krishnan", "Qureshi", "Sethi", "Murthy"};

struct Team {
    const char *department;
    const char *designations[3];
    const char *mode;
};

// members() takes row n % 6 and moves on one designation each time the rows have gone round: n = 0
// to 5 get the first one of each team, n = 6 to 11 the second, and n = 18 starts again. A row with
// fewer than three designations would leave a null pointer in the array and people without a
// designation.
const Team kTeams[] = {
    {"Marketing", {"Content Designer", "Social Media Executive", "Video Editor"}, "content"},
    {"Design", {"Graphic Designer", "Copywriter", "Illustrator"}, "content"},
    {"Video", {"Video Editor", "Motion Designer", "Camera Operator"}, "content"},
    {"Sales", {"Field Executive", "Sales Executive", "Account Manager"}, "report"},
    {"Operations", {"Field Executive", "Operations Executive", "Store Coordinator"}, "report"},
    {"Accounts", {"Accountant", "Billing Executive", "Accounts Assistant"}, "report"},
};

// people counts the whole company, the named ones included. At 5 or below the loop does not run
// and the named five are returned, so the result is never shorter than kNamed.
QList<Member> members(int people)
{
    QList<Member> out;
    for (const DemoPerson &p : kNamed)
        out.append({p.id, QString::fromLatin1(p.name), QString::fromLatin1(p.mail), QString::fromLatin1(p.code),
                    QString::fromLatin1(p.role), QString::fromLatin1(p.mode), QString::fromLatin1(p.designation),
                    QString::fromLatin1(p.department), p.temporary});
    const int first = std::size(kFirstNames), last = std::size(kLastNames);
    for (int id = static_cast<int>(out.size()) + 1; id <= people; ++id) {
        // Walks the name pairs so that no two people share a name (nor an e-mail) within first × last.
        const int n = id - 6;
        const QString given = QString::fromLatin1(kFirstNames[n % first]);
        // People with the same given name are 40 apart, so n * 7 grows by 280, a multiple of the
        // 40 family names, and n / first alone moves the choice on by one. n = 0 gives the pair
        // (0, 0), n = 40 gives (0, 1) and n = 41 gives (1, 8). Lists of other lengths may lose
        // this property.
        const QString family = QString::fromLatin1(kLastNames[(n / first + n * 7) % last]);
        const Team &team = kTeams[n % std::size(kTeams)];
        QString mail = given.toLower() + QLatin1Char('.') + family.toLower();
        // From n = 1600 the pairs come round again, so the id is added to keep the e-mail unique;
        // the displayed name does repeat.
        if (n >= first * last)
            mail += QString::number(id);
        // The code is padded to at least three digits, as in BW006 and BW042, and simply grows
        // longer after that, as in BW1000.
        out.append({id, given + QLatin1Char(' ') + family, mail, QStringLiteral("BW%1").arg(id, 3, 10, QLatin1Char('0')),
                    QStringLiteral("employee"), QString::fromLatin1(team.mode),
                    QString::fromLatin1(team.designations[(n / std::size(kTeams)) % 3]), QString::fromLatin1(team.department), false});
    }
    return out;
}

// addPastDay() and addToday() index this list with a pick() whose range is the literal 5. Both
// calls must change with the list's length, or a pick could read past its end.
const char *const kSummaries[] = {
    "Designed the posts for the winter campaign and fixed the captions.",
    "Edited two reels for the product launch; sent the drafts for review.",
    "Client call in the morning, then the carousel for the new menu.",
    "Wrote the case study for the bakery chain and scheduled next week's posts.",
    "Shot and cut the behind-the-scenes reel; updated the content calendar.",
};

// Indexed with the literal range 3 in addPastDay() and addToday(), so the same care applies when a
// text is added or removed.
const char *const kReports[] = {
    "Visited three shops in the east market. Two reorders taken, one complaint about late delivery passed on.",
    "Morning at the warehouse counting stock. Afternoon: new dealer meeting, samples left with them.",
    "Collected payments from four dealers. Planned tomorrow's route with the driver.",
};

// A stable spread of values per person and day, so the demo looks the same every run.
int pick(int userId, const QDate &date, int salt, int range)
{
    // The salt separates the questions asked about one person's day, so that the arrival minute
    // and the lunch start don't move together. Past days use salts 0 to 13, and today's own states
    // add 41 to 46. A new question needs a salt of its own, and changing one in use reshuffles the
    // demo.
    quint32 h = static_cast<quint32>(date.toJulianDay()) * 2654435761u ^ static_cast<quint32>(userId * 40503 + salt * 977);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The result runs from 0 to range - 1, so range must be above zero: a range of 25 gives 0 to
    // 24.
    return static_cast<int>(h % static_cast<quint32>(range));
}

// A plain 24-bit bitmap of a lined page, standing for a photographed paper report.
QByteArray pagePhoto(int variant)
{
    const int w = 120, h = 160;
    // Rows of a bitmap are padded to a multiple of four bytes. 120 pixels take 360 bytes and need
    // no padding, but a width of 121 would take 363 and become 364.
    const int rowBytes = (w * 3 + 3) & ~3;
    // The headers take 14 + 40 = 54 bytes and the pixels 360 * 160, so a page is 57654 bytes.
    // Filling with zeros also sets the header fields that are not written below, among them the
    // compression field, where zero means uncompressed.
    QByteArray out(54 + rowBytes * h, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(h, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<quint32>(static_cast<quint32>(rowBytes * h), p + 34);
    for (int y = 0; y < h; ++y) {
        uchar *row = p + 54 + y * rowBytes;
        // A positive height in the header means that rows are stored from the bottom up. y = 0 is
        // therefore the lowest line, top = 159, and the pattern below is worked out from the top
        // edge.
        const int top = h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const bool rule = top > 14 && top % 12 == 0;
            const bool ink = top > 14 && top % 12 == 6 && x > 10 && x < 100 - (top * (variant + 3)) % 40;
            const uchar v = ink ? 60 : rule ? 190 : 245;
            // Blue ten below the other two channels gives paper and ink a slight yellow tint,
            // while the rules stay neutral grey. The lowest value is 60 - 10 = 50, so the
            // subtraction cannot wrap.
            row[x * 3 + 0] = static_cast<uchar>(v - (rule ? 0 : 10)); // blue
            row[x * 3 + 1] = v;
            row[x * 3 + 2] = v;
        }
    }
    return out;
}

// build() stores these before anything else because DayRules takes the day's window and type from
// the state. The 10:00 of late_after is also written out in addPastDay(), as two QTime values and
// as display text, so the two places must change together. Day 7 in weekly_off is Sunday in Qt's
// numbering, which weekday() uses too.
JsonValue rules()
{
    return {{"name", "Brindlewick Studio"},
            {"checkin_opens", "08:00"},
            {"checkin_closes", "20:00"},
            {"late_after", "10:00"},
            {"standard_minutes", 480},
            {"full_day_minutes", 480},
            {"half_day_minutes", 240},
            {"allow_offday_checkin", true},
            {"require_early_reason", true},
            {"location_check", true},
            {"pc_checkin", true},
            {"radius_m", 150},
            {"office_lat", 12.9716},
            {"office_lng", 77.5946},
            {"accuracy_credit_m", 50},
            {"max_files", 10},
            {"weekly_off", {7}},
            {"idle_minutes", 5},
            {"idle_alert", true},
            {"leaderboard_visible", true},
            {"live_location", {{"enabled", false}, {"interval_minutes", 15}}},
            {"score_weights", {{"work", 40}, {"hours", 20}, {"attendance", 20}, {"extra", 10}, {"punctuality", 10}}},
            {"points", {{"static_posts", 1}, {"carousel_posts", 2}, {"reels", 3}, {"promotions", 1}, {"case_studies", 5}}},
            {"contact_email", "hello@brindlewick.example"},
            {"late_tracking", true},
            {"late_grace_minutes", 0},
            {"overtime_grace_minutes", 30},
            {"allow_same_day_edit", true},
            {"auto_checkout_counts_overtime", false},
            {"notify_early_checkout", true},
            {"notify_overtime", true},
            {"notify_auto_checkout", true},
            {"notify_absent", true},
            {"notify_checkin", false},
            {"checkin_reminder_on", true},
            {"checkin_reminder_time", "10:30"},
            {"checkout_reminder_on", false},
            {"checkout_reminder_minutes", 15},
            {"daily_review_on", true},
            {"daily_review_time", "19:00"},
            {"office_ips", ""},
            {"activity_tracking", true}};
}

JsonValue counts(int userId, const QDate &d)
{
    // The two parts are picked first so that promotions can be built from them plus 0 or 1; it is
    // then never below their sum. Parts of 1 and 1 give 2 or 3 promotions. The figures are for a
    // full day, and callers adjust their own copy: addToday() scales it to the time worked and
    // addExtra() clears the case studies.
    const int promoReels = pick(userId, d, 11, 2);
    const int promoStatic = pick(userId, d, 12, 2);
    return {{"static_posts", 1 + pick(userId, d, 1, 4)},
            {"carousel_posts", pick(userId, d, 2, 3)},
            {"reels", pick(userId, d, 3, 3)},
            {"promotions", promoReels + promoStatic + pick(userId, d, 13, 2)},
            {"case_studies", pick(userId, d, 4, 6) == 0 ? 1 : 0},
            {"promo_static_posts", promoStatic},
            {"promo_reels", promoReels},
            {"promo_carousel_posts", 0}};
}

void addCalendar(StandinState &s, const QDate &date, const char *kind, const char *title, const char *description)
{
    JsonValue item = {{"id", s.nextId("calendar")}, {"date", sj::str(Ist::dateText(date))}, {"kind", kind}, {"title", title}};
    // Without a description the key is left out altogether, not stored as null.
    if (description)
        item["description"] = description;
    s.list("calendar").push_back(std::move(item));
}

// The nearest day at or before `date` that is not a Sunday.
QDate weekday(QDate date)
{
    // Sunday is 7 in Qt and moves back to Saturday, so a caller's offset may come out one day
    // shorter: nine days ahead can turn into eight. Holidays are not looked at.
    return date.dayOfWeek() == 7 ? date.addDays(-1) : date;
}

// The administrators' alerts a past day would have brought as it happened: a late check-in and
// an early check-out, worded as the day's endpoints word them, to the administrators `admins`.
void addAlerts(StandinState &s, const QList<int> &admins, const Member &p, const QDate &d, const JsonValue &day)
{
    // at is the moment the thing happened on that past day, not the moment of building, so the
    // alerts are spread through the history instead of all carrying today's time.
    const auto notifyAdmins = [&](const QString &type, const QString &title, const QString &body, const JsonValue &data,
                                  const QDateTime &at) {
        for (int id : admins)
            s.notify(id, type, title, body, data, at);
    };
    const QDateTime in = Ist::parseIso(sj::text(day, "check_in"));
    const QString date = Ist::dateText(d);
    // Without a readable check-in there is no moment to date the alert by, so none is made. The
    // check-out below is guarded in the same way.
    if (sj::flag(day, "is_late") && in.isValid())
        notifyAdmins(QStringLiteral("late"), QStringLiteral("%1 checked in late").arg(p.name),
                       QStringLiteral("In at %1.").arg(Ist::clock12(Ist::timeOf(in))),
                       {{"type", "late"}, {"date", sj::str(date)}}, in);
    const QString status = sj::text(day, "status");
    const QDateTime out = Ist::parseIso(sj::text(day, "check_out"));
    // These statuses come from DayRules::closeDay(); until then the day says "checked_in" and
    // would raise no early alert. This test does not depend on the late one above, so a day that
    // is both late and short brings two alerts to each administrator.
    if ((status == QLatin1String("half_day") || status == QLatin1String("short_day")) && out.isValid()) {
        // The employee's own reason becomes the body of the alert when there is one; otherwise the
        // body says what the day counts as.
        const QString reason = sj::text(day, "reason");
        notifyAdmins(QStringLiteral("early_checkout"), QStringLiteral("%1 checked out early").arg(p.name),
                       reason.isEmpty() ? QStringLiteral("Counts as a %1.").arg(DayRules::statusLabel(status).toLower()) : reason,
                       {{"type", "early_checkout"}, {"date", sj::str(date)}}, out);
    }
}

// One past day, `back` days before today; with `alerts`, the alerts of it to those administrators too.
void addPastDay(StandinState &s, const Member &p, const QDate &today, int back, const QList<int> *alerts,
                QHash<QString, QByteArray> &uploads)
{
    const QDate d = today.addDays(-back);
    const QString type = DayRules::dayType(s, d);
    // Leave and days off are tested before ensureDay(), so a day nobody worked gets no record at
    // all. Moving ensureDay() up would leave bare day records on Sundays and holidays.
    if (s.leaveOn(p.id, d))
        return;
    // Person 2 works the days off that lie 7 to 13 days back. Those seven days contain a Sunday,
    // and in a fresh build also the holiday placed about ten days back, so there is off-day work
    // to show whatever today's weekday is.
    const bool offDayWork = type != QLatin1String("workday") && p.id == 2 && back >= 7 && back < 14;
    if (type != QLatin1String("workday") && !offDayWork)
        return;
    // Twenty kinds of day: 0 is absent, 1 leaves early, 2 comes late, 3 forgets to check out, and
    // 4 to 19 are ordinary. Off-day work ignores the absence and replaces the arrival and
    // departure times chosen for the other kinds.
    const int kind = pick(p.id, d, 0, 20);
    JsonValue &day = s.ensureDay(p.id, d);
    if (kind == 0 && !offDayWork) {
        day["status"] = "absent";
        day["reason"] = "Fever, will be back tomorrow";
        return;
    }
    // An ordinary arrival falls between 09:00 and 09:24. Kind 2 replaces it with 10:10 to 10:39,
    // clearly past the limit of 10:00.
    QTime in(9, pick(p.id, d, 5, 25));
    if (kind == 2)
        in = QTime(10, 10 + pick(p.id, d, 6, 30));
    QTime out(18, pick(p.id, d, 7, 50));
    if (kind == 1)
        out = QTime(14, 30);
    if (offDayWork) {
        in = QTime(11, 0);
        out = QTime(15, 10);
    }
    day["check_in"] = sj::str(Ist::iso(Ist::at(d, in)));
    day["status"] = "checked_in";
    day["work_location"] = "office";
    // The comparison is strict, so an arrival at exactly 10:00 is on time. 10:25 is 1500 seconds
    // after the limit and gives 25 late minutes. Off-day work starts at 11:00 but is not late,
    // since lateness is counted on workdays alone.
    const bool late = type == QLatin1String("workday") && in > QTime(10, 0);
    day["is_late"] = late;
    day["late_minutes"] = late ? QTime(10, 0).secsTo(in) / 60 : 0;
    day["late_after"] = "10:00 AM";
    if (kind != 1 && !offDayWork) {
        // Lunch starts between 13:00 and 13:19 and lasts 30 to 45 minutes, so it is over by 14:04
        // and well inside an ordinary day.
        const QTime breakStart(13, 0 + pick(p.id, d, 8, 20));
        day["breaks"].push_back({{"started_at", sj::str(Ist::iso(Ist::at(d, breakStart)))},
                                 {"ended_at", sj::str(Ist::iso(Ist::at(d, breakStart.addSecs(60 * (30 + pick(p.id, d, 9, 16))))))},
                                 {"reason", "Lunch"},
                                 {"source", "employee"}});
    }
    if (p.writesReports()) {
        day["summary"] = kReports[pick(p.id, d, 10, 3)];
        // The named report writer photographs often; the others now and then (photos are large).
        if (p.id <= 5 ? (back == 2 || back == 5 || back % 11 == 0) : back == 2) {
            // The file id names the upload, varies the drawn page and links the day to its entry
            // in files. The uploads key and the stored field must be the same text, since that
            // text is what ties the bytes to the entry.
            const int fileId = s.nextId("file");
            const QString stored = QStringLiteral("%1.bmp").arg(fileId);
            uploads.insert(stored, pagePhoto(fileId));
            s.list("files").push_back({{"id", fileId}, {"user_id", p.id}, {"session", "office"},
                                       {"stored", sj::str(stored)}, {"content_type", "image/bmp"},
                                       {"size", uploads.value(stored).size()}, {"name", "page1.jpg"},
                                       {"created_at", sj::str(Ist::iso(Ist::at(d, QTime(17, 30))))}});
            day["files"].push_back(fileId);
        }
        // This has to follow the choice of a report above, which it overwrites.
        if (back == 3)
            day["summary"] = ""; // a day without a report
    } else {
        day["counts"] = counts(p.id, d);
        day["summary"] = kSummaries[pick(p.id, d, 10, 5)];
    }
    // Filled in before the alerts are made, because addAlerts() uses the reason as the text of the
    // early check-out alert.
    if (kind == 1)
        day["reason"] = "Doctor's appointment in the afternoon";
    if (kind == 3) { // forgot to check out: the day closed by itself at the window's end
        // The picked departure time is not used for this kind: the day ends when the company's
        // window closes and is marked "auto". No check-out location is set, as nobody was there to
        // check out.
        DayRules::closeDay(s, day, DayRules::windowCloses(s.company(), d), QStringLiteral("auto"));
        // Only the last fortnight's still wait for an administrator's look.
        if (back > 14)
            day["reviewed"] = true;
    } else {
        DayRules::closeDay(s, day, Ist::at(d, out), QStringLiteral("employee"));
        day["check_out_location"] = "office";
    }
    // This comes after both ways of closing the day, because addAlerts() reads the final status
    // and the check-out time.
    if (alerts)
        addAlerts(s, *alerts, p, d, day);
}

// `days` back from yesterday; with `alerts`, the administrators' alerts of those days too.
void addPastDays(StandinState &s, const Member &p, const QDate &today, int days, const QList<int> *alerts,
                 QHash<QString, QByteArray> &uploads)
{
    // About four months by default, so the history's weeks and months and the calendar show real data.
    for (int back = days; back >= 1; --back) {
        // Working from the oldest day to yesterday gives one person's files and alerts ids and
        // list places in date order.
        addPastDay(s, p, today, back, alerts, uploads);
        s.settleDays(); // one day held as JSON at a time
    }
}

// Declared here because addToday() makes leaves and stands before the definition.
JsonValue leave(StandinState &s, int userId, const QDate &from, const QDate &to, const char *type, const char *reason,
                const char *status, const char *note, const QDateTime &created);

// Today for everyone but the named sign-ins (whose today the suites and the walk-through
// start from): some at work, some on a break, some gone home, on leave, absent, working from
// home or not in yet, as far as the clock allows.
void addToday(StandinState &s, const QList<Member> &company, const QDateTime &nowUtc)
{
    const QDate today = Ist::dateOf(nowUtc);
    const JsonValue &rules = s.company();
    const QDateTime opens = DayRules::windowOpens(rules, today);
    // On a Sunday or a holiday nobody gets a state for today, and the lists stay as they are.
    if (DayRules::dayType(s, today) != QLatin1String("workday"))
        return;
    for (const Member &p : company) {
        if (p.id <= 5 || p.isAdmin())
            continue;
        // A day rolled to today keeps what someone already has of it.
        if (s.dayAt(p.id, today) >= 0 || s.leaveOn(p.id, today) || s.openExtra(p.id))
            continue;
        // Everyone has a slot of twenty, so each state turns up in a company of forty.
        const int roll = (p.id % 20) * 5;
        // By id % 20, as far as the clock allows: 0 is on leave, 1 absent, 2 and 3 not in yet, 4
        // working from home, 5 and 6 gone early, 7 and 8 on a break, and 9 to 19 at work. roll is
        // that number times five, so id 27 gives 35 and lands among the breaks.
        if (roll < 5) {
            // The leave covers today and tomorrow, so a roll on the next day finds it through
            // leaveOn() and passes the person over instead of adding another.
            s.list("leaves").push_back(leave(s, p.id, today, today.addDays(1), "casual", "Family function.", "approved", nullptr,
                                             nowUtc.addDays(-5)));
            continue;
        }
        if (roll < 10) {
            JsonValue &day = s.ensureDay(p.id, today);
            day["status"] = "absent";
            day["reason"] = "Fever, will be back tomorrow";
            continue;
        }
        // Arrivals spread from the window's opening over two and a half hours, never in the future.
        const bool leavesEarly = roll >= 25 && roll < 35;
        // With an opening at 08:00, those who leave early arrive between 08:10 and 08:49, the
        // others between 08:10 and 10:39.
        const QDateTime in = opens.addSecs(60 * (10 + pick(p.id, today, 41, leavesEarly ? 40 : 150)));
        // The time test covers the state from home below as well, so shortly after opening nobody
        // is shown working. It asks for ten full minutes since the arrival, and minutesIn is
        // therefore at least 10 further down.
        if (roll < 20 || in.secsTo(nowUtc) < 10 * 60)
            continue; // not in yet
        if (roll < 25) {
            // The session began 40 to 119 minutes ago, but not before the opening: at 09:00 a
            // start 100 minutes back would be 07:20 and becomes 08:00.
            const QDateTime from = std::max(opens, nowUtc.addSecs(-60 * (40 + pick(p.id, today, 42, 80))));
            s.list("extra").push_back({{"id", s.nextId("extra")}, {"user_id", p.id}, {"work_date", sj::str(Ist::dateText(today))},
                                       {"work_mode", sj::str(p.mode)}, {"kind", "wfh"}, {"started_at", sj::str(Ist::iso(from))},
                                       {"ended_at", nullptr}, {"end_source", nullptr}, {"counts", sj::object()}, {"summary", ""},
                                       {"notes", nullptr}, {"files", sj::array()}, {"start_distance", nullptr}, {"device", "windows"}});
            continue;
        }
        JsonValue &day = s.ensureDay(p.id, today);
        day["work_mode"] = sj::str(p.mode);
        DayRules::openDay(s, day, in);
        if (pick(p.id, today, 43, 10) == 0)
            day["work_location"] = "home";
        // Minutes since the arrival decide how much of the day can already be shown: a report
        // after 90, a summary of content work after 120, and the breaks and early departures below
        // at their own limits.
        const qint64 minutesIn = in.secsTo(nowUtc) / 60;
        if (p.writesReports()) {
            day["summary"] = minutesIn > 90 && pick(p.id, today, 44, 2) ? kReports[pick(p.id, today, 10, 3)] : "";
        } else {
            // Each full-day count is scaled to the time worked, capped at 480 minutes, and rounded
            // to the nearest whole number by the added 240. Four posts after 120 minutes become
            // (480 + 240) / 480 = 1, and three after 240 become 960 / 480 = 2. value refers into
            // c, so the loop changes c itself.
            JsonValue c = counts(p.id, today);
            // A morning's share of a day's work.
            for (auto &[key, value] : c.items())
                value = (value.get<int>() * std::min<qint64>(minutesIn, 480) + 240) / 480;
            day["counts"] = c;
            if (minutesIn > 120)
                day["summary"] = kSummaries[pick(p.id, today, 10, 5)];
        }
        if (leavesEarly && minutesIn > 60) { // out for the day already, or gone early
            // The stay is 45 to 544 minutes but ends at least five minutes before now, so no
            // check-out lies in the future. After 300 minutes a pick of 245 stands, while one of
            // 445 is cut to 295.
            const QDateTime out = in.addSecs(60 * std::min<qint64>(minutesIn - 5, 45 + pick(p.id, today, 45, 500)));
            DayRules::closeDay(s, day, out, QStringLiteral("employee"));
            day["check_out_location"] = "office";
            continue;
        }
        if (roll < 45 && minutesIn > 30) {
            // The break began 3 to 27 minutes ago. The test for more than 30 minutes since arrival
            // is what keeps it from starting before the check-in, so the two numbers belong
            // together. A null end leaves the break running.
            const QDateTime from = nowUtc.addSecs(-60 * (3 + pick(p.id, today, 46, 25)));
            day["breaks"].push_back({{"started_at", sj::str(Ist::iso(from))}, {"ended_at", nullptr}, {"reason", "Tea"},
                                     {"source", "employee"}});
            continue;
        }
        // The desktop samples of those at work come from DemoActivity::keepAlive as the clock runs.
    }
}

void addExtra(StandinState &s, int userId, const QDate &d, const char *kind, QTime from, QTime to, const char *summary)
{
    // Both times are placed on the day d, so a session made here cannot run past midnight. It
    // takes the same picks as the person's ordinary day on that date, with the case studies
    // cleared.
    JsonValue c = counts(userId, d);
    c["case_studies"] = 0;
    s.list("extra").push_back({{"id", s.nextId("extra")},
                               {"user_id", userId},
                               {"work_date", sj::str(Ist::dateText(d))},
                               {"work_mode", "content"},
                               {"kind", kind},
                               {"started_at", sj::str(Ist::iso(Ist::at(d, from)))},
                               {"ended_at", sj::str(Ist::iso(Ist::at(d, to)))},
                               {"end_source", "employee"},
                               {"counts", c},
                               {"summary", summary},
                               {"notes", nullptr},
                               {"files", sj::array()},
                               {"start_distance", nullptr},
                               {"device", "windows"}});
}

JsonValue leave(StandinState &s, int userId, const QDate &from, const QDate &to, const char *type, const char *reason,
                const char *status, const char *note, const QDateTime &created)
{
    // Each call takes a new id, so ids follow the order in which the leaves are made. days counts
    // both ends: a leave that starts and ends on one date is 1 day. The note is tested because a
    // null pointer must become JSON null and cannot be turned into a string.
    return {{"id", s.nextId("leave")},
            {"user_id", userId},
            {"from_date", sj::str(Ist::dateText(from))},
            {"to_date", sj::str(Ist::dateText(to))},
            {"leave_type", type},
            {"days", from.daysTo(to) + 1},
            {"reason", reason},
            {"status", status},
            {"decision_note", note ? JsonValue(note) : JsonValue()},
            {"created_at", sj::str(Ist::iso(created))}};
}

JsonValue target(StandinState &s, const char *kind, const char *title, const char *details, const QDate &start,
                 const QDate &end, const char *period, const JsonValue &audience, const JsonValue &values)
{
    // The three reach fields start as null and are filled in by the callers that make a "reach"
    // target. Ids follow the order of the calls, which matters for the first one: a notification
    // in build() refers to target 1.
    return {{"id", s.nextId("target")},
            {"kind", kind},
            {"title", title},
            {"details", details},
            {"platform", nullptr},
            {"current_reach", nullptr},
            {"target_reach", nullptr},
            {"start_date", sj::str(Ist::dateText(start))},
            {"end_date", sj::str(Ist::dateText(end))},
            {"period", period},
            {"audience", audience},
            {"audience_values", values}};
}

// Account deletions asked for, from the app and from the web page.
void addDeletionRequests(StandinState &s, const QDateTime &nowUtc)
{
    const auto ask = [&](int userId, int daysBack, const char *source, const char *reason) {
        // A small company may not have ids 8 and 14, and the request is then dropped: with ten
        // people only the first of the two is made. The users list must therefore be filled before
        // this runs.
        JsonValue *person = s.user(userId);
        if (!person)
            return;
        // The due date is thirty days after the day of the request, kept as display text: asked on
        // 6 May, it is due on 5 June.
        const QDateTime at = nowUtc.addDays(-daysBack);
        (*person)["deletion_request"] = {{"requested_at", sj::str(Ist::iso(at))},
                                         {"due_by", sj::str(Ist::dateOf(at).addDays(30).toString(QStringLiteral("d MMMM yyyy")))},
                                         {"reason", reason},
                                         {"source", source}};
    };
    ask(8, 4, "app", "I am moving abroad and leaving the company.");
    ask(14, 1, "web", "");
    // A second leave still to decide, so the page has a choice to make.
    const QDate today = Ist::dateOf(nowUtc);
    // Both ends of the leave are the same expression, so it is one day long, four or five days
    // ahead depending on whether a Sunday is in the way.
    if (s.user(9))
        s.list("leaves").push_back(leave(s, 9, weekday(today.addDays(5)), weekday(today.addDays(5)), "sick",
                                         "Dental surgery, told to rest for the day.", "pending", nullptr, nowUtc.addDays(-1)));
}

} // namespace

namespace {

// Announcements sent, scheduled and cancelled, with the notifications the sent ones made.
void addAnnouncements(StandinState &s, const QDateTime &nowUtc)
{
    // Makes an announcement as if it had been sent at created with no recipients. The callers then
    // set the recipient count and, for one that did not go out, replace the status and clear
    // sent_at.
    const auto record = [&s](const char *title, const char *body, const char *audience, const JsonValue &values,
                             const char *label, const QDateTime &created) {
        return JsonValue{{"id", s.nextId("announcement")},
                         {"title", title},
                         {"body", body},
                         {"status", "sent"},
                         {"image_url", nullptr},
                         {"audience", audience},
                         {"audience_values", values},
                         {"audience_label", label},
                         {"recipient_count", 0},
                         {"scheduled_at", nullptr},
                         {"sent_at", sj::str(Ist::iso(created))},
                         {"created_at", sj::str(Ist::iso(created))},
                         {"created_by", 1}};
    };
    JsonValue &list = s.list("announcements");

    // The kick-off went to the named team; its notifications were made with the others.
    const QDateTime kickOff = nowUtc.addDays(-6);
    JsonValue winter = record("Winter campaign kick-off", "Thanks, everyone. The plan is on the shared drive.", "people",
                              {2, 3, 4, 5}, "Vikram Nair, Meera Pillai and 2 more", kickOff);
    int told = 0;
    // The kick-off's notifications are found by type and exact title, so the title here and the
    // one in build() must match and the notifications must already exist. Each gets the
    // announcement's id, and told ends as the number of people actually notified, four with the
    // present names.
    for (JsonValue &n : s.list("notifications"))
        if (sj::text(n, "type") == QLatin1String("announcement") && sj::text(n, "title") == QLatin1String("Winter campaign kick-off")) {
            n["data"]["announcement_id"] = winter["id"];
            ++told;
        }
    winter["recipient_count"] = told;
    list.push_back(winter);

    // To one department, read by every other person in it.
    const QDateTime festive = nowUtc.addDays(-2).addSecs(-3 * 3600);
    JsonValue posts = record("Festive posts go live on Monday", "Please have your drafts ready by Friday so that the review can finish in time.",
                             "departments", {"Marketing"}, "Departments: Marketing", festive);
    int reached = 0;
    for (const JsonValue &u : s.list("users")) {
        if (!sj::flag(u, "is_active") || sj::text(u, "department") != QLatin1String("Marketing"))
            continue;
        s.notify(int(sj::integer(u, "id")), QStringLiteral("announcement"), sj::text(posts, "title"), sj::text(posts, "body"),
                 {{"type", "announcement"}, {"announcement_id", posts["id"]}}, festive);
        // Relies on notify() putting its entry at the end of the list. reached is still 0 for the
        // first person, so the first, third and fifth have read it and the others have not.
        s.list("notifications").back()["read"] = reached % 2 == 0;
        ++reached;
    }
    posts["recipient_count"] = reached;
    list.push_back(posts);

    // Waiting for tomorrow morning, to everyone.
    JsonValue meeting = record("Town hall at 11", "We meet in the main hall to look back at the year. Tea and snacks after.",
                               "all", JsonValue::array(), "Everyone", nowUtc.addSecs(-2 * 3600));
    meeting["status"] = "scheduled";
    meeting["sent_at"] = nullptr;
    meeting["scheduled_at"] = sj::str(Ist::iso(Ist::at(Ist::dateOf(nowUtc).addDays(1), QTime(10, 0))));
    // Nothing is sent for a scheduled announcement; the active people who are not administrators
    // are just counted. Each test is a bool and adds 0 or 1.
    int everyone = 0;
    for (const JsonValue &u : s.list("users"))
        everyone += sj::flag(u, "is_active") && !StandinState::isAdmin(u);
    meeting["recipient_count"] = everyone;
    list.push_back(meeting);

    // Called off before it went out.
    JsonValue shoot = record("Studio shoot moved", "The product shoot moves to next week; the studio is booked for Thursday.",
                             "designations", {"Video Editor"}, "Roles: Video Editor", nowUtc.addDays(-1));
    shoot["status"] = "cancelled";
    shoot["sent_at"] = nullptr;
    // The planned time is kept beside the cancellation, which falls half an hour after the
    // announcement was made and well before it was due to go out.
    shoot["scheduled_at"] = sj::str(Ist::iso(nowUtc.addDays(2)));
    shoot["cancelled_at"] = sj::str(Ist::iso(nowUtc.addDays(-1).addSecs(1800)));
    list.push_back(shoot);
}

// The demo's mark of a data file written before it kept one: its day is the last day any of the
// generated company has, its people those of them with a history (an account made later has
// none a week back).
JsonValue inferredMark(const StandinState &s)
{
    // An invalid QDate sorts before every valid one, so it serves as the starting value for
    // std::max. It stays invalid when no generated person has a day, and the null returned then
    // tells roll() that there is nothing to continue.
    QDate last;
    const DayStore &days = s.days();
    for (qsizetype i = 0; i < days.size(); ++i)
        if (days.integer(i, "user_id") > 5)
            last = std::max(last, days.date(i));
    if (!last.isValid())
        return nullptr;
    // Holds everyone with a day at least a week older than the last one. With a last day of 20
    // March, a day on 13 March or before counts, while an account whose first day is the 15th
    // stays out.
    QSet<long long> withHistory;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate date = days.date(i);
        if (date.isValid() && date.daysTo(last) >= 7)
            withHistory.insert(days.integer(i, "user_id"));
    }
    JsonValue ids = sj::array();
    // The set above can contain the named people too, so they and the administrators are removed
    // here. Whether someone is still active is left to roll(), which checks it each time.
    for (const JsonValue &u : s.list("users")) {
        const long long id = sj::integer(u, "id");
        if (id > 5 && withHistory.contains(id) && !StandinState::isAdmin(u))
            ids.push_back(id);
    }
    // With alerts false, the past days that later rolls add bring no alerts to the administrators.
    return {{"day", sj::str(Ist::dateText(last))}, {"people", std::move(ids)}, {"history", kDefaultDays}, {"alerts", false}};
}

} // namespace

// The ids the mark lists as kept going. A document with no mark, or with one whose people is not
// an array, gives an empty list, and entries that are not integers are passed over.
QList<int> drivenPeople(const StandinState &state)
{
    QList<int> out;
    const JsonValue *mark = sj::find(state.doc(), kMark);
    const JsonValue *people = mark ? sj::find(*mark, "people") : nullptr;
    for (const JsonValue &id : people && people->is_array() ? *people : sj::array())
        if (id.is_number_integer())
            out.append(id.get<int>());
    return out;
}

bool roll(StandinState &s, const QDateTime &nowUtc, QHash<QString, QByteArray> &uploads)
{
    JsonValue &doc = s.doc();
    // The inferred mark is written before the date is tested, so roll() may return false and still
    // have added the mark to the document. The lists are unchanged in that case.
    if (!doc.contains(kMark) || !doc[kMark].is_object()) {
        const JsonValue inferred = inferredMark(s);
        if (inferred.is_null())
            return false;
        doc[kMark] = inferred;
    }
    JsonValue &mark = doc[kMark];
    const QDate today = Ist::dateOf(nowUtc);
    const QDate last = Ist::parseDate(sj::text(mark, "day"));
    // A second call on the same day, or a clock set back, ends here, so the days are not filled
    // twice.
    if (!last.isValid() || last >= today)
        return false;
    // Kept between 1 and 3660 so that a strange number in the document can neither empty the range
    // nor make the loop below run for ages.
    const int history = int(std::clamp<long long>(sj::integer(mark, "history", kDefaultDays), 1, 3660));
    const bool alerts = sj::flag(mark, "alerts");
    // After a long pause just the last history days are filled. With a history of 120 and a mark
    // 200 days old, filling starts 120 days back and the older gap stays empty.
    const QDate from = std::max(last.addDays(1), today.addDays(-history));

    QList<Member> company;
    QSet<int> ids;
    const QList<int> driven = drivenPeople(s);
    const QSet<int> wanted(driven.cbegin(), driven.cend());
    for (const JsonValue &u : s.list("users")) {
        const int id = int(sj::integer(u, "id"));
        // Someone deactivated or made an administrator since the last roll gets no new days,
        // though the mark still lists them.
        if (!wanted.contains(id) || StandinState::isAdmin(u) || !sj::flag(u, "is_active"))
            continue;
        // Name, role and work mode come from the users list as it stands now, not from members(),
        // so edits made to an account carry on into its new days.
        company.append({id, sj::text(u, "name"), QString(), sj::text(u, "employee_code"), sj::text(u, "role"),
                        sj::text(u, "work_mode"), sj::text(u, "designation"), sj::text(u, "department"), false});
        ids.insert(id);
    }
    const QList<int> admins = s.adminIds();
    // The date is the outer loop, so new alerts are added in date order across the company. If the
    // mark is from 1 March and today is the 4th, the 2nd and 3rd are filled; if the mark is from
    // yesterday, the loop does not run and yesterday keeps what addToday() once gave it.
    for (QDate d = from; d < today; d = d.addDays(1))
        for (const Member &p : company)
            if (s.dayAt(p.id, d) < 0) {
                addPastDay(s, p, today, int(d.daysTo(today)), alerts ? &admins : nullptr, uploads);
                s.settleDays();
            }
    addToday(s, company, nowUtc);
    s.settleDays();

    // Their desktop history of the days made now, and of the last day kept, which ended since;
    // its minute samples go, the stretches stand for them.
    const QDate since = std::max(last, today.addDays(1 - DemoActivity::kDays));
    JsonValue &samples = s.list("activity");
    for (auto it = samples.begin(); it != samples.end();) {
        const int userId = int(sj::integer(*it, "user_id"));
        // Samples are recognised by the demo's own device id, the user id padded to eleven digits,
        // such as pc-demo00000000007. Samples that one of these people has from another device
        // stay.
        const bool demo = ids.contains(userId)
            && sj::text(*it, "device_id") == QStringLiteral("pc-demo%1").arg(userId, 11, 10, QLatin1Char('0'));
        // Today's samples are kept. The dates are compared as text, which relies on ten characters
        // with the year first. erase() returns the next position, so the iterator moves on exactly
        // once in either case.
        it = demo && sj::text(*it, "minute").left(10) < Ist::dateText(today) ? samples.erase(it) : it + 1;
    }
    DemoActivity::add(s, nowUtc, ids, since);
    // Moved on last, once the days and the activity are in place; from here a further call today
    // returns false.
    mark["day"] = sj::str(Ist::dateText(today));
    return true;
}

QList<Login> logins()
{
    QList<Login> out;
    for (const DemoPerson &p : kNamed) {
        QString what = QString::fromLatin1(p.role);
        // The literals are wrapped in std::string because comparing two char pointers would
        // compare addresses, not text. An administrator's line leaves the work mode out.
        if (std::string(p.role) != "admin")
            what += std::string(p.mode) == "report" ? QStringLiteral(", writes reports") : QStringLiteral(", counts content");
        if (p.temporary)
            what += QStringLiteral(", must change the password");
        out.append({QString::fromLatin1(p.name), QString::fromLatin1(p.mail) + QLatin1String(kDomain),
                    QString::fromLatin1(p.code), what,
                    QString::fromLatin1(p.temporary ? kTemporaryPassword : kPassword)});
    }
    return out;
}

Data build(const QDateTime &nowUtc, int people, int days)
{
    // Zero or a negative number means the default size, and anything below five is raised to five,
    // since the code below takes the named people for granted.
    const QList<Member> company = members(std::max<int>(people > 0 ? people : kDefaultPeople, std::size(kNamed)));
    StandinState s;
    Data data;
    const QDate today = Ist::dateOf(nowUtc);
    const QDateTime earlier = nowUtc.addDays(-3);
    s.company() = rules();

    // The named people's lists first, in the order the suites know them.
    QStringList departments{QStringLiteral("Marketing"), QStringLiteral("Operations"), QStringLiteral("Design")};
    QStringList designations{QStringLiteral("Office Manager"), QStringLiteral("Content Designer"), QStringLiteral("Video Editor"),
                             QStringLiteral("Field Executive"), QStringLiteral("Copywriter")};
    // Departments and designations of the generated teams follow the named ones in order of first
    // appearance. The ids given below are places in these lists, so the first ones stay the same
    // whatever the company's size.
    for (const Member &m : company) {
        if (!departments.contains(m.department))
            departments << m.department;
        if (!designations.contains(m.designation))
            designations << m.designation;
    }
    int id = 0;
    for (const QString &name : departments)
        s.list("departments").push_back({{"id", ++id}, {"name", sj::str(name)}});
    id = 0;
    for (const QString &name : designations)
        s.list("designations").push_back({{"id", ++id}, {"name", sj::str(name)}});
    // The office's two routers, and one that two people's computers use elsewhere, not yet decided.
    s.list("office_networks") = {
        {{"mac", "0c:80:63:1a:2b:3c"}, {"label", "Head office"}, {"status", "office"}, {"learned", false},
         {"confirmed_by", sj::array()}, {"user_ids", {2, 4}}},
        {{"mac", "f4:ec:38:77:10:02"}, {"label", "Head office Wi-Fi"}, {"status", "office"}, {"learned", true},
         {"confirmed_by", {2, 3}}, {"user_ids", {2, 3}}},
        {{"mac", "5c:62:8b:40:9a:11"}, {"label", nullptr}, {"status", "learning"}, {"learned", false},
         {"confirmed_by", {3}}, {"user_ids", {3, 6}}}};
    s.list("platforms") = {"Instagram", "YouTube", "LinkedIn", "Facebook"};

    // One hash per password: deriving a key for every person would make a large company slow to start.
    const JsonValue password = StandinState::hashPassword(QString::fromLatin1(kPassword));
    const JsonValue temporary = StandinState::hashPassword(QString::fromLatin1(kTemporaryPassword));
    for (const Member &p : company) {
        // Everyone joined at least a year ago: person 2 a year and 80 days, person 30 a year and
        // 1110 % 900 = 210 days. A history of up to a year therefore does not begin before anyone
        // joined.
        const int joinedBack = p.id <= 5 ? p.id * 40 : (p.id * 37) % 900;
        s.list("users").push_back({{"id", p.id},
                                   {"name", sj::str(p.name)},
                                   {"email", sj::str(p.mail + QLatin1String(kDomain))},
                                   {"employee_code", sj::str(p.code)},
                                   {"phone", sj::str(QStringLiteral("+91 98450 %1").arg(10000 + p.id * 1111))},
                                   {"role", sj::str(p.role)},
                                   {"work_mode", sj::str(p.mode)},
                                   {"must_change_password", p.temporary},
                                   {"push_enabled", true},
                                   {"designation", sj::str(p.designation)},
                                   {"department", sj::str(p.department)},
                                   {"joined_on", sj::str(Ist::dateText(today.addYears(-1).addDays(-joinedBack)))},
                                   {"is_active", true},
                                   {"idle_minutes", 5},
                                   {"password", p.temporary ? temporary : password},
                                   {"fcm_tokens", sj::array()}});
    }
    // The users got their ids directly, not through nextId(), so the counter is set by hand.
    // Without this the next account made could receive an id already in use.
    s.doc()["next_id"]["user"] = static_cast<int>(company.size()) + 1;

    // The calendar: a holiday behind, an event today, a working Sunday and a holiday ahead.
    addCalendar(s, weekday(today.addDays(-10)), "holiday", "Harvest festival", "Office closed.");
    addCalendar(s, today, "event", "Town hall", "4:30 PM in the big room. Snacks after.");
    // The Sunday of the week after next: 18 days ahead on a Wednesday, 14 on a Sunday. It cannot
    // fall on the holiday placed twenty days ahead, as weekday() never gives a Sunday.
    QDate sunday = today.addDays(7 - today.dayOfWeek() + 14);
    addCalendar(s, sunday, "working_day", "Working Sunday", "Stock-taking day; take a day off in lieu.");
    addCalendar(s, weekday(today.addDays(20)), "holiday", "Founders' day", nullptr);
    // This month and the one before each get a holiday and an event, whatever today's date.
    const QDate previousMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    // The holiday about ten days back belongs to one of the two months, and the other gets this
    // one. On the 20th it lies in this month, so the previous one gets a holiday at its middle. On
    // the 5th it lies in the previous month, so this one gets the 8th, or the 7th if the 8th is a
    // Sunday.
    if (weekday(today.addDays(-10)).month() == today.month())
        addCalendar(s, weekday(previousMonth.addDays(14)), "holiday", "Spring holiday", "Office closed.");
    else
        addCalendar(s, weekday(today.addDays(3)), "holiday", "Spring holiday", "Office closed.");
    // On the month's first Sunday: a day without attendance, so it shows as an event.
    addCalendar(s, previousMonth.addDays((7 - previousMonth.dayOfWeek()) % 7), "event", "Team outing", nullptr);

    // Leaves before the days, so that an approved leave leaves its days empty.
    s.list("leaves").push_back(leave(s, 3, weekday(today.addDays(-15)).addDays(-1), weekday(today.addDays(-15)), "sick",
                                     "Down with the flu.", "approved", "Get well soon.", nowUtc.addDays(-17)));
    s.list("leaves").push_back(leave(s, 2, weekday(today.addDays(-20)), weekday(today.addDays(-20)), "casual",
                                     "Family function.", "rejected", "Campaign launch that day, sorry.", nowUtc.addDays(-24)));
    s.list("leaves").push_back(leave(s, 2, weekday(today.addDays(16)), weekday(today.addDays(16)).addDays(1), "casual",
                                     "Cousin's wedding.", "pending", nullptr, earlier));
    s.list("leaves").push_back(leave(s, 4, weekday(today.addDays(9)), weekday(today.addDays(9)), "paid",
                                     "Bank work.", "approved", nullptr, earlier));
    s.list("leaves").push_back(leave(s, 2, weekday(today.addDays(30)), weekday(today.addDays(30)), "paid",
                                     "Passport appointment.", "approved", "Approved, enjoy.", earlier));
    s.list("leaves").push_back(leave(s, 3, weekday(today.addDays(-40)), weekday(today.addDays(-40)), "casual",
                                     "Moving house.", "rejected", "Short-staffed that week.", nowUtc.addDays(-44)));

    // Asked once: the list is the same for every alert of the history.
    const QList<int> admins = s.adminIds();
    // Needs the calendar and the leaves in place, since addPastDay() asks for both. An explicit
    // number of days also turns the administrators' alerts on; with zero or less the default
    // length is used and there are none.
    for (const Member &p : company)
        if (!p.isAdmin() && !p.temporary)
            addPastDays(s, p, today, days > 0 ? days : kDefaultDays, days > 0 ? &admins : nullptr, data.uploads);
    addToday(s, company, nowUtc);

    addExtra(s, 2, today.addDays(-3), "after_hours", QTime(19, 30), QTime(21, 0), "Finished the festive carousel.");
    QDate lastSunday = today.addDays(-today.dayOfWeek());
    if (lastSunday == today)
        lastSunday = today.addDays(-7);
    addExtra(s, 3, lastSunday, "wfh", QTime(10, 0), QTime(12, 45), "Colour-graded the launch reel from home.");

    const QDate corrected = weekday(today.addDays(-6));
    // The day may be missing, through leave, a day off or a history shorter than six days, and the
    // correction then stores null as its current status. That is also why corrections are made
    // after the days.
    const JsonValue *correctedDay = s.day(2, corrected);
    s.list("corrections").push_back({{"id", s.nextId("correction")}, {"user_id", 2},
                                     {"work_date", sj::str(Ist::dateText(corrected))},
                                     {"check_in", nullptr}, {"check_out", "18:45"},
                                     {"reason", "Forgot to check out"}, {"status", "approved"},
                                     {"decision_note", "Fixed."},
                                     {"current_status", correctedDay ? (*correctedDay)["status"] : JsonValue()},
                                     {"created_at", sj::str(Ist::iso(nowUtc.addDays(-5)))}});
    s.list("corrections").push_back({{"id", s.nextId("correction")}, {"user_id", 3},
                                     {"work_date", sj::str(Ist::dateText(weekday(today.addDays(-2))))},
                                     {"check_in", "09:10"}, {"check_out", nullptr},
                                     {"reason", "The app did not open in the morning."}, {"status", "pending"},
                                     {"decision_note", nullptr}, {"current_status", "present"},
                                     {"created_at", sj::str(Ist::iso(earlier))}});
    // Twelve days back, or thirteen when that is a Sunday, and read in the same way: the status is
    // the one the day ended with, or null.
    const QDate refused = weekday(today.addDays(-12));
    const JsonValue *refusedDay = s.day(2, refused);
    s.list("corrections").push_back({{"id", s.nextId("correction")}, {"user_id", 2},
                                     {"work_date", sj::str(Ist::dateText(refused))},
                                     {"check_in", "09:00"}, {"check_out", "18:30"},
                                     {"reason", "Was at the client's office all day."}, {"status", "rejected"},
                                     {"decision_note", "Please check in from the client's place next time."},
                                     {"current_status", refusedDay ? (*refusedDay)["status"] : JsonValue()},
                                     {"created_at", sj::str(Ist::iso(nowUtc.addDays(-11)))}});

    addDeletionRequests(s, nowUtc);

    const QDate monthStart(today.year(), today.month(), 1);
    // This target must stay the first one made: a notification further down points to target_id 1
    // and quotes its title. The end date is the first of the next month less one day, which suits
    // months of any length.
    s.list("targets").push_back(target(s, "work", "40 posts this month", "Static and carousel posts for the winter campaign.",
                                       monthStart, monthStart.addMonths(1).addDays(-1), "month", "all", sj::array()));
    // Runs from this week's Monday to its Sunday. On a Wednesday, day 3, that is two days back to
    // four days ahead.
    s.list("targets").push_back(target(s, "work", "Two reels a week", "Short product reels, 30 seconds or less.",
                                       today.addDays(1 - today.dayOfWeek()), today.addDays(7 - today.dayOfWeek()), "week",
                                       "departments", {"Marketing"}));
    JsonValue reach = target(s, "reach", "", "", today.addDays(-20), today.addDays(40), "custom", "all", sj::array());
    reach["platform"] = "Instagram";
    reach["current_reach"] = 12400;
    reach["target_reach"] = 20000;
    s.list("targets").push_back(reach);
    // Over since ten days ago, with a reach of 5200 against a target of 5000, so the demo also has
    // a target that was met.
    JsonValue ended = target(s, "reach", "", "", today.addDays(-70), today.addDays(-10), "custom", "all", sj::array());
    ended["platform"] = "YouTube";
    ended["current_reach"] = 5200;
    ended["target_reach"] = 5000;
    s.list("targets").push_back(ended);
    s.list("targets").push_back(target(s, "work", "Dealer visits", "Visit every dealer on the east route once.",
                                       today.addDays(5), today.addDays(19), "custom", "people", {4}));
    s.list("targets").push_back(target(s, "work", "Three stories today", "Behind the scenes of the studio shoot.", today, today,
                                       "day", "all", sj::array()));
    s.list("targets").push_back(target(s, "work", "Festive lookbook", "Twelve looks, shot and edited.", today.addDays(-30),
                                       today.addDays(-3), "custom", "designations", {"Content Designer", "Video Editor"}));
    JsonValue coming = target(s, "reach", "", "", today.addDays(3), today.addDays(33), "custom", "all", sj::array());
    coming["platform"] = "LinkedIn";
    coming["current_reach"] = 800;
    coming["target_reach"] = 3000;
    s.list("targets").push_back(coming);

    // Notifications, oldest first.
    for (const DemoPerson &p : kNamed) {
        if (std::string(p.role) == "admin")
            continue;
        // addAnnouncements() later looks for this entry by its type and title, so the title must
        // not change here alone.
        s.notify(p.id, QStringLiteral("announcement"), QStringLiteral("Winter campaign kick-off"),
                 QStringLiteral("Thanks, everyone. The plan is on the shared drive."), {{"type", "announcement"}},
                 nowUtc.addDays(-6));
        s.notify(p.id, QStringLiteral("target"), QStringLiteral("New target: 40 posts this month"),
                 QStringLiteral("Your admin set a new target."), {{"type", "target"}, {"target_id", 1}}, nowUtc.addDays(-2));
        s.notify(p.id, QStringLiteral("late_reminder"), QStringLiteral("Check in by 10:00 AM"),
                 QStringLiteral("Today's check-in window is open."), {{"type", "late_reminder"}},
                 nowUtc.addSecs(-3600));
    }
    s.list("notifications")[0]["read"] = true;
    // Four weeks of older alerts for BW002, enough to page through; all but the last week's read.
    struct Alert {
        const char *type, *title, *body;
    };
    const Alert alerts[] = {
        {"late_reminder", "Check in by 10:00 AM", "Today's check-in window is open."},
        {"auto_checkout", "You were checked out automatically", "The office day closed while you were still checked in."},
        {"correction_decision", "Time correction approved", "Your check-in time was corrected."},
        {"extra_decision", "Extra time approved", "The evening session on the campaign counts as extra time."},
        {"reminder", "Send today's work report", "Add the posts you made today before you check out."},
        {"calendar", "Office closed on Friday", "The office is closed for the festival; enjoy the long weekend."},
        {"overtime", "Overtime this week", "You worked more than 45 hours this week. Take a break when you can."},
        {"announcement", "New brand colours", "The design kit has the new palette. Please use it for every post from Monday."},
    };
    for (int i = 0; i < 32; ++i) {
        const Alert &a = alerts[i % std::size(alerts)];
        // i * 7 / 8 is a whole number of days and spreads 32 alerts over four weeks, with up to
        // four hours taken off so that the times differ. i = 0 is 28 days ago, i = 26 is -28 + 22
        // = 6 days ago, and i = 31 is one day and one hour ago.
        const QDateTime at = nowUtc.addDays(-28 + i * 7 / 8).addSecs(-3600 * (i % 5));
        s.notify(2, QString::fromLatin1(a.type), QString::fromLatin1(a.title), QString::fromLatin1(a.body),
                 {{"type", a.type}}, at);
        // i = 25 is the last to be marked read and lies seven days back, so the six left unread
        // are from the last week. back() is the alert that was just added.
        if (i < 26)
            s.list("notifications").back()["read"] = true;
    }
    // Answers the rejected leave of person 2 made above: asked 24 days ago, decided a day later,
    // with the same wording as its decision note.
    s.notify(2, QStringLiteral("leave_decision"), QStringLiteral("Leave not approved"),
             QStringLiteral("Campaign launch that day, sorry."), {{"type", "leave_decision"}}, nowUtc.addDays(-23));
    // This and the next alert go to the administrator for the pending leave and the pending
    // correction, and share the time at which those were made, so alert and request agree.
    s.notify(1, QStringLiteral("leave_request"), QStringLiteral("Vikram Nair asked for leave"),
             QStringLiteral("Cousin's wedding."), {{"type", "leave_request"}}, earlier);
    s.notify(1, QStringLiteral("correction_request"), QStringLiteral("Meera Pillai asked for a time correction"),
             QStringLiteral("The app did not open in the morning."), {{"type", "correction_request"}}, earlier);

    // Runs after the notifications above, because the kick-off announcement links itself to those
    // already in the list.
    addAnnouncements(s, nowUtc);
    DemoActivity::add(s, nowUtc);
    // The mark lists generated people only, so roll() leaves the named sign-ins' days as they are.
    JsonValue driven = sj::array();
    for (const Member &p : company)
        if (p.id > 5 && !p.isAdmin())
            driven.push_back(p.id);
    // With today as the mark's day, a roll on the same date does nothing. history and alerts keep
    // the choices made here, so the days that later rolls add follow the same settings.
    s.doc()[kMark] = {{"day", sj::str(Ist::dateText(today))},
                      {"people", std::move(driven)},
                      {"history", days > 0 ? days : kDefaultDays},
                      {"alerts", days > 0}};
    // Moved, not copied: a large company's state is hundreds of megabytes.
    s.settleDays();
    data.state = std::move(s);
    return data;
}

} // namespace Demo
