#pragma once
// For suites that run a stand-in in process and read its answers directly: its web API called
// the way a client would, as the demo administrator.
#include "core/json_value.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QString>
#include <QUrl>
#include <utility>

class StandinCalls {
public:
    // Signs `who` (an e-mail address or employee code) in at the stand-in's API address from
    // `device`; every later call carries the token.
    explicit StandinCalls(QString apiUrl, const QString &who = QStringLiteral("BW001"),
                          const QString &password = QStringLiteral("demo1234"),
                          const QString &device = QStringLiteral("windows"))
        : m_apiUrl(std::move(apiUrl))
    {
        const JsonValue body = {{"email", who.toStdString()}, {"password", password.toStdString()},
                                {"device", device.toStdString()}};
        const JsonValue login = call(QStringLiteral("/auth/login"), QByteArray::fromStdString(body.dump()));
        m_token = QByteArray::fromStdString(login.value("token", std::string()));
    }

    bool signedIn() const { return !m_token.isEmpty(); }

    // The reply's `data`, or null: a GET, or a POST when there is a body.
    JsonValue call(const QString &path, const QByteArray &body = QByteArray())
    {
        QNetworkRequest request(QUrl(m_apiUrl + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
        QNetworkReply *reply = body.isNull() ? m_net.get(request) : m_net.post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        const QByteArray text = reply->readAll();
        reply->deleteLater();
        const JsonValue answer = JsonValue::parse(text.constBegin(), text.constEnd(), nullptr, false);
        return answer.is_object() ? answer.value("data", JsonValue()) : JsonValue();
    }

private:
    QNetworkAccessManager m_net;
    QString m_apiUrl;
    QByteArray m_token;
};
