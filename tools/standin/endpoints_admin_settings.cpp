// The company's rules and its office networks.
#include "input_checks.h"
#include "ist_time.h"
#include "office_networks.h"
#include "standin_service.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

// How a rule is read from a request and what it may hold.
enum class Kind {
    // Cut at no more than a form field's length: coerce passes 255 as the limit for text and name
    // alike.
    text,     // any text
    name,     // text that must not be blank
    time,     // "HH:mm"
    // Read exactly as whole is; the two differ in their ceiling, which rangeOf puts at 1440 for
    // minutes and 100000 for whole.
    minutes,  // a whole number, 0 or more
    whole,    // a whole number, 0 or more
    amount,   // a number, 0 or more (weights and points)
    latitude, // -90 .. 90
    // Between -180 and 180, both ends included.
    longitude,
    // Only a JSON true or false is taken. The text "true" or the number 1 is refused.
    flag,
    days, // weekly days off, 0 Sunday .. 6 Saturday
};

// A rule of the page and where the stand-in keeps it in the company record (an inner record
// where the day rules already read it so).
struct Rule {
    // The name used in the request and in the answer. It can differ from the stored one:
    // office_radius_m is kept as radius_m, and window_start as checkin_opens.
    const char *key;
    const char *stored;
    const char *inner; // null: `stored` is a key of the company record itself
    Kind kind;
    // Put at the front of most refusal messages, so it should match the wording the administrator
    // sees on the form.
    const char *label;
};

// Reading and saving both walk this table, so one row is enough to add a rule of an existing kind.
// Rows are checked in this order on saving, and the first refused value decides the message. A
// body key with no row here is ignored.
const Rule kRules[] = {
    {"company_name", "name", nullptr, Kind::name, "Company name"},
    {"contact_email", "contact_email", nullptr, Kind::text, "Contact email"},
    {"window_start", "checkin_opens", nullptr, Kind::time, "Check-in opens"},
    {"window_end", "checkin_closes", nullptr, Kind::time, "Closes"},
    {"late_tracking", "late_tracking", nullptr, Kind::flag, "Track late check-ins"},
    {"shift_start", "late_after", nullptr, Kind::time, "On time until"},
    {"late_grace_minutes", "late_grace_minutes", nullptr, Kind::minutes, "Grace period"},
    {"standard_minutes", "standard_minutes", nullptr, Kind::minutes, "Expected day"},
    {"full_day_minutes", "full_day_minutes", nullptr, Kind::minutes, "Full day from"},
    {"half_day_minutes", "half_day_minutes", nullptr, Kind::minutes, "Half day from"},
    {"overtime_grace_minutes", "overtime_grace_minutes", nullptr, Kind::minutes, "Extra time alert after"},
    {"weekly_off", "weekly_off", nullptr, Kind::days, "Weekly off"},
    {"require_early_reason", "require_early_reason", nullptr, Kind::flag, "Ask for a reason on early check-out"},
    {"allow_offday_checkin", "allow_offday_checkin", nullptr, Kind::flag, "Allow check-in on off days"},
    {"allow_same_day_edit", "allow_same_day_edit", nullptr, Kind::flag, "Allow editing work after check-out"},
    {"auto_checkout_counts_overtime", "auto_checkout_counts_overtime", nullptr, Kind::flag,
     "Extra time on automatic check-outs"},
    {"notify_early_checkout", "notify_early_checkout", nullptr, Kind::flag, "Early check-out"},
    {"notify_overtime", "notify_overtime", nullptr, Kind::flag, "Extra time"},
    {"notify_auto_checkout", "notify_auto_checkout", nullptr, Kind::flag, "Automatic check-out"},
    {"notify_absent", "notify_absent", nullptr, Kind::flag, "Absences"},
    {"notify_checkin", "notify_checkin", nullptr, Kind::flag, "Every check-in"},
    {"checkin_reminder_on", "checkin_reminder_on", nullptr, Kind::flag, "Not checked in"},
    {"checkin_reminder_time", "checkin_reminder_time", nullptr, Kind::time, "Send at"},
    {"checkout_reminder_on", "checkout_reminder_on", nullptr, Kind::flag, "Check-out reminder"},
    {"checkout_reminder_minutes", "checkout_reminder_minutes", nullptr, Kind::minutes, "Remind before closing"},
    {"daily_review_on", "daily_review_on", nullptr, Kind::flag, "Daily review"},
    {"daily_review_time", "daily_review_time", nullptr, Kind::time, "Send at"},
    {"location_check", "location_check", nullptr, Kind::flag, "Check where people check in"},
    {"office_lat", "office_lat", nullptr, Kind::latitude, "Latitude"},
    {"office_lng", "office_lng", nullptr, Kind::longitude, "Longitude"},
    {"office_radius_m", "radius_m", nullptr, Kind::whole, "Radius (metres)"},
    {"live_location", "enabled", "live_location", Kind::flag, "Office check while checked in"},
    {"live_location_minutes", "interval_minutes", "live_location", Kind::minutes, "Every"},
    {"pc_office_checkin", "pc_checkin", nullptr, Kind::flag, "Computers on the office network can check in"},
    {"office_ips", "office_ips", nullptr, Kind::text, "Office internet addresses"},
    {"activity_tracking", "activity_tracking", nullptr, Kind::flag, "Track desktop activity"},
    {"idle_minutes", "idle_minutes", nullptr, Kind::minutes, "Idle after"},
    {"idle_alert", "idle_alert", nullptr, Kind::flag, "Ask \"Still working?\" when idle"},
    {"weight_static_posts", "static_posts", "points", Kind::amount, "Static posts"},
    {"weight_carousel_posts", "carousel_posts", "points", Kind::amount, "Carousel posts"},
    {"weight_reels", "reels", "points", Kind::amount, "Reels"},
    {"weight_promotions", "promotions", "points", Kind::amount, "Promotions"},
    {"weight_case_studies", "case_studies", "points", Kind::amount, "Case studies"},
    {"score_work_weight", "work", "score_weights", Kind::amount, "Work done"},
    {"score_hours_weight", "hours", "score_weights", Kind::amount, "Hours worked"},
    {"score_attendance_weight", "attendance", "score_weights", Kind::amount, "Attendance"},
    {"score_extra_weight", "extra", "score_weights", Kind::amount, "Extra time"},
    {"score_punctuality_weight", "punctuality", "score_weights", Kind::amount, "On time"},
    {"leaderboard_visible", "leaderboard_visible", nullptr, Kind::flag, "Show the leaderboard to employees"},
};

// The highest value a number rule takes (the lowest is 0, or 1 where 0 would mean "never"):
// minutes within a day, the same idle limit a person's profile takes, a radius up to 100 km,
// and weights and points small enough that a score of 2,000 people's months stays a number.
std::pair<long long, long long> rangeOf(const Rule &rule)
{
    // These two keys are matched before the kind, because both are Kind::minutes and would
    // otherwise get 0 to 1440 and accept a 0.
    const QLatin1String key(rule.key);
    if (key == QLatin1String("idle_minutes"))
        return {1, 120};
    if (key == QLatin1String("live_location_minutes"))
        return {1, 1440};
    switch (rule.kind) {
    case Kind::minutes:
        return {0, 1440};
    case Kind::whole:
        return {0, 100000};
    // Serves the amounts, for which coerce asks only for the upper end. The kinds that are not
    // numbers, and the coordinates, never ask for a range.
    default:
        return {0, 1000};
    }
}

// Looks a rule up without changing the record. A missing inner record and a missing key both give
// the shared null value, so callers test the type and not a pointer. The reference points into the
// company record and must not be kept past a change to it.
const JsonValue &storedValue(const JsonValue &company, const Rule &rule)
{
    // Static because a reference to it is returned; a plain local would be gone by the time the
    // caller reads it.
    static const JsonValue none;
    const JsonValue *holder = rule.inner ? sj::find(company, rule.inner) : &company;
    const JsonValue *v = holder ? sj::find(*holder, rule.stored) : nullptr;
    return v ? *v : none;
}

// The writing counterpart of storedValue: it returns the place to assign to and creates what is
// missing on the way. For score_work_weight that is company["score_weights"]["work"].
JsonValue &storedSlot(JsonValue &company, const Rule &rule)
{
    if (!rule.inner)
        return company[rule.stored];
    // Indexing creates a missing inner record as null, and a damaged one may hold another type.
    // Either is replaced with an empty object before a key is set in it, while an existing object
    // keeps its other keys.
    JsonValue &holder = company[rule.inner];
    if (!holder.is_object())
        holder = sj::object();
    return holder[rule.stored];
}

// The rules as the page reads them. The day rules count weekdays 1 (Monday) to 7 (Sunday).
JsonValue settingsOf(const JsonValue &company)
{
    JsonValue out = sj::object();
    for (const Rule &rule : kRules) {
        const JsonValue &v = storedValue(company, rule);
        // Stored 7 for Sunday becomes 0 and 1 to 6 stay as they are, so [6, 7] is sent as [6, 0].
        // This undoes the conversion in coerce, and the two have to change together. A value that
        // is not a list is sent as an empty one.
        if (rule.kind == Kind::days) {
            JsonValue days = sj::array();
            if (v.is_array())
                for (const JsonValue &d : v)
                    if (d.is_number_integer())
                        days.push_back(d.get<int>() % 7);
            out[rule.key] = std::move(days);
        } else if (rule.kind == Kind::flag) {
            // A flag that was never stored reads as off, so the page always gets a real boolean
            // for it.
            out[rule.key] = v.is_boolean() ? v.get<bool>() : false;
        } else {
            // The other kinds go out as stored, and a rule with no stored value is sent as null.
            out[rule.key] = v;
        }
    }
    return out;
}

// A number sent as a number or as its text; nothing when it is neither.
std::optional<double> numberOf(const JsonValue &v)
{
    // Booleans, lists, objects and null are none of the two accepted forms and end in nullopt,
    // which each caller turns into its own message.
    if (v.is_number())
        return v.get<double>();
    if (!v.is_string())
        return std::nullopt;
    bool ok = false;
    // The conversion follows the C locale whatever the machine is set to: " 1.5 " gives 1.5 and
    // "1,5" gives nothing.
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Keeps whole amounts as integers in the record: 2.0 is stored as 2, while 2.5 stays a fraction.
JsonValue numberValue(double d)
{
    // Below 9e15 a double holds every whole number exactly, so the cast changes nothing; that
    // bound also keeps the value well inside long long.
    if (d == std::trunc(d) && std::fabs(d) < 9e15)
        return static_cast<long long>(d);
    return d;
}

// Turns one sent value into the form the company record keeps, or throws a message naming the
// rule. It sees one rule at a time, so conditions between two rules are left to the PUT handler,
// after all values are in.
JsonValue coerce(const Rule &rule, const JsonValue &v)
{
    const QString label = QString::fromLatin1(rule.label);
    switch (rule.kind) {
    case Kind::flag:
        if (!v.is_boolean())
            throw invalid(QStringLiteral("%1 must be on or off.").arg(label));
        return v;
    case Kind::text:
    case Kind::name: {
        // Null is let through with text so that an optional field can be cleared. For a name the
        // emptiness test below still applies.
        if (!v.is_string() && !v.is_null())
            throw invalid(QStringLiteral("%1 must be text.").arg(label));
        const QString text = Checks::textOf(v, label, 255);
        if (rule.kind == Kind::name && text.isEmpty())
            throw invalid(QStringLiteral("%1 cannot be empty.").arg(label));
        // The one check tied to a key instead of a kind. An empty address is allowed and means
        // none is set.
        if (QLatin1String(rule.key) == QLatin1String("contact_email") && !text.isEmpty() && !Checks::emailLooksValid(text))
            throw invalid(QStringLiteral("%1 must be an e-mail address, or empty.").arg(label));
        return sj::str(text);
    }
    case Kind::time: {
        // Parsing and writing back stores every time in one notation, which the PUT handler parses
        // again when it compares opening with closing.
        const std::optional<QTime> t = Ist::parseHm(sj::text(v).trimmed());
        if (!t)
            throw invalid(QStringLiteral("%1 must be a time such as 09:30.").arg(label));
        return sj::str(Ist::hmText(*t));
    }
    case Kind::minutes:
    case Kind::whole: {
        const std::optional<double> d = numberOf(v);
        // A fraction is refused, not rounded: "30" and 30.0 are accepted, 30.5 is not.
        if (!d || *d != std::trunc(*d))
            throw invalid(QStringLiteral("%1 must be a whole number.").arg(label));
        // Tested ahead of the range so that a negative number gets the simpler message. For
        // idle_minutes, -5 stops here, while 0 goes on and is told the range is 1 to 120.
        if (*d < 0)
            throw invalid(QStringLiteral("%1 cannot be below 0.").arg(label));
        const auto [low, high] = rangeOf(rule);
        if (*d < low || *d > high)
            throw invalid(QStringLiteral("%1 must be a whole number from %2 to %3.").arg(label).arg(low).arg(high));
        // The value is whole and within the range by now, so the cast loses nothing.
        return static_cast<long long>(*d);
    }
    case Kind::amount: {
        const std::optional<double> d = numberOf(v);
        if (!d)
            throw invalid(QStringLiteral("%1 must be a number.").arg(label));
        if (*d < 0)
            throw invalid(QStringLiteral("%1 cannot be below 0.").arg(label));
        // Fractions are welcome here, unlike for minutes: 0.5 passes, 1000 passes and 1000.5 is
        // refused.
        if (*d > rangeOf(rule).second)
            throw invalid(QStringLiteral("%1 can be at most %2.").arg(label).arg(rangeOf(rule).second));
        return numberValue(*d);
    }
    case Kind::latitude:
    case Kind::longitude: {
        const std::optional<double> d = numberOf(v);
        const double limit = rule.kind == Kind::latitude ? 90 : 180;
        // The limits themselves are valid, so 90 and -180 pass for their kinds. In the message the
        // second arg fills both places marked %2.
        if (!d || std::fabs(*d) > limit)
            throw invalid(QStringLiteral("%1 must be a number from -%2 to %2.").arg(label).arg(limit));
        return numberValue(*d);
    }
    case Kind::days: {
        if (!v.is_array())
            throw invalid(QStringLiteral("Weekly off must be a list of days."));
        // A set removes repeated days and keeps them in ascending order, so the stored list does
        // not depend on how the page sent it.
        std::set<int> days;
        for (const JsonValue &d : v) {
            const std::optional<double> n = numberOf(d);
            if (!n || *n != std::trunc(*n) || *n < 0 || *n > 6)
                throw invalid(QStringLiteral("Weekly off days are 0 (Sunday) to 6 (Saturday)."));
            // Sunday moves from 0 to 7 to suit the day rules. Sent as [0, 6, 6], the list is
            // stored as [6, 7]. An empty list is valid and means no weekly day off.
            days.insert(*n == 0 ? 7 : int(*n));
        }
        JsonValue out = sj::array();
        for (int d : days)
            out.push_back(d);
        return out;
    }
    }
    // Each kind above returns or throws, so this is reached only if a kind is added to the enum
    // without a case, and its value would then be stored unchecked.
    return v;
}

} // namespace

void StandinService::addAdminSettingsRoutes()
{
    m_router.add("GET", "/admin/settings", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        int devices = 0;
        // Counts tokens, not people: a user with two registered devices adds 2, and one without
        // the key adds 0.
        for (const JsonValue &user : m_state.list("users"))
            devices += int(user.value("fcm_tokens", sj::array()).size());
        // Run before the networks are listed, so this read can also change the stored state.
        OfficeNetworks::normalise(m_state);
        return {{"settings", settingsOf(m_state.company())},
                {"push", {{"configured", false}, {"project_id", nullptr}, {"registered_devices", devices}}},
                {"office_networks", OfficeNetworks::items(m_state, call.request.header("X-App-Network"))}};
    });

    m_router.add("PUT", "/admin/settings", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // Worked on a copy: one refused value changes nothing.
        JsonValue company = m_state.company();
        // Only keys present in the body are touched, so a partial form leaves the other rules as
        // they were. A key sent as null counts as present and goes through coerce.
        for (const Rule &rule : kRules) {
            const JsonValue *sent = sj::find(call.body, rule.key);
            if (sent)
                storedSlot(company, rule) = coerce(rule, *sent);
        }
        // Compared on the merged copy, so sending one end is checked against the stored other end:
        // with 09:00 stored as opening, a closing time of 08:00 is refused. Equal times are
        // refused too. If either time does not parse, the comparison is skipped.
        const auto opens = Ist::parseHm(sj::text(company, "checkin_opens"));
        const auto closes = Ist::parseHm(sj::text(company, "checkin_closes"));
        if (opens && closes && *opens >= *closes)
            throw invalid(QStringLiteral("Check-in must open before it closes."));
        // Equal lengths are allowed. This too uses the merged record, so lowering only the full
        // day can fail against a stored half day.
        if (sj::integer(company, "half_day_minutes") > sj::integer(company, "full_day_minutes"))
            throw invalid(QStringLiteral("A half day cannot be longer than a full day."));
        // The single write to the shared state. It must stay after the last check that can throw.
        m_state.company() = std::move(company);
        return {{"settings", settingsOf(m_state.company())}};
    });

    m_router.add("PUT", "/admin/office-networks", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // The sent text may yield none or several addresses, and only exactly one identifies a
        // router to change.
        const QStringList macs = OfficeNetworks::macsOf(sj::text(call.body, "mac").toLatin1());
        if (macs.size() != 1)
            throw invalid(QStringLiteral("Choose one router."));
        const QString status = sj::text(call.body, "status");
        if (status != QLatin1String("office") && status != QLatin1String("not_office") && status != QLatin1String("learning"))
            throw invalid(QStringLiteral("The status must be office, not_office or learning."));
        const JsonValue *label = sj::find(call.body, "label");
        if (label && !label->is_string() && !label->is_null())
            throw invalid(QStringLiteral("The label must be text."));
        // The list is brought into order before the search, because a pointer into it is held from
        // here until the edits are done.
        OfficeNetworks::normalise(m_state);
        JsonValue *found = nullptr;
        // Only the stored address is lowercased, so the match relies on macsOf giving lowercase.
        // The search does not stop at a hit, so the last matching entry is the one changed.
        for (JsonValue &net : m_state.list("office_networks"))
            if (sj::text(net, "mac").toLower() == macs.first())
                found = &net;
        if (!found)
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("No computer has reported this router.")};
        (*found)["status"] = sj::str(status);
        // An administrator's decision is not the phones'; learning again starts from none.
        (*found)["learned"] = false;
        // The two decided statuses leave the earlier confirmations in place.
        if (status == QLatin1String("learning"))
            (*found)["confirmed_by"] = sj::array();
        // A body without a label keeps the current one, so the status can be changed alone. A
        // label that is blank after trimming is stored as null, which removes it.
        if (label) {
            const QString text = sj::text(*label).trimmed();
            (*found)["label"] = text.isEmpty() ? JsonValue() : JsonValue(sj::str(text));
        }
        return {{"items", OfficeNetworks::items(m_state, call.request.header("X-App-Network"))}};
    });
}
