#pragma once
#include "core/json_value.h"
#include "core/services/requests.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

class Api;

// Everyone's leave requests and time corrections as the administrators decide them, and the
// account deletions people asked for. A value over the app's `Api`, which must outlive it;
// each call reads the service only before its first suspension, so a copy may go before the
// call ends. Ids that `canAddress` refuses throw "bad_request" before anything is sent.
class AdminRequestsService {
public:
    using Kind = RequestsService::Kind;

    explicit AdminRequestsService(Api &api) : m_api(&api) {}

    // The requests of that kind as the service lists them; a reply that is not a list reads
    // as none.
    QCoro::Task<JsonValue> list(Kind kind) const;
    // The deletions asked for, the list under the reply's `items`; anything else reads as none.
    QCoro::Task<JsonValue> deletionRequests() const;

    // The replies of these carry nothing the page reads, and a success may carry no data at
    // all, so they give nothing back. A rejection's note goes as typed; none is sent as null.
    QCoro::Task<> decide(Kind kind, JsonValue id, bool approve, std::optional<QString> note) const;
    // Carries out the deletion of `userId`'s account.
    QCoro::Task<> deleteAccount(qint64 userId) const;

    // Whether `id` can name a request in a path at all.
    static bool canAddress(const JsonValue &id);

private:
    Api *m_api;
};
