#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

class AppContext;
class QWidget;
class TodayScreen;

// The office day's actions of the today screen: check-in, break start and resume, not coming
// in. Each sends one request and writes the web service's answer back into the screen's day.
namespace AttendanceActions {

// The office check before check-in and resume: the body to send (an empty object), or none
// when the day's settings do not allow it from this computer (the refusal is shown).
QCoro::Task<std::optional<JsonValue>> officePosition(TodayScreen &screen, QString label);
QCoro::Task<> checkIn(TodayScreen &screen);
// Resume while on a break, else the break dialog and break start. A second call while one
// runs does nothing.
QCoro::Task<> toggleBreak(TodayScreen &screen);
bool breakRunning(const TodayScreen &screen);
QCoro::Task<> notComing(TodayScreen &screen);

} // namespace AttendanceActions

// The requests screen the today screen opens for a day, as a leave request (`leave` true) or a
// correction of that day, pushed onto the navigator holding `context`.
namespace TodayPages {
void openRequests(QWidget *context, AppContext &ctx, const QString &date, bool leave);
} // namespace TodayPages
