#include "core/services/account.h"
#include "core/api.h"

QCoro::Task<JsonValue> AccountService::deletionStatus() const { return m_api->getMap(QStringLiteral("/me/deletion")); }

QCoro::Task<> AccountService::requestDeletion(QString password, QString reason) const
{
    JsonValue body = JsonValue::object();
    body["password"] = password.toStdString();
    body["reason"] = reason.toStdString();
    auto request = m_api->post(QStringLiteral("/me/deletion"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> AccountService::withdrawDeletion() const
{
    auto request = m_api->del(QStringLiteral("/me/deletion"));
    co_await std::move(request);
}

QString AccountService::serverAddress() const { return m_api->base(); }

void AccountService::setServerAddress(const QString &address) const { m_api->saveBase(address); }
