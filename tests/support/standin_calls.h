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
    // Signs `who` in at the stand-in's API address; every later call carries the token.
    explicit StandinCalls(QString apiUrl, const QByteArray &who = QByteArrayLiteral("BW001"))
        : m_apiUrl(std::move(apiUrl))
    {
        const JsonValue login = call(QStringLiteral("/auth/login"),
                                     R"({"email":")" + who + R"(","password":"demo1234","device":"windows"})");
        m_token = QByteArray::fromStdString(login.value("token", std::string()));
    }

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
