#pragma once
#include "core/json_value.h"

#include <QDate>
#include <QString>

// How the employee's leave requests and time corrections read in their list and forms.
namespace RequestTexts {

// A correction row's check-in or check-out: "Keep" for none, an H:M time in 12-hour form
// ("6:05 PM"), any other text as sent.
QString shownTime(const JsonValue &row, const char *key);
// "1 day", "3 days".
QString dayCount(qint64 days);
// A leave row's second line: "Sick leave · 2 days".
QString typeLine(const JsonValue &row);
// The leave form's dates: "3 May · 1 day", "3 May to 5 May · 3 days".
QString rangeText(QDate start, QDate end);

} // namespace RequestTexts
