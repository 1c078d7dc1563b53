#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class Api;

// Targets and the ranking: the targets everyone sees and the administrators set, the
// leaderboard and one's own performance. A value over the app's `Api`, which must outlive
// it; each call reads the service only before its first suspension.
class TargetsService {
public:
    explicit TargetsService(Api &api) : m_api(&api) {}

    // The targets under "targets"; always a record.
    QCoro::Task<JsonValue> list() const;
    // A new target (no id) or a change to one; the reply carries nothing the pages read. An
    // id that `canAddress` refuses throws "bad_request", as it does for `remove`.
    QCoro::Task<> save(std::optional<JsonValue> id, JsonValue target) const;
    QCoro::Task<JsonValue> remove(JsonValue id) const;

    // The board of `period` (in `department` when one is given) under "board", and with
    // `withOwn` the signed-in employee's own performance of the period under "me", asked for
    // together; either failing fails it. A board the service refuses as "hidden" is the
    // turned-off board: {"hidden": true, "rows": [], "range": {}}.
    QCoro::Task<JsonValue> ranking(QString period, std::optional<QString> department, bool withOwn) const;

    static bool canAddress(const JsonValue &id);

private:
    Api *m_api;
};
