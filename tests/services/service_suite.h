#pragma once
// What the service suites share: a context over the test server on a held clock, a service
// call as a table row, and requests as lines to compare.
#include "core/clock.h"
#include "core/json_value.h"
#include "support/session_fixture.h"
#include "support/test_server.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace ServiceSuite {

// 17 Dec 2026, 01:00 in India: still the 16th in UTC.
inline const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(19, 30), Qt::UTC);

// A signed-out context over the test server while the app's clock stands at `now`.
struct ClockedEnv {
    explicit ClockedEnv(const QDateTime &now = kNow) : clock(now) {}

    ManualClock clock;
    struct Installed {
        explicit Installed(const Clock &c) { Clock::setInstance(&c); }
        ~Installed() { Clock::setInstance(nullptr); }
    } installed{clock};
    SessionEnv env;
};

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

// Every request the server received, in order, each as line() writes it.
inline QStringList lines(const TestServer &server)
{
    QStringList out;
    for (const HttpRequest &r : server.requests())
        out << line(r);
    return out;
}

} // namespace ServiceSuite
