#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>

class Api;

// The desktop activity the administrators read: everyone's day, or one person's by hour.
// `date` is the day as yyyy-MM-dd. A reply that is not a record reads as an empty one.
class ActivityService {
public:
    explicit ActivityService(Api &api) : m_api(&api) {}

    QCoro::Task<JsonValue> everyone(QString date) const;
    QCoro::Task<JsonValue> person(qint64 userId, QString date) const;

private:
    Api *m_api;
};
