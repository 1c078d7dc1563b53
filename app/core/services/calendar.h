#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QDate>

class Api;

// The work calendar: the administrators' entries (holidays, events, working days) and the
// employee's own month. A value over the app's `Api`, which must outlive it; each call reads
// the service only before its first suspension. Months are asked for as "yyyy-MM".
class CalendarService {
public:
    explicit CalendarService(Api &api) : m_api(&api) {}

    // The entries of the month holding `month`; always a record.
    QCoro::Task<JsonValue> entries(QDate month) const;
    // Replies carry nothing the pages read; a success may come with no data at all.
    QCoro::Task<> add(JsonValue entry) const;
    // An id that `canAddress` refuses throws "bad_request".
    QCoro::Task<> remove(JsonValue id) const;
    // The signed-in employee's month (days, summary); always a record.
    QCoro::Task<JsonValue> workMonth(QDate month) const;

    static bool canAddress(const JsonValue &id);

private:
    Api *m_api;
};
