#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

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

// How the calendars read a day record; the screens give each mark its colour.
namespace CalendarDay {

enum class Mark { none, holiday, workingDay, event, present, partial, absent, leave, checkedIn };

// The administrators' grid: a holiday among the day's entries over a working day over an
// event; none for other kinds.
Mark entryMark(const JsonValue &day);
// The employee's grid: a holiday not worked on (a leave spanning it keeps the holiday), else
// the day's attendance, else an event.
Mark ownMark(const JsonValue &day);
// An entry's kind as read ("working day").
QString kindText(const JsonValue &item);
// India's date now, "yyyy-MM-dd".
QString today();

} // namespace CalendarDay
