#pragma once
// A signed-out app context as the entry builds it: a real Api against the test server, a
// FakeSecureStore and preferences in a temporary folder; signIn() for a signed-in one.
#include "core/api.h"
#include "core/app_context.h"
#include "context_setup.h"
#include "core/preferences.h"
#include "core/session.h"
#include "support/fake_secure_store.h"
#include "support/tasks.h"
#include "support/test_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

inline QString qs(const JsonValue &v) { return QString::fromStdString(v.dump()); }
inline JsonValue parsed(const QByteArray &text) { return JsonValue::parse(text.constBegin(), text.constEnd(), nullptr, false); }

struct SessionEnv {
    QTemporaryDir dir;
    TestServer server;
    FakeSecureStore *store = nullptr;
    std::unique_ptr<AppContext> owned;
    AppContext *ctx = nullptr;

    SessionEnv()
    {
        auto secure = std::make_unique<FakeSecureStore>();
        store = secure.get();
        owned = std::make_unique<AppContext>(
            std::make_unique<Preferences>(dir.filePath(QStringLiteral("preferences.json"))), std::move(secure));
        ctx = owned.get();
        ctx->api->saveBase(server.base());
    }

    Session &session() { return *ctx->session; }
    Inbox &inbox() { return *ctx->inbox; }
    Preferences &prefs() { return *ctx->prefs; }

    std::optional<QString> storedToken() const { return store->value(QString::fromLatin1(Session::kTokenKey)); }
    std::optional<QString> cachedUser() const { return ctx->prefs->getString(QString::fromLatin1(Session::kCachedUserKey)); }

    qsizetype count(const QByteArray &method, const QByteArray &path) const
    {
        qsizetype n = 0;
        for (const HttpRequest &r : server.requests())
            n += (r.method == method && r.path == path) ? 1 : 0;
        return n;
    }

    // Signs in with `user` (null: a reply without a record). GET /me answers `me`, or
    // `user` again when not given (null: a reply without a record).
    void signIn(const JsonValue &user, const std::optional<JsonValue> &me = std::nullopt,
                const QString &token = QStringLiteral("t1"))
    {
        JsonValue reply = {{"token", token.toStdString()}};
        if (!user.is_null())
            reply["user"] = user;
        const JsonValue meUser = me.value_or(user);
        server.on("POST", "/auth/login", TestReply::ok(reply));
        server.on("GET", "/me", TestReply::ok(meUser.is_null() ? JsonValue::object() : JsonValue{{"user", meUser}}));
        QSignalSpy changed(ctx->session.get(), &Session::changed);
        const Ended end = finish(session().login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("windows")));
        QVERIFY(end.finished && !end.apiError && !end.otherError);
        QCOMPARE(session().state(), SessionState::signedIn);
        // The refresh that login starts has answered too.
        QTRY_COMPARE(changed.count(), 2);
    }
};
