#pragma once
// Method and path pattern to handler. Patterns are segment lists where ":name" captures
// one decoded segment, such as "/leaves/:id".
#include "standin_json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

struct HttpRequest;

// Thrown by a handler to answer with an error envelope.
struct ApiError {
    int status;
    QString code;
    QString message;
};

struct ApiCall {
    const HttpRequest &request;
    QHash<QString, QString> params; // captured path segments
    JsonValue body;                 // the JSON object sent; empty object when none
    int userId = 0;                 // the signed-in user on protected routes
    QString tokenHash;              // hash of the bearer token on protected routes
    // A reply's data already written as JSON text, for a reply too large to build as a
    // document; when set, what the handler returns is not sent.
    std::string dataText;

    // The first query value of that name; none when the query does not have it.
    std::optional<QString> queryValue(const char *key) const;
    // The same, empty when absent.
    QString query(const char *key) const { return queryValue(key).value_or(QString()); }
};

using ApiHandler = std::function<JsonValue(ApiCall &)>;

enum class Access { Public, SignedIn };

class Router {
public:
    struct Route {
        QByteArray method;
        QStringList segments;
        Access access;
        ApiHandler handler;
    };

    struct Match {
        const Route *route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path, perhaps for another method
    };

    void add(const QByteArray &method, const QString &pattern, Access access, ApiHandler handler);
    // `segments` are already percent-decoded.
    Match match(const QByteArray &method, const QStringList &segments) const;

    // Splits a raw path into decoded segments; an empty list for "/" or "".
    static QStringList split(const QByteArray &rawPath);

private:
    QList<Route> m_routes;
};
