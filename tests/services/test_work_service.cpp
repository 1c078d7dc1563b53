/*
 * Checks the work service against a local test server: saving the day's form, uploading and
 * removing photos, and asking for the history. The `extra` flag selects the route, /work/... for
 * the office day and /extra/... for an extra session, so most checks run once per value. Each test
 * builds its own ServiceEnv, registers a reply, drives the call with finish(), and then reads the
 * last request the server recorded.
 */
#include <QtTest>

#include "core/services/work.h"
#include "support/service_env.h"
#include "support/tasks.h"

namespace {

// Builds a reply body with `files` empty photo records. The count makes one reply distinguishable
// from another: session(2) answers an upload, session(0) a removal.
JsonValue session(int files)
{
    JsonValue out = JsonValue::object();
    out["id"] = 3;
    out["files"] = JsonValue::array();
    for (int i = 0; i < files; ++i)
        out["files"].push_back(JsonValue::object());
    return out;
}

} // namespace

class TestWorkService : public QObject {
    Q_OBJECT
private slots:
    void savesGoToTheSessionsForm();
    void photosGoToTheSessionsFiles();
    void photoIdsArePathSegments_data();
    void photoIdsArePathSegments();
    void historyAsksForTheSpan();
};

void TestWorkService::savesGoToTheSessionsForm()
{
    JsonValue form = JsonValue::object();
    form["summary"] = "two reels";
    form["counts"] = JsonValue::object();
    form["counts"]["reel"] = 2;
    for (const bool extra : {false, true}) {
        ServiceEnv env;
        const QByteArray path = extra ? "/extra/work" : "/work/today";
        // The save's reply is the autosave's to judge: even a list comes back as sent.
        env.server.on("PUT", path, TestReply::ok(JsonValue::array({1})));
        const Outcome<JsonValue> got = finish(env.services().work.save(extra, form));
        QVERIFY(got.ok());
        QCOMPARE(env.server.last().method, QByteArray("PUT"));
        QCOMPARE(env.server.last().path, path);
        // Both sides are compared as dumped text, so a change in the order of the keys would fail
        // here as well as a changed value.
        QCOMPARE(parsed(env.server.last().body).dump(), form.dump());
        QCOMPARE(got.value->dump(), std::string("[1]"));
    }

    // Signed in means that the API holds a token; the service was taken before the token was set
    // and still sees it, so it reads the shared context and no copy.
    ServiceEnv env;
    const WorkService service = env.services().work;
    QVERIFY(!service.signedIn());
    env.ctx->api->setToken(QStringLiteral("t1"));
    QVERIFY(service.signedIn());
}

void TestWorkService::photosGoToTheSessionsFiles()
{
    for (const bool extra : {false, true}) {
        ServiceEnv env;
        const QByteArray path = extra ? "/extra/files" : "/work/today/files";
        env.server.on("POST", path, TestReply::ok(session(2)));
        const QList<UploadFile> files = {{QStringLiteral("a.jpg"), QByteArray("jpeg-a")},
                                         {QStringLiteral("b.png"), QByteArray("png-b")}};
        const Outcome<JsonValue> got = finish(env.services().work.uploadPhotos(extra, files));
        QVERIFY(got.ok());
        QCOMPARE(env.server.last().path, path);
        // Both files travel in one multipart request, in the order of the list, so the second part
        // has to be b.png with its own bytes.
        const QList<HttpPart> parts = env.server.last().parts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[1].fileName, QByteArray("b.png"));
        QCOMPARE(parts[1].body, QByteArray("png-b"));
        QCOMPARE(got.value->dump(), session(2).dump());
    }
}

void TestWorkService::photoIdsArePathSegments_data()
{
    QTest::addColumn<bool>("extra");
    // Kept as JSON text so that one column can hold a number, a string and null: "7" is parsed to
    // a number, "\"..\"" to the text of two dots.
    QTest::addColumn<QString>("id");     // as JSON
    QTest::addColumn<QByteArray>("path"); // empty: refused, nothing sent

    QTest::newRow("office, number") << false << "7" << QByteArray("/work/files/7");
    QTest::newRow("extra, number") << true << "7" << QByteArray("/extra/files/7");
    QTest::newRow("text is encoded") << false << "\"a/b c\"" << QByteArray("/work/files/a%2Fb%20c");
    QTest::newRow("null") << false << "null" << QByteArray();
    QTest::newRow("fraction") << true << "1.5" << QByteArray();
    QTest::newRow("dot dot") << false << "\"..\"" << QByteArray();
    QTest::newRow("blank") << false << "\" \"" << QByteArray();
}

void TestWorkService::photoIdsArePathSegments()
{
    QFETCH(bool, extra);
    QFETCH(QString, id);
    QFETCH(QByteArray, path);
    ServiceEnv env;
    // The fallback answers whatever path is asked for, so a wrong path shows up in the comparison
    // with `sent` and not as a failed call.
    env.server.setFallback(TestReply::ok(session(0)));
    const Outcome<JsonValue> got = finish(env.services().work.removePhoto(extra, parsed(id.toUtf8())));
    if (path.isEmpty()) {
        QV_VERIFY_REFUSED(env, got);
        return;
    }
    QVERIFY(got.ok());
    QCOMPARE(env.sent(), QStringList{QStringLiteral("DELETE ") + QString::fromLatin1(path)});
    QCOMPARE(got.value->dump(), session(0).dump());
}

void TestWorkService::historyAsksForTheSpan()
{
    ServiceEnv env;
    env.server.on("GET", "/work/history", TestReply::ok(JsonValue::array()));
    const Outcome<JsonValue> got =
        finish(env.services().work.history(QStringLiteral("week"), QDate(2026, 11, 30), QDate(2026, 12, 6)));
    QVERIFY(got.ok());
    // The dates go out as yyyy-MM-dd, in the order group, from, to.
    QCOMPARE(env.server.last().rawQuery, QByteArray("group=week&from=2026-11-30&to=2026-12-06"));
    // Unlike save(), which hands a list back untouched, history() turns a reply that is no object
    // into an empty one.
    QCOMPARE(got.value->dump(), std::string("{}"));

    // Registering the same method and path again replaces the reply, so the second call meets the
    // failure.
    env.server.on("GET", "/work/history", TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Down")));
    const Outcome<JsonValue> failed =
        finish(env.services().work.history(QStringLiteral("day"), QDate(2026, 12, 1), QDate(2026, 12, 1)));
    QVERIFY(failed.apiError);
    QCOMPARE(failed.apiError->code, QStringLiteral("server_error"));
}

QTEST_GUILESS_MAIN(TestWorkService)
#include "test_work_service.moc"
