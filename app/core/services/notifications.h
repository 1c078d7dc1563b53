#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QCoro/QCoroTask>

class Api;

// The signed-in user's notifications. A value over the app's `Api`.
class NotificationsService {
public:
    struct Page {
        // Records only; another page exists exactly when this one came full.
        ReplyPage page;
        // The unread count the reply carried (0 without one).
        qint64 unread = 0;
    };

    explicit NotificationsService(Api &api) : m_api(&api) {}

    // Page `page` of `perPage` after `offset` rows, older than the notification `before` (the
    // last row shown; null for the first page).
    QCoro::Task<Page> list(int page, int perPage, qsizetype offset, JsonValue before) const;
    // Marks notification `id` read; gives the unread count after it. An id `Api::idPath`
    // refuses throws "bad_request" and sends nothing.
    QCoro::Task<qint64> markRead(JsonValue id) const;
    QCoro::Task<> markAllRead() const;

private:
    Api *m_api;
};
