#pragma once
#include "core/json_value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The rules and texts of an employee record as the administrators' team pages read it
// (GET of the team, one employee's page) and of the employee form.
namespace People {

// Whether the account is active: true, 1 or "1"; anything else (false, 0, missing) is not.
bool isActive(const JsonValue &record);
// Whether `person` matches: the department exactly when one is chosen, and the lower-cased
// query (when not empty) within name, e-mail, code, department and designation joined
// by single blanks, lower-cased.
bool matches(const JsonValue &person, const QString &query, const std::optional<QString> &department);
// The line under the name: designation, department and code, the empty ones left out.
QString detailLine(const JsonValue &person);
// A removed account: its e-mail ends in `suffix` (any case); never with an empty suffix.
bool isDeleted(const JsonValue &user, const QString &suffix);

// The form's checks, run on submission; each the message under its field or nothing.
std::optional<QString> checkName(const QString &text);
std::optional<QString> checkEmail(const QString &text);
std::optional<QString> checkCode(const QString &text);
std::optional<QString> checkIdle(const QString &text);
// A picker's options: "Not set" (the empty key), the names in order, and a held value
// missing from them last, so a renamed or removed one still shows as chosen.
QList<QPair<QString, QString>> pickerOptions(const QStringList &names, const std::optional<QString> &held);

} // namespace People
