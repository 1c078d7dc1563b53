#pragma once
#include <QString>
#include <QStringList>

// The words and days of the administrators' desktop activity pages.
namespace Activity {

// The four states in the order every key and row shows them.
const QStringList &states();
// "Active", "Idle", "Break", "Not tracked"; any other state comes back as it is.
QString stateLabel(const QString &state);
// A 24-hour "HH:mm" as "h:mm AM/PM" (13:05 gives 1:05 PM); a text whose hour is not a whole
// number, or that has no minutes part, comes back unchanged.
QString clock(const QString &text);
// The shown day one whole calendar day before or after `date` ("yyyy-MM-dd"); an unreadable
// text counts as today in India time.
QString stepDay(const QString &date, int days);
// Today in India time, "yyyy-MM-dd".
QString today();

} // namespace Activity
