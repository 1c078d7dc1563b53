#pragma once
// What the service suites share: a service call as a table row, and a request as one line to
// compare.
#include "core/json_value.h"
#include "support/test_server.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace ServiceSuite {

// A call whose value the row does not read.
template <typename T>
QCoro::Task<> dropValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// "METHOD /path?key=value&..." with the path as sent (still percent-encoded) and the query
// decoded, then the body when there is one.
inline QString line(const HttpRequest &request)
{
    QString out = QString::fromLatin1(request.method + ' ' + request.path);
    QStringList query;
    for (const auto &item : request.queryItems())
        query << item.first + QLatin1Char('=') + item.second;
    if (!query.isEmpty())
        out += QLatin1Char('?') + query.join(QLatin1Char('&'));
    if (!request.body.isEmpty())
        out += QLatin1Char(' ') + QString::fromUtf8(request.body);
    return out;
}

} // namespace ServiceSuite
