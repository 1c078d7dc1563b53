#pragma once
#include <QString>

namespace TimeText {

// A 24-hour "HH:mm" as "h:mm AM/PM" (13:05 gives 1:05 PM, seconds dropped); a text whose
// hour is not a whole number, or that has no minutes part, comes back unchanged.
QString twelveHour(const QString &text);

} // namespace TimeText
