#pragma once
#include "core/json_value.h"

#include <QString>

// The texts of the departments page about a department's or designation's people.
namespace OrgTexts {

// How many people have an entry: a number, a numeric text or true; anything else 0.
qint64 peopleOf(const JsonValue &entry);
// "1 person", else the count and " people".
QString peopleText(qint64 people);
// The message after a rename: how many people it reached, when any.
QString renamedText(qint64 people);
// Why an entry that people still have cannot be removed.
QString inUseText(qint64 people, const QString &kind);

} // namespace OrgTexts
