#pragma once
#include "core/api_types.h"
#include "core/extra_work.h"
#include "core/json_value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QCoro/QCoroTask>
#include <optional>

class Api;

// An administrator checking a person in or out on their behalf: the request bodies and the
// check-out's path.
namespace AdminAttendance {

// A chosen time as the web service takes it, 24-hour "09:05"; null for "now".
JsonValue timeValue(const std::optional<QTime> &time);
JsonValue checkInBody(qint64 userId, const std::optional<QTime> &time);
// The note is trimmed; nothing written is sent as the empty text.
JsonValue checkOutBody(const std::optional<QTime> &time, const QString &note);
// Where the check-out of `attendance` goes, its id percent-encoded; none without an id.
std::optional<QString> checkOutPath(const JsonValue &attendance);

} // namespace AdminAttendance

// Everyone's attendance as the administrators keep it: the log, one day to correct, checking
// in and out on someone's behalf, the monthly register, the live board and extra time. A value
// over the app's `Api`, which must outlive it; each call reads the service only before its
// first suspension, so a copy may go before the call ends. Ids that `canAddress` refuses
// throw "bad_request" before anything is sent.
class AdminAttendanceService {
public:
    explicit AdminAttendanceService(Api &api) : m_api(&api) {}

    // The days of the last `days` days, narrowed to `status` ("" for all), as page `page` of
    // `perPage` rows after `offset`. Rows that are not records are dropped, and more exist
    // while the rows held fall short of the reply's `total`; a reply that is not a record is
    // an empty page.
    QCoro::Task<ReplyPage> log(int days, QString status, int page, int perPage, qsizetype offset) const;
    // The day of `userId` on `date` ("yyyy-MM-dd") as the day form opens it: the first row
    // found, else a blank day of that person and date.
    QCoro::Task<JsonValue> day(qint64 userId, QString date) const;
    // Saves a corrected day: the day form's body as it is. The reply carries nothing read.
    QCoro::Task<> saveDay(JsonValue body) const;
    // A time left out is "now" on the service's clock.
    QCoro::Task<> checkIn(qint64 userId, std::optional<QTime> time) const;
    QCoro::Task<> checkOut(JsonValue attendanceId, std::optional<QTime> time, QString note) const;

    // The register of the month holding `month`, everyone's or one department's; a reply that
    // is not a record reads as an empty one.
    QCoro::Task<JsonValue> monthRegister(QDate month, std::optional<QString> department) const;
    // Who is in today; anything but a record is an empty board, not a failure.
    QCoro::Task<JsonValue> live() const;

    // The sessions the filters ask for; anything but a record is an empty period.
    QCoro::Task<JsonValue> extraTime(ExtraWork::Filters filters) const;
    // These give the reply's data, null when it carried none.
    QCoro::Task<JsonValue> endExtra(JsonValue sessionId) const;
    QCoro::Task<JsonValue> removeExtra(JsonValue sessionId) const;

    // Whether `id` can name an attendance day or a session in a path at all.
    static bool canAddress(const JsonValue &id);

private:
    Api *m_api;
};
