#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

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

// Pages the today screen opens that other screens supply: the requests screen for a day, as a
// leave request (`leave` true) or a correction. Unset, the controls that open it do nothing.
namespace TodayPages {
using RequestsFactory = std::function<QWidget *(const QString &date, bool leave)>;
void setRequests(RequestsFactory factory);
const RequestsFactory &requests();
// Pushes the requests page onto the navigator holding `context`.
void openRequests(QWidget *context, const QString &date, bool leave);
} // namespace TodayPages
