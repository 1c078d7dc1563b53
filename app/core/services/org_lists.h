#pragma once
#include "core/json_value.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>
#include <string_view>

class Api;

// The company's departments and designations, read once and shared by every screen that
// offers them (the team form, the register's chips, the ranking's filter, the audiences of
// targets and announcements) and written by the departments page. What is held is the
// service's reply as a record: {"departments": [...], "designations": [...]}, each entry with
// its "id", "name" and "people".
class OrgLists : public QObject {
    Q_OBJECT
public:
    // Also the path segment of the writes.
    enum class Kind { department, designation };

    explicit OrgLists(Api &api, QObject *parent = nullptr);

    // The lists held, read first when none are (or they were read under another sign-in).
    // A failure throws and keeps nothing. A reply that is not a record reads as an empty one.
    QCoro::Task<JsonValue> lists();
    // Always reads anew: the departments page shows what the service holds now.
    QCoro::Task<JsonValue> refresh();
    // The held lists, if any are, without asking.
    std::optional<JsonValue> held() const;

    // The writes give the service's reply as it came (null data stays null). A success
    // drops what is held, so the next reader asks again. An id that `canAddress` refuses
    // throws "bad_request" before anything is sent.
    QCoro::Task<JsonValue> add(Kind kind, QString name);
    QCoro::Task<JsonValue> rename(Kind kind, JsonValue id, QString name);
    QCoro::Task<JsonValue> remove(Kind kind, JsonValue id);

    static bool canAddress(const JsonValue &id);
    // The non-empty names of the list under `key` ("departments" or "designations"), in order.
    static QStringList names(const JsonValue &lists, std::string_view key);

signals:
    // The held lists changed: a read brought lists other than those handed out last, or a
    // write dropped them. A listener may call lists() again; that cannot signal forever.
    void changed();

private:
    QCoro::Task<JsonValue> read();
    // Awaits a write's request; its success drops the held lists.
    QCoro::Task<JsonValue> written(QCoro::Task<JsonValue> request);
    void forget();

    Api *m_api;
    JsonValue m_lists;
    bool m_valid = false;
    // The token the held lists were read with: another sign-in reads its own.
    std::optional<QString> m_readWith;
};
