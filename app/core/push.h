#pragma once
#include "core/json_value.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class Api;

// The push-notification service. On the desktop it is inert: its start-up does nothing, so it
// never becomes ready, never holds a token and never calls its hooks.
class Push : public QObject {
    Q_OBJECT
public:
    explicit Push(QObject *parent = nullptr);

    bool ready() const { return m_ready; }
    std::optional<QString> token() const { return m_token; }

    // The platform's set-up; nothing to do on the desktop.
    QCoro::Task<> init();
    // Registers for messages and sends the token; never fails, and returns at once while not
    // ready (always, on the desktop).
    QCoro::Task<> registerWith(Api &api);
    QCoro::Task<std::optional<QString>> currentToken();

    // Set once by the entry; skipped while unset.
    std::function<void()> onMessage;
    std::function<void(const JsonValue &data)> onOpen;

    // Where the platform delivers a message that arrived, and an opened notification.
    void messageArrived();
    void notificationOpened(const JsonValue &data);

private:
    bool m_ready = false;
    std::optional<QString> m_token;
};
