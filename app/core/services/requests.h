#pragma once
#include "core/json_value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QCoro/QCoroTask>
#include <optional>

class Api;

// The signed-in employee's leave requests and time corrections on the web service. A value
// over the app's `Api`, which must outlive it; cheap to copy into an action. Each call reads
// the service only before its first suspension, so a copy may go before the call ends.
class RequestsService {
public:
    enum class Kind { leave, correction };

    explicit RequestsService(Api &api) : m_api(&api) {}

    // The requests of that kind as the service lists them; a reply that is not a list reads
    // as none, not as a failure.
    QCoro::Task<JsonValue> list(Kind kind) const;
    // The replies of these carry nothing the screens read, and a success may come with no
    // data at all, so they give nothing back; a failure throws as every `Api` call does.
    QCoro::Task<> requestLeave(QDate from, QDate to, QString leaveType, QString reason) const;
    // A time left empty is sent as null: that side of the day stays as recorded.
    QCoro::Task<> requestCorrection(QString workDate, std::optional<QTime> checkIn,
                                    std::optional<QTime> checkOut, QString reason) const;
    // Takes back the leave request `id`; one that `canAddress` refuses throws "bad_request".
    QCoro::Task<> cancelLeave(JsonValue id) const;

    // Whether `id` can name a request in a path at all.
    static bool canAddress(const JsonValue &id);

private:
    Api *m_api;
};
