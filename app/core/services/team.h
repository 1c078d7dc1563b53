#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QCoro/QCoroTask>

class Api;
class OrgLists;

// The administrators' team: the employee list, one employee's page and the account writes.
// A value over the app's `Api`, which must outlive it; each call reads the service only
// before its first suspension. An id that `canAddress` refuses throws "bad_request" before
// anything is sent.
class TeamService {
public:
    explicit TeamService(Api &api) : m_api(&api) {}

    // Everyone, with the department names under "departments"; always a record.
    QCoro::Task<JsonValue> list() const;
    // Everyone and the departments and designations, asked for together (the audiences of
    // targets and announcements): {"org": …, "employees": …}, both records. The first
    // failure is the one thrown.
    QCoro::Task<JsonValue> listWithOrg(OrgLists &org) const;
    // The employee's page over `range` (the period's from/to query): their record, with at
    // most `recentLimit` attendance days of the period under "recent". Both are asked for
    // together; either failing fails it. Always a record, as is "recent".
    QCoro::Task<JsonValue> detail(qint64 userId, QueryItems range, int recentLimit) const;

    // The replies of these as they came.
    QCoro::Task<JsonValue> create(JsonValue profile) const;
    QCoro::Task<JsonValue> update(JsonValue id, JsonValue profile) const;
    // Its reply carries the new "temporary_password".
    QCoro::Task<JsonValue> resetPassword(JsonValue id) const;
    QCoro::Task<JsonValue> setActive(JsonValue id, bool active) const;
    QCoro::Task<JsonValue> deleteAccount(JsonValue id) const;

    static bool canAddress(const JsonValue &id);

private:
    QCoro::Task<JsonValue> postTo(JsonValue id, QString action, JsonValue body) const;

    Api *m_api;
};
