#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

class Api;

// The day's work report and its photos, and the history of reported days. Every call names
// the session it is for: `extra` is the open extra session, otherwise the office day. A
// value over the app's `Api`; each call sends its request when called.
class WorkService {
public:
    explicit WorkService(Api &api) : m_api(&api) {}

    // The whole form in one PUT; the reply's data as given (the saved session's record, or
    // whatever the service sent: the autosave decides what counts).
    QCoro::Task<JsonValue> save(bool extra, JsonValue form) const;
    // A token is held: a save sent now goes out in someone's name.
    bool signedIn() const;

    // The photos in one multipart upload; the reply's data (the session) as given.
    QCoro::Task<JsonValue> uploadPhotos(bool extra, QList<UploadFile> files) const;
    // Removes photo `id`; the reply's data (the session) as given. An id `Api::idPath`
    // refuses throws "bad_request" and sends nothing.
    QCoro::Task<JsonValue> removePhoto(bool extra, JsonValue id) const;

    // The reported days from `from` to `to`, grouped by `group` ("day", "week", "month"); a
    // reply that is not a record reads as an empty one.
    QCoro::Task<JsonValue> history(QString group, QDate from, QDate to) const;

private:
    Api *m_api;
};
