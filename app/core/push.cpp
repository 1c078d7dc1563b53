#include "core/push.h"

#include <QCoreApplication>


Push::Push(QObject *parent) : QObject(parent) {}

QCoro::Task<> Push::init() { co_return; }

QCoro::Task<> Push::registerWith(Api &)
{
    // No push platform on the desktop: the service never becomes ready.
    if (!m_ready)
        co_return;
}

QCoro::Task<std::optional<QString>> Push::currentToken() { co_return m_token; }

void Push::messageArrived()
{
    if (onMessage)
        onMessage();
}

void Push::notificationOpened(const JsonValue &data)
{
    if (onOpen)
        onOpen(data);
}
