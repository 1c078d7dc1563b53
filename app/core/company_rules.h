#pragma once
#include "core/json_value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <string>

// The company's rules as the administrators' rules page reads and writes them, and the texts
// of its office networks.
namespace CompanyRules {

// The value as a text field shows it: "" for missing or null, 12.0 as "12", else the
// value's plain text.
QString fieldText(const JsonValue &rules, const QString &key);
// The held time: hour and minute read from "H:M", 09:00 where unreadable, clamped.
QTime readTime(const JsonValue &rules, const QString &key);
// The weekly days off (0 Sunday .. 6 Saturday; other numbers kept, unreadable dropped).
QList<int> weeklyOff(const JsonValue &rules);
// The note under a minutes field: "= 8h 30m" for a whole number, then the own note.
QString minutesNote(const QString &text, const QString &note);
// The line under the score weights (the five field texts in order) and whether it is the
// warning that nothing counts.
QPair<QString, bool> weightsLine(const QStringList &texts);
// A network row's title and second line, and the statuses its menu offers (label, status).
QString networkTitle(const JsonValue &item);
QString networkLine(const JsonValue &item);
QList<QPair<QString, QString>> networkChoices(const JsonValue &item);
// Whether a held rule goes into a save from the held rules (switches, days off, times)
// rather than from its field's text.
bool isHeldInBody(const std::string &key, const JsonValue &value);

} // namespace CompanyRules
