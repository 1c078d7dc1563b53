#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>

class Api;

// The signed-in employee's day: its load, check-in and check-out, breaks, not coming in and
// extra time. A value over the app's `Api` like every service; each call sends its request
// when called and gives the reply's data as a map (anything else reads as an empty record).
class AttendanceService {
public:
    explicit AttendanceService(Api &api) : m_api(&api) {}

    // The day as the screens read it (TodayMap).
    QCoro::Task<JsonValue> today() const;

    // These answer with the day's attendance. `position` is the location reading's body
    // (an empty record where the office asks for none).
    QCoro::Task<JsonValue> checkIn(JsonValue position) const;
    QCoro::Task<JsonValue> startBreak(QString reason) const;
    QCoro::Task<JsonValue> endBreak(JsonValue position) const;
    // The work form's payload goes with it, the position's fields written over it, and the
    // reason for leaving early only when there is one.
    QCoro::Task<JsonValue> checkOut(JsonValue work, JsonValue position, QString reason) const;

    // Answers with the whole day.
    QCoro::Task<JsonValue> notComing(QString reason) const;

    // These answer with the whole extra block; stopping carries the work form's payload.
    QCoro::Task<JsonValue> startExtra() const;
    QCoro::Task<JsonValue> stopExtra(JsonValue work) const;

private:
    Api *m_api;
};
