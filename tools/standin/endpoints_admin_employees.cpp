// Creating and editing employees.
#include "employee_listing.h"
#include "input_checks.h"
#include "ist_time.h"
#include "standin_service.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Letters and digits that cannot be mistaken for one another when read out or copied by hand.
constexpr const char *kPasswordAlphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Ten characters drawn from the 55 in the alphabet above.
constexpr int kPasswordLength = 10;

// Draws each character independently from the system's random source, so a character may repeat.
// The caller stores only the hash, so the plain text has to reach the administrator in the
// creation response.
QString temporaryPassword()
{
    const QByteArray alphabet(kPasswordAlphabet);
    QString out;
    // bounded(n) gives 0 to n - 1, so the index always lies inside the alphabet, whatever its
    // length.
    for (int i = 0; i < kPasswordLength; ++i)
        out += QLatin1Char(alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size()))));
    return out;
}

QString trimmed(const JsonValue &body, const char *key) { return sj::text(body, key).trimmed(); }

// A department or designation: empty, one of the company's list, or the one the person
// already has (an entry renamed or removed since still shows as chosen on the form).
QString orgName(const JsonValue &body, const char *key, const char *list, const QString &label,
                const StandinState &state, const JsonValue &user)
{
    const QString name = Checks::text(body, key, label, 80);
    // The comparison with `user` must see the value from before the edit, so applyProfile calls
    // this ahead of its writes. A new person starts as an empty object and has no earlier entry to
    // fall back on.
    if (name.isEmpty() || name == sj::text(user, key).trimmed())
        return name;
    // The match is exact, including case: "sales" does not find "Sales".
    for (const JsonValue &e : state.list(list))
        if (sj::text(e, "name") == name)
            return name;
    // Both values go into one arg() call, so a "%1" typed inside the name is shown as typed and
    // not replaced in turn.
    throw invalid(QStringLiteral("There is no %1 called \"%2\".").arg(QLatin1String(key), name));
}

// Scans all users and ignores case, so "bw007" clashes with "BW007". The record with `ownId` is
// skipped, otherwise saving a person without changing the email or code would clash with itself.
// Only the stored side is trimmed here.
bool taken(const StandinState &state, const char *key, const QString &value, long long ownId)
{
    for (const JsonValue &u : state.list("users"))
        if (sj::integer(u, "id") != ownId && sj::text(u, key).trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The next code of the company's "BW" series that nobody has.
QString nextCode(const StandinState &state)
{
    // Anchored at both ends: "bw041" counts as 41, while "BW12A" takes no part in the series.
    static const QRegularExpression series(QStringLiteral("^BW(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    // Looks for the highest number, not the first gap: with BW001 and BW005 in use the next is
    // BW006. Digits too long for an int convert to 0 and leave the maximum alone.
    for (const JsonValue &u : state.list("users"))
        if (const auto m = series.match(sj::text(u, "employee_code").trimmed()); m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    QString code;
    // Three digits is a minimum width: no codes at all gives BW001, a highest of 41 gives BW042,
    // and 999 gives BW1000. The loop moves on while a candidate is in use.
    do
        code = QStringLiteral("BW%1").arg(++highest, 3, 10, QLatin1Char('0'));
    while (taken(state, "employee_code", code, 0));
    return code;
}

// Null (the company default) for an empty or missing value, else a whole number 1 to 120,
// sent as a number or as its text.
JsonValue idleMinutes(const JsonValue &body)
{
    const JsonValue *v = sj::find(body, "idle_minutes");
    if (!v || v->is_null())
        return nullptr;
    // Any other type, such as true or 15.5, becomes "x", which fails the conversion below and so
    // gets the same refusal as a bad text.
    QString text = v->is_string() ? QString::fromStdString(v->get<std::string>()).trimmed()
                   : v->is_number_integer() ? QString::number(v->get<long long>())
                                            : QStringLiteral("x");
    if (text.isEmpty())
        return nullptr;
    bool ok = false;
    // `ok` is also false for a number too large for an int. "0" and "121" do convert and are
    // stopped by the range test.
    const int minutes = text.toInt(&ok);
    if (!ok || minutes < 1 || minutes > 120)
        throw invalid(QStringLiteral("idle_minutes must be a whole number from 1 to 120, or empty."));
    return minutes;
}

// Checks the profile in `body` and writes it into `user` (whose id is `ownId`, 0 for a new one).
void applyProfile(const JsonValue &body, JsonValue &user, const StandinState &state, long long ownId)
{
    // Every check that can refuse the request comes before the first write to `user`. The order of
    // the checks decides which message is seen when several fields are wrong.
    const QString name = Checks::text(body, "name", QStringLiteral("The name"), 100);
    if (name.isEmpty())
        throw invalid(QStringLiteral("Enter a name."));
    const QString email = Checks::text(body, "email", QStringLiteral("The email"), 254);
    if (!Checks::emailLooksValid(email))
        throw invalid(QStringLiteral("Enter a valid email."));
    if (taken(state, "email", email, ownId))
        throw invalid(QStringLiteral("Another account already uses this email."));
    // Compared exactly, so "Admin" is refused. There is no fallback to the stored value: an edit
    // has to send role and work_mode again even when they stay the same.
    const QString role = sj::text(body, "role");
    if (role != QLatin1String("employee") && role != QLatin1String("admin"))
        throw invalid(QStringLiteral("role must be employee or admin."));
    const QString mode = sj::text(body, "work_mode");
    if (mode != QLatin1String("content") && mode != QLatin1String("report"))
        throw invalid(QStringLiteral("work_mode must be content or report."));
    const QString phone = Checks::text(body, "phone", QStringLiteral("The phone number"), 20);
    const QString department = orgName(body, "department", "departments", QStringLiteral("The department"), state, user);
    const QString designation = orgName(body, "designation", "designations", QStringLiteral("The designation"), state, user);
    const JsonValue idle = idleMinutes(body);
    // Stays invalid when the text is missing or blank, and that is how the last step knows to
    // leave the stored date alone.
    QDate joined;
    if (const QString text = trimmed(body, "joined_on"); !text.isEmpty()) {
        joined = Ist::parseDate(text);
        if (!joined.isValid())
            throw invalid(QStringLiteral("joined_on must be a date (yyyy-MM-dd)."));
    }
    // Only an edit reads the code from the request. For a new person a sent employee_code is
    // ignored, and the creation route assigns one from nextCode.
    if (ownId != 0) {
        const QString code = Checks::text(body, "employee_code", QStringLiteral("The code"), 20);
        if (code.isEmpty())
            throw invalid(QStringLiteral("Enter a code."));
        if (taken(state, "employee_code", code, ownId))
            throw invalid(QStringLiteral("Another account already has this employee code."));
        user["employee_code"] = sj::str(code);
    }

    user["name"] = sj::str(name);
    user["email"] = sj::str(email);
    user["phone"] = sj::str(phone);
    user["department"] = sj::str(department);
    user["designation"] = sj::str(designation);
    user["role"] = sj::str(role);
    user["work_mode"] = sj::str(mode);
    // Unlike the joining date, a missing idle_minutes is written too: it arrives here as null and
    // puts the person back on the company default.
    user["idle_minutes"] = idle;
    // Only a date that was sent changes the stored one.
    if (joined.isValid())
        user["joined_on"] = sj::str(Ist::dateText(joined));
}

} // namespace

JsonValue employeeListing(const StandinState &state, const JsonValue &user, const QDate &today)
{
    // `record` is a separate value, so the erasing and filling below do not touch the stored user.
    JsonValue record = StandinState::userRecord(user);
    record.erase("must_change_password");
    record.erase("push_enabled");
    // Gives each listing the same set of fields, even for a stored person who lacks some of them.
    // Values already present are kept.
    for (const char *key : {"id", "name", "email", "phone", "employee_code", "department", "designation", "role",
                            "work_mode", "idle_minutes", "joined_on", "is_active"})
        if (!record.contains(key))
            record[key] = nullptr;
    const std::optional<JsonValue> day = state.day(int(sj::integer(user, "id")), today);
    // Null both when there is no day record and when the day carries no status.
    record["today_status"] = day ? day->value("status", JsonValue()) : JsonValue();
    return record;
}

void StandinService::addAdminEmployeeRoutes()
{
    m_router.add("POST", "/admin/employees", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue user = sj::object();
        // Runs before an id is drawn, so a refused profile uses up no number and adds nobody.
        applyProfile(call.body, user, m_state, 0);
        const QString password = temporaryPassword();
        int id = m_state.nextId("user");
        // A data file whose counter fell behind its people must not hand out an id twice.
        while (m_state.user(id))
            id = m_state.nextId("user");
        // Starting values for what the profile does not supply. The update below lays the profile
        // over them, so joined_on stays null unless a date was sent.
        JsonValue created = {{"id", id},
                             {"employee_code", sj::str(nextCode(m_state))},
                             {"joined_on", nullptr},
                             {"must_change_password", true},
                             {"push_enabled", true},
                             {"is_active", true},
                             {"password", StandinState::hashPassword(password)},
                             {"fcm_tokens", sj::array()}};
        created.update(user);
        m_state.list("users").push_back(created);
        return {{"user", employeeListing(m_state, created, Ist::dateOf(now()))},
                {"temporary_password", sj::str(password)}};
    });

    m_router.add("PUT", "/admin/employees/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        bool ok = false;
        const int id = call.params.value(QStringLiteral("id")).toInt(&ok);
        // An id that is not a number and an id nobody has both end in the same 404.
        JsonValue *stored = ok ? m_state.user(id) : nullptr;
        if (!stored)
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That employee no longer exists.")};
        // Checked on a copy, so a refusal leaves the stored record whole.
        JsonValue user = *stored;
        // The copy brings along the current department and designation, which orgName accepts even
        // if they have left the list, and the fields the form does not cover, such as the password
        // hash.
        applyProfile(call.body, user, m_state, id);
        *stored = user;
        return employeeListing(m_state, *stored, Ist::dateOf(now()));
    });
}
