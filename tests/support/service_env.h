#pragma once
// For the service suites: a signed-out app context against the test server (its services
// over its Api, no widgets) and the requests read back the way the suites compare them.
#include "core/services/services.h"
#include "support/session_fixture.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

Q_DECLARE_METATYPE(JsonValue)
Q_DECLARE_METATYPE(TestReply)

struct ServiceEnv : SessionEnv {
    Services &services() { return *ctx->services; }

    // Each request as "METHOD path" with "?query" as sent, in the order received.
    QStringList sent() const
    {
        QStringList lines;
        for (const HttpRequest &r : server.requests())
            lines << QString::fromLatin1(r.method + ' ' + r.path + (r.hasQuery ? '?' + r.rawQuery : QByteArray()));
        return lines;
    }
    // The body of the `index`th request as JSON (null when there was none or it is no JSON).
    JsonValue body(qsizetype index = 0) const
    {
        const QByteArray &bytes = server.requests().at(index).body;
        return bytes.isEmpty() ? JsonValue() : parsed(bytes);
    }
};

// A refused id's call: nothing is sent and it throws "bad_request".
#define QV_VERIFY_REFUSED(env, outcome)                                                                                \
    do {                                                                                                               \
        QVERIFY((outcome).finished);                                                                                   \
        QVERIFY((outcome).apiError);                                                                                   \
        QCOMPARE((outcome).apiError->code, QStringLiteral("bad_request"));                                             \
        QVERIFY((env).server.requests().isEmpty());                                                                    \
    } while (false)
