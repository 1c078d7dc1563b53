#pragma once
#include "core/json_value.h"

#include <QString>
#include <QCoro/QCoroTask>

class Api;

// The signed-in user's own account: the deletion request, and the server address the app
// talks to (the sign-in page edits it, the legal pages live under it). A value over the
// app's `Api`.
class AccountService {
public:
    explicit AccountService(Api &api) : m_api(&api) {}

    // The deletion request's state as a record.
    QCoro::Task<JsonValue> deletionStatus() const;
    // Neither reply carries anything the page reads: it reloads the state after.
    QCoro::Task<> requestDeletion(QString password, QString reason) const;
    QCoro::Task<> withdrawDeletion() const;

    QString serverAddress() const;
    // Throws ApiException("bad_address") and keeps the address in use when the new one
    // breaks the address rule.
    void setServerAddress(const QString &address) const;

private:
    Api *m_api;
};
