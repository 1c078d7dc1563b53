/*
 * Carries the company's rules and network decisions to and from the service. The settings and
 * network calls rely on the client's map variants for a record, while `employeeRules` joins two
 * plain reads and checks each reply itself.
 */
#include "core/services/company.h"
#include "core/api.h"

QCoro::Task<JsonValue> CompanyService::settings() const
{
    auto request = m_api->getMap(QStringLiteral("/admin/settings"));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> CompanyService::saveSettings(JsonValue rules) const
{
    auto request = m_api->putMap(QStringLiteral("/admin/settings"), std::move(rules));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> CompanyService::decideNetwork(QString mac, QString status, std::optional<QString> label) const
{
    JsonValue body = JsonValue::object();
    body["mac"] = mac.toStdString();
    body["status"] = status.toStdString();
    // The key is always written, so no label (null) stays distinct from an empty one ("").
    body["label"] = label ? JsonValue(label->toStdString()) : JsonValue();
    auto request = m_api->putMap(QStringLiteral("/admin/office-networks"), std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<JsonValue> CompanyService::employeeRules() const
{
    // Both requests are made before the first await, so neither waits for the other. If both fail,
    // the error from "/today" is the one thrown, as it is awaited first.
    auto todayRequest = m_api->get(QStringLiteral("/today"));
    auto performanceRequest = m_api->get(QStringLiteral("/performance/me"));
    JsonValue today = co_await std::move(todayRequest);
    JsonValue performance = co_await std::move(performanceRequest);
    JsonValue both = JsonValue::array();
    // Readers tell the two apart by position, so a reply that is not a record still fills its
    // place.
    both.push_back(today.is_object() ? std::move(today) : JsonValue::object());
    both.push_back(performance.is_object() ? std::move(performance) : JsonValue::object());
    co_return both;
}
