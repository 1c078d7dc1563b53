/*
 * Builds the count messages of the departments page, choosing singular or plural wording from the
 * number of people.
 */
#include "core/org_texts.h"
#include "core/format.h"
#include "core/json.h"

namespace OrgTexts {

qint64 peopleOf(const JsonValue &entry) { return Json::i(entry, "people"); }

QString peopleText(qint64 people)
{
    return people == 1 ? QStringLiteral("1 person") : QString::number(people) + QStringLiteral(" people");
}

QString renamedText(qint64 people)
{
    // Zero or less gives the bare word, so no count of nobody is shown.
    return people < 1 ? QStringLiteral("Renamed")
                      : QStringLiteral("Renamed. ") + Fmt::countText(people, u"person", u"people") + QStringLiteral(" updated.");
}

QString inUseText(qint64 people, const QString &kind)
{
    // Only 1 takes "has"; `kind` is inserted unchanged in mid-sentence.
    return Fmt::countText(people, u"person", u"people") + (people == 1 ? QStringLiteral(" has this ") : QStringLiteral(" have this ")) + kind
           + QStringLiteral(". Move them first, or rename it instead.");
}

} // namespace OrgTexts
