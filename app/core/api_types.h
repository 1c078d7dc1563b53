#pragma once
#include "core/json_value.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

// The web service's failures and the shapes its calls take and give, apart from the client
// itself: the kit and the screens read these without seeing `Api`.

// Every failure the app expects from the web service, a failed TLS handshake included (code
// `network`). `message` is always fit to show. An address that cannot be parsed reaches the
// caller as a std::runtime_error instead.
class ApiException : public std::exception {
public:
    ApiException(QString code, QString message, int status = 0);
    const char *what() const noexcept override { return m_what.constData(); }
    // The error's text form, as shown or logged: the message itself.
    QString text() const { return message; }

    QString code;
    QString message;
    int status = 0;

private:
    QByteArray m_what;
};

// One file of a multipart upload.
struct UploadFile {
    QString name;
    QByteArray bytes;
};

// One page of a list reply: its rows and what the reply says of the rest.
struct ReplyPage {
    std::vector<JsonValue> rows;
    int page = 1;
    int perPage = 0;
    std::optional<qint64> total;
    bool hasMore = false;
};

// A query in the caller's order; null values and values whose text is empty are dropped.
using QueryItems = std::vector<std::pair<QString, JsonValue>>;
