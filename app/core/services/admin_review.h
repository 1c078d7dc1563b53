#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>

class Api;

// The company's day and period figures as the administrators read them: the daily review,
// analytics and the overview. A value over the app's `Api`, which must outlive it; each call
// reads the service only before its first suspension, so a copy may go before the call ends.
// Every reply that is not a record reads as an empty one.
class AdminReviewService {
public:
    explicit AdminReviewService(Api &api) : m_api(&api) {}

    // One calendar day, `date` "yyyy-MM-dd".
    QCoro::Task<JsonValue> daily(QString date) const;
    // The last `days` days ending today in India.
    QCoro::Task<JsonValue> analytics(int days) const;
    // `live` (the live board), `analytics` (over the last `days` days) and `board` (the
    // month's leaderboard), asked for together in that order; the first failure fails it.
    QCoro::Task<JsonValue> overview(int days) const;

private:
    Api *m_api;
};
