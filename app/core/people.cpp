/*
 * Filters and describes employee records and checks the employee form's fields. The functions are
 * independent and keep no state between calls. Each check returns an empty optional for acceptable
 * text, otherwise the message to show.
 */
#include "core/people.h"
#include "core/json.h"

#include <QRegularExpression>

namespace People {

bool isActive(const JsonValue &record) { return Json::b(record, "is_active"); }

bool matches(const JsonValue &person, const QString &query, const std::optional<QString> &department)
{
    // An empty optional means no department filter; one holding an empty string still filters, by
    // exact comparison.
    if (department && Json::s(person, "department") != *department)
        return false;
    if (query.isEmpty())
        return true;
    QStringList fields;
    for (const char *key : {"name", "email", "employee_code", "department", "designation"})
        fields << Json::s(person, key);
    // Only the record's side is lower-cased here, so the caller must lower-case the query: "Ann"
    // would never be found, "ann" would.
    return fields.join(QLatin1Char(' ')).toLower().contains(query);
}

QString detailLine(const JsonValue &person)
{
    QStringList parts;
    for (const char *key : {"designation", "department", "employee_code"})
        if (const QString part = Json::s(person, key); !part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

bool isDeleted(const JsonValue &user, const QString &suffix)
{
    // Every string ends with the empty string, so without the first test an empty suffix would
    // mark every account as removed.
    return !suffix.isEmpty() && Json::s(user, "email").endsWith(suffix, Qt::CaseInsensitive);
}

std::optional<QString> checkName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter a name");
    return std::nullopt;
}

std::optional<QString> checkEmail(const QString &text)
{
    if (!text.contains(QLatin1Char('@')))
        return QStringLiteral("Enter a valid email");
    return std::nullopt;
}

std::optional<QString> checkCode(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter a code");
    return std::nullopt;
}

std::optional<QString> checkIdle(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Four digits at most keep toInt from overflowing, and signs or decimals are refused. "0" and
    // "121" pass this pattern but fail the range below; "0120" is accepted as 120.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (digits.match(t).hasMatch()) {
        const int minutes = t.toInt();
        if (minutes >= 1 && minutes <= 120)
            return std::nullopt;
    }
    return QStringLiteral("Enter 1 to 120, or leave empty");
}

QList<QPair<QString, QString>> pickerOptions(const QStringList &names, const std::optional<QString> &held)
{
    QList<QPair<QString, QString>> options{{QString(), QStringLiteral("Not set")}};
    for (const QString &name : names)
        options.append({name, name});
    // An empty held value is already covered by "Not set", and a listed name must not appear
    // twice.
    if (held && !held->isEmpty() && !names.contains(*held))
        options.append({*held, *held});
    return options;
}

} // namespace People
