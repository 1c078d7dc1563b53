#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class Api;

// The company's rules and its office networks, as the administrators keep them, and the
// rules as they reach an employee. A value over the app's `Api`, which must outlive it; each
// call reads the service only before its first suspension.
class CompanyService {
public:
    explicit CompanyService(Api &api) : m_api(&api) {}

    // The rules page's record (the rules under "settings", the networks seen); always a record.
    QCoro::Task<JsonValue> settings() const;
    // Saves the rules; the reply (always a record) may carry the stored ones under "settings".
    QCoro::Task<JsonValue> saveSettings(JsonValue rules) const;
    // Decides what a network is ("office" or another status); `label` none is sent as null.
    // The reply (always a record) lists the networks under "items".
    QCoro::Task<JsonValue> decideNetwork(QString mac, QString status, std::optional<QString> label) const;

    // How the rules apply to the signed-in employee: [the day record, the own performance],
    // both records. The two are asked for together; either failing fails it.
    QCoro::Task<JsonValue> employeeRules() const;

private:
    Api *m_api;
};
