#pragma once
// A service suite's world: an `Api` signed in against a scripted test server, with its own
// preferences file. Core only, no widgets.
//
//   ServiceEnv env;
//   env.server.on("GET", "/today", TestReply::ok(day));
//   const auto got = finish(AttendanceService(env.api).today());
//   QCOMPARE(env.server.last().path, "/today");
#include "core/api.h"
#include "core/preferences.h"
#include "support/tasks.h"
#include "support/test_server.h"

#include <QTemporaryDir>

struct ServiceEnv {
    ServiceEnv()
    {
        api.saveBase(server.base());
        api.setToken(QStringLiteral("t1"));
    }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    Api api{&prefs};
    TestServer server;
};

// JSON text (a request body as sent, a table's cell) as a value; null when it is not JSON.
inline JsonValue parsedJson(const QByteArray &text)
{
    return JsonValue::parse(text.constBegin(), text.constEnd(), nullptr, false);
}

// A call that names a record by its id: "" when it went out once as `method` to `path`, or,
// when no path is expected, failed as "bad_request" without sending anything; otherwise
// what happened instead.
template <typename T>
QString addressedAs(const ServiceEnv &env, const Outcome<T> &got, const QByteArray &method, const QByteArray &path)
{
    const QList<HttpRequest> &sent = env.server.requests();
    if (path.isEmpty()) {
        if (!got.apiError || got.apiError->code != QLatin1String("bad_request"))
            return QStringLiteral("not refused as bad_request: ") + (got.finished ? got.error : QStringLiteral("still running"));
        return sent.isEmpty() ? QString() : QStringLiteral("sent to ") + QString::fromUtf8(sent.last().path);
    }
    if (!got.ok())
        return QStringLiteral("failed: ") + got.error;
    if (sent.size() != 1 || sent.last().method != method || sent.last().path != path)
        return QStringLiteral("sent %1 requests, the last %2 %3")
            .arg(sent.size())
            .arg(QString::fromUtf8(env.server.last().method), QString::fromUtf8(env.server.last().path));
    return QString();
}
