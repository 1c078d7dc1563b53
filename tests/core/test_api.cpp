#include <QtTest>

#include "core/api.h"
#include "core/connection_use.h"
#include "core/json.h"
#include "core/tasks.h"
#include "core/preferences.h"
#include "support/wine.h"
#include "support/tasks.h"
#include "support/test_server.h"
#include "support/wire_server.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(QueryItems)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(WireServer::Framing)

namespace {

// Sends `path` as background work does: after its turn.
QCoro::Task<> sendInTurn(Api &api, QString path)
{
    co_await backgroundTurn(api);
    try {
        co_await api.get(path);
    } catch (...) {
    }
}

QCoro::Task<> sendNow(Api &api, QString path)
{
    try {
        co_await api.get(path);
    } catch (...) {
    }
}

// The start-up's order: the screen built from `first`'s reply sends its own load a moment
// later.
QCoro::Task<> sendThenLoad(Api &api, QString first, QString load)
{
    co_await sendNow(api, first);
    QTimer::singleShot(20, &api, [&api, load] { startDetached(sendNow(api, load)); });
}

const QString kTimeoutMessage = QStringLiteral("The server took too long to answer. Please try again.");
const QString kNetworkMessage = QStringLiteral("Can't reach the server. Check your internet connection.");
const QString kBadMessage = QStringLiteral("The server sent an unexpected response.");
const QString kDefaultMessage = QStringLiteral("Something went wrong. Please try again.");

JsonValue parse(const QByteArray &text) { return JsonValue::parse(text.constBegin(), text.constEnd()); }

QByteArray dumped(const JsonValue &v) { return QByteArray::fromStdString(v.dump()); }
QByteArray dumped(const std::optional<JsonValue> &v) { return v ? dumped(*v) : QByteArray("(no value)"); }

// The app's own headers of a recorded request, in the order they were sent.
HttpHeaders ownHeaders(const HttpRequest &request)
{
    static const QList<QByteArray> names = {"content-type", "accept", "x-app-version", "x-app-platform",
                                            "x-app-network", "authorization"};
    HttpHeaders out;
    for (const auto &h : request.headers) {
        if (names.contains(h.first.toLower()))
            out.append({h.first.toLower(), h.second});
    }
    return out;
}

QPair<QByteArray, QByteArray> header(const QByteArray &name, const QByteArray &value) { return {name, value}; }

struct RawResponse {
    QByteArray statusLine;
    QByteArray body;
};

// Reads `count` Content-Length framed replies from a raw connection.
QList<RawResponse> readResponses(QTcpSocket &socket, int count, QByteArray &buffer)
{
    QList<RawResponse> out;
    (void)QTest::qWaitFor([&] {
        buffer += socket.readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                break;
            out.append({head.split('\r').first(), buffer.mid(end + 4, length)});
            buffer.remove(0, end + 4 + length);
        }
        return out.size() >= count;
    }, 5000);
    return out;
}

} // namespace

class ApiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void envelope_data();
    void envelope();
    void mapsFromData_data();
    void mapsFromData();
    void unauthorized_data();
    void unauthorized();
    void lateUnauthorized_data();
    void lateUnauthorized();
    void timeouts_data();
    void timeouts();
    void timedOutRequestIsCutOnTheWire();
    void replyLimits_data();
    void replyLimits();
    void transportFailures_data();
    void transportFailures();
    void tls_data();
    void tls();
    void otherErrorsPassUnchanged_data();
    void otherErrorsPassUnchanged();
    void query_data();
    void query();
    void bodyAndHeaders_data();
    void bodyAndHeaders();
    void oneClientReusesConnection();
    void backgroundTakesItsTurn();
    void backgroundTurnHasALimit();
    void uploadThreeFiles();
    void saveBase_data();
    void saveBase();
    void loadBase_data();
    void loadBase();
    void redirects_data();
    void redirects();
    void clientGoneWhileWaiting();
    void awaitAllKeepsOrderAndFirstFailure();
    void idSegments_data();
    void idSegments();
    void idSegmentsSurviveTheTrip();

    void httpKeepAlive();
    void httpExpectContinue();
    void httpMalformed_data();
    void httpMalformed();
    void httpParts_data();
    void httpParts();
    void httpParserInPieces();

private:
    void useServer() { m_api->saveBase(m_server->base()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<TestServer> m_server;
};

void ApiTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<Preferences>(m_dir->filePath(QStringLiteral("preferences.json")));
    m_api = std::make_unique<Api>(m_prefs.get());
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->isListening());
    useServer();
}

void ApiTest::cleanup()
{
    m_api.reset();
    m_server.reset();
    m_prefs.reset();
    m_dir.reset();
}

void ApiTest::envelope_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data"); // as JSON text, on success
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("success keeps key order and reals") << 200 << QByteArray(R"({"ok":true,"data":{"b":1,"a":2.0}})") << true
                                                       << QByteArray(R"({"b":1,"a":2.0})") << none << none;
    QTest::newRow("success with HTTP 500") << 500 << QByteArray(R"({"ok":true,"data":[1]})") << true << QByteArray("[1]")
                                           << none << none;
    QTest::newRow("success without data") << 200 << QByteArray(R"({"ok":true})") << true << QByteArray("null") << none
                                          << none;
    QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","data":1})") << false << QByteArray() << "unknown"
                                << kDefaultMessage;
    QTest::newRow("ok as 1") << 200 << QByteArray(R"({"ok":1,"data":1})") << false << QByteArray() << "unknown"
                             << kDefaultMessage;
    QTest::newRow("server code and message") << 422
                                             << QByteArray(R"({"ok":false,"error":{"code":"reason_required","message":"Give a reason"}})")
                                             << false << QByteArray() << "reason_required" << "Give a reason";
    QTest::newRow("numeric code") << 400 << QByteArray(R"({"ok":false,"error":{"code":42}})") << false << QByteArray()
                                  << "42" << kDefaultMessage;
    QTest::newRow("missing code") << 409 << QByteArray(R"({"ok":false,"error":{"message":"Taken"}})") << false
                                  << QByteArray() << "unknown" << "Taken";
    QTest::newRow("error as text") << 500 << QByteArray(R"({"ok":false,"error":"boom"})") << false << QByteArray()
                                   << "unknown" << kDefaultMessage;
    QTest::newRow("empty message kept") << 400 << QByteArray(R"({"ok":false,"error":{"code":"x","message":""}})")
                                        << false << QByteArray() << "x" << "";
    QTest::newRow("HTML 502") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << false << QByteArray()
                              << "bad_response" << kBadMessage;
    QTest::newRow("empty body") << 200 << QByteArray() << false << QByteArray() << "bad_response" << kBadMessage;
    QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"ok\":true,\"data\":\"\xff\xfe\"}") << false << QByteArray()
                                   << "bad_response" << kBadMessage;
    QTest::newRow("top-level array") << 200 << QByteArray(R"([{"ok":true,"data":1}])") << false << QByteArray()
                                     << "bad_response" << kBadMessage;
    QTest::newRow("cut-off JSON") << 200 << QByteArray(R"({"ok":true,"data":)") << false << QByteArray() << "bad_response"
                                  << kBadMessage;
    // Nesting deep enough to exhaust the stack where the data is copied is refused whole;
    // brackets inside texts are no nesting, and a deep but sane reply still reads.
    const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    QTest::newRow("nested 20000 levels") << 200 << R"({"ok":true,"data":)" + nested(20000) + "}" << false << QByteArray()
                                         << "bad_response" << kBadMessage;
    QTest::newRow("nested 255 levels, brackets in a text")
        << 200 << R"({"ok":true,"data":{"t":"[[[[{{{{\"[[[[","v":)" + nested(254) + "}}" << true
        << R"({"t":"[[[[{{{{\"[[[[","v":)" + nested(254) + "}" << none << none;
    // Large bodies are parsed on a worker thread: they read exactly as small ones do.
    const QByteArray pad = QByteArray(R"("pad":")") + QByteArray(100 << 10, 'p') + "\",";
    const auto large = [&pad](const QByteArray &body) { return "{" + pad + body.mid(1); };
    QTest::newRow("large success") << 200 << large(R"({"ok":true,"data":{"b":1,"a":2.0}})") << true
                                   << QByteArray(R"({"b":1,"a":2.0})") << none << none;
    QTest::newRow("large server code and message")
        << 422 << large(R"({"ok":false,"error":{"code":"reason_required","message":"Give a reason"}})") << false
        << QByteArray() << "reason_required" << "Give a reason";
    QTest::newRow("large invalid UTF-8") << 200 << large("{\"ok\":true,\"data\":\"\xff\xfe\"}") << false << QByteArray()
                                         << "bad_response" << kBadMessage;
    QTest::newRow("large cut-off JSON") << 200 << large(R"({"ok":true,"data":)") << false << QByteArray() << "bad_response"
                                        << kBadMessage;
    QTest::newRow("nested 60000 levels") << 200 << R"({"ok":true,"data":)" + nested(60000) + "}" << false << QByteArray()
                                         << "bad_response" << kBadMessage;
}

void ApiTest::envelope()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QByteArray, data);
    QFETCH(QString, code);
    QFETCH(QString, message);

    m_server->on("GET", "/thing", TestReply::raw(status, body, "application/json"));
    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/thing")));
    QVERIFY(r.finished);
    QVERIFY(!r.otherError);
    if (ok) {
        QVERIFY(!r.apiError);
        QCOMPARE(dumped(r.value), data);
        return;
    }
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, code);
    QCOMPARE(r.apiError->message, message);
    QCOMPARE(r.apiError->status, status);
}

void ApiTest::mapsFromData_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("map");
    QTest::newRow("getMap of null") << QByteArray("GET") << QByteArray("null") << QByteArray("{}");
    QTest::newRow("postMap of an array") << QByteArray("POST") << QByteArray("[1,2]") << QByteArray("{}");
    QTest::newRow("putMap of a text") << QByteArray("PUT") << QByteArray(R"("x")") << QByteArray("{}");
    QTest::newRow("getMap of an object") << QByteArray("GET") << QByteArray(R"({"z":{"y":1}})") << QByteArray(R"({"z":{"y":1}})");
}

void ApiTest::mapsFromData()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, map);
    m_server->on(method, "/m", TestReply::ok(parse(data)));
    const QString path = QStringLiteral("/m");
    const Outcome<JsonValue> r = method == "GET" ? finish(m_api->getMap(path))
        : method == "POST"           ? finish(m_api->postMap(path))
                                     : finish(m_api->putMap(path, JsonValue::object()));
    QVERIFY(r.finished);
    QVERIFY(!r.apiError);
    QCOMPARE(dumped(r.value), map);
}

void ApiTest::unauthorized_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("hookRuns");
    QTest::addColumn<QString>("code");
    const QByteArray json = R"({"ok":false,"error":{"code":"unauthorized","message":"Sign in again"}})";
    QTest::newRow("signed in, JSON body") << true << json << 1 << "unauthorized";
    QTest::newRow("signed out (wrong password)") << false << json << 0 << "unauthorized";
    QTest::newRow("signed in, HTML body") << true << QByteArray("<html>401</html>") << 0 << "bad_response";
    // Parsed on a worker thread, and still signed out before the request fails.
    QTest::newRow("signed in, large JSON body")
        << true << QByteArray(R"({"pad":")") + QByteArray(100 << 10, 'p') + "\"," + json.mid(1) << 1 << "unauthorized";
}

void ApiTest::unauthorized()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, body);
    QFETCH(int, hookRuns);
    QFETCH(QString, code);

    if (signedIn)
        m_api->setToken(QStringLiteral("t1"));
    std::shared_ptr<Outcome<JsonValue>> out;
    int runs = 0;
    bool failedBeforeHook = false;
    m_api->onUnauthorized = [&] {
        ++runs;
        failedBeforeHook = out && out->finished;
    };
    TestReply reply = TestReply::raw(401, body, "application/json");
    reply.headers.append(header("WWW-Authenticate", "Bearer")); // as real services send it
    m_server->on("GET", "/me", reply);
    out = launch(m_api->get(QStringLiteral("/me")));
    QTRY_VERIFY(out->finished);
    QCOMPARE(runs, hookRuns);
    QVERIFY(!failedBeforeHook);
    QVERIFY(out->apiError);
    QCOMPARE(out->apiError->code, code);
    QCOMPARE(out->apiError->status, 401);
}

void ApiTest::lateUnauthorized_data()
{
    QTest::addColumn<std::optional<QString>>("tokenAtReply");
    QTest::addColumn<int>("hookRuns");
    QTest::newRow("same session") << std::optional<QString>(QStringLiteral("old")) << 1;
    QTest::newRow("newer session") << std::optional<QString>(QStringLiteral("new")) << 0;
    QTest::newRow("signed out meanwhile") << std::optional<QString>() << 0;
}

void ApiTest::lateUnauthorized()
{
    QFETCH(std::optional<QString>, tokenAtReply);
    QFETCH(int, hookRuns);

    std::shared_ptr<HttpResponder> held;
    m_server->onRaw("GET", "/slow", [&](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = std::move(r); });
    int runs = 0;
    m_api->onUnauthorized = [&] { ++runs; };
    m_api->setToken(QStringLiteral("old"));
    const auto out = launch(m_api->get(QStringLiteral("/slow")));
    m_api->setToken(tokenAtReply); // before the request has even reached the server
    QTRY_VERIFY(held);
    QCOMPARE(m_server->last().header("Authorization"), QByteArray("Bearer old"));

    held->respond(401, R"({"ok":false,"error":{"code":"unauthorized","message":"Expired"}})");
    QTRY_VERIFY(out->finished);
    QCOMPARE(runs, hookRuns);
    QVERIFY(out->apiError);
    QCOMPARE(out->apiError->status, 401);
    QCOMPARE(out->apiError->code, QStringLiteral("unauthorized"));
}

void ApiTest::timeouts_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("headerDelay");
    QTest::addColumn<int>("trickle"); // body spread over this long after the headers
    QTest::addColumn<bool>("succeeds");
    // The limits below are 800 ms for JSON requests and 2000 ms for uploads.
    QTest::newRow("late headers") << false << 1200 << 0 << false;
    QTest::newRow("slow body") << false << 0 << 1200 << false;
    // Each phase well inside its limit, both together past it: wide margins, since a loaded
    // machine (or wine) stretches each phase.
    QTest::newRow("both phases inside") << false << 450 << 450 << true;
    QTest::newRow("upload within its own limit") << true << 1200 << 0 << true;
    QTest::newRow("upload late headers") << true << 2400 << 0 << false;
}

void ApiTest::timeouts()
{
    QFETCH(bool, upload);
    QFETCH(int, headerDelay);
    QFETCH(int, trickle);
    QFETCH(bool, succeeds);

    m_api->setTimeouts({800ms, 2000ms});
    m_server->on("POST", "/t", TestReply::ok(JsonValue{{"done", true}}).after(std::chrono::milliseconds(headerDelay))
                                   .trickled(4, std::chrono::milliseconds(trickle)));
    const QString path = QStringLiteral("/t");
    const Outcome<JsonValue> r = upload ? finish(m_api->uploadImages(path, {UploadFile{QStringLiteral("a.jpg"), "x"}}))
                             : finish(m_api->post(path));
    QVERIFY(r.finished);
    if (succeeds) {
        QVERIFY(!r.apiError);
        QCOMPARE(dumped(r.value), QByteArray(R"({"done":true})"));
        return;
    }
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, QStringLiteral("timeout"));
    QCOMPARE(r.apiError->message, kTimeoutMessage);
    QCOMPARE(r.apiError->status, 0);
}

void ApiTest::timedOutRequestIsCutOnTheWire()
{
    std::shared_ptr<HttpResponder> held;
    m_server->onRaw("GET", "/never", [&](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = std::move(r); });
    // Long enough for the request to reach the server on a loaded machine under wine.
    m_api->setTimeouts({1s, 1s});
    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/never")));
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, QStringLiteral("timeout"));
    QVERIFY(held);
    QTRY_VERIFY(!held->isOpen());
}

void ApiTest::replyLimits_data()
{
    QTest::addColumn<qint64>("limit"); // 0: the client's own
    QTest::addColumn<WireServer::Framing>("framing");
    QTest::addColumn<qint64>("announced"); // Content-Length; -1: the real one
    QTest::addColumn<qint64>("filler");    // bytes inside the body's one text
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("succeeds");

    using F = WireServer::Framing;
    const qint64 mib = 1 << 20;
    const qint64 frame = qint64(QByteArray(R"({"ok":true,"data":""})").size());
    QTest::newRow("exactly the limit") << mib << F::length << qint64(-1) << mib - frame << true << true;
    QTest::newRow("exactly the limit, chunked") << mib << F::chunked << qint64(-1) << mib - frame << true << true;
    QTest::newRow("one byte over, chunked") << mib << F::chunked << qint64(-1) << mib - frame + 1 << true << false;
    // Refused from its headers: none of the body needs to come.
    QTest::newRow("length announced over the limit") << mib << F::length << mib + 1 << qint64(0) << false << false;
    QTest::newRow("chunked without end") << mib << F::chunked << qint64(-1) << 64 * mib << false << false;
    QTest::newRow("no length, without end") << mib << F::close << qint64(-1) << 64 * mib << false << false;
    QTest::newRow("the client's own limit, without end") << qint64(0) << F::chunked << qint64(-1) << 64 * mib << false
                                                         << false;
}

void ApiTest::replyLimits()
{
    QFETCH(qint64, limit);
    QFETCH(WireServer::Framing, framing);
    QFETCH(qint64, announced);
    QFETCH(qint64, filler);
    QFETCH(bool, ends);
    QFETCH(bool, succeeds);

    WireServer::Reply reply;
    reply.framing = framing;
    reply.body = R"({"ok":true,"data":")";
    reply.filler = filler;
    reply.tail = R"("})";
    reply.announced = announced;
    reply.ends = ends;
    WireServer server(reply);
    QVERIFY(server.isListening());
    m_api->saveBase(server.base());
    QCOMPARE(m_api->replyLimit(), qint64(32) << 20);
    if (limit > 0)
        m_api->setReplyLimit(limit);
    const qint64 applied = m_api->replyLimit();
    // Time-outs no run reaches: the client has to stop on its own.
    m_api->setTimeouts({60s, 60s});

    QElapsedTimer clock;
    clock.start();
    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/export")), 50000);
    QVERIFY(r.finished);
    if (succeeds) {
        QVERIFY2(!r.threw(), qPrintable(r.error));
        QVERIFY(r.value && r.value->is_string());
        QCOMPARE(qint64(r.value->get_ref<const std::string &>().size()), filler);
        return;
    }
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, QStringLiteral("bad_response"));
    QCOMPARE(r.apiError->status, 200);
    QCOMPARE(r.apiError->message, QStringLiteral("The server sent a reply larger than %1 MB, which was not read.")
                                      .arg(applied >> 20));
    if (filler == 0)
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // What the client can have held is at most what it was sent: the limit, and what the
    // sockets' buffers took on both sides before the cut.
    QVERIFY2(server.bodyBytesSent() <= applied + WireServer::bufferSlack(), qPrintable(QString::number(server.bodyBytesSent())));
    if (!ends && runningUnderWine())
        QSKIP("wine does not tell a server socket whose sends are waiting that its client closed");
    if (!ends)
        QTRY_COMPARE(server.closedByClient(), 1);
}

void ApiTest::transportFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("refused port") << "refused";
    QTest::newRow("connection dropped") << "dropped";
    QTest::newRow("connection lost mid-body") << "cut";
}

void ApiTest::transportFailures()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("refused")) {
        m_api->saveBase(TestServer::closedBase());
    } else if (kind == QLatin1String("dropped")) {
        m_server->on("GET", "/x", TestReply::dropped());
    } else {
        m_server->onRaw("GET", "/x", [](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
            r->writeHead(200, {{"Content-Type", "application/json"}}, 100);
            r->writeBody(R"({"ok":true,)");
            r->abort();
        });
    }
    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/x")));
    QVERIFY(r.finished);
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, QStringLiteral("network"));
    QCOMPARE(r.apiError->message, kNetworkMessage);
    QCOMPARE(r.apiError->status, 0);
}

void ApiTest::tls_data()
{
    QTest::addColumn<QString>("server"); // "self-signed", or "plain" (no TLS at all)
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trusted");   // this suite's certificate trusted by the client
    QTest::addColumn<QString>("message"); // empty: the request succeeds
    const QString refused = QStringLiteral(
        "The server's certificate was not trusted, so the app did not connect. Check the server address.");
    QTest::newRow("self-signed certificate") << "self-signed" << "127.0.0.1" << false << refused;
    QTest::newRow("another host's certificate") << "self-signed" << "localhost" << true << refused;
    QTest::newRow("trusted, for this host") << "self-signed" << "127.0.0.1" << true << QString();
    QTest::newRow("a plain server") << "plain" << "127.0.0.1" << false
                                    << "A secure connection to the server could not be made.";
}

// A refused handshake is an answer the screens show like any other network failure, never
// an error that only the caller's catch-all sees.
void ApiTest::tls()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(bool, trusted);
    QFETCH(QString, message);
    if (server == QLatin1String("self-signed") && runningUnderWine())
        QSKIP("wine's schannel has no server side: the suite's own TLS server cannot answer there");
    if (runningUnderWine())
        QSKIP("wine's schannel waits for more of a short plain answer and then reports the close, not a failed handshake");

    WireServer::Reply reply;
    reply.body = R"({"ok":true,"data":{"secure":true}})";
    WireServer secure(reply, WireServer::Tls::selfSigned);
    QVERIFY(secure.isListening());
    const quint16 port = server == QLatin1String("plain") ? m_server->port() : secure.port();
    m_api->saveBase(QStringLiteral("https://%1:%2").arg(host).arg(port));
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
    if (trusted) {
        QSslConfiguration config = before;
        config.addCaCertificate(WireServer::certificate());
        QSslConfiguration::setDefaultConfiguration(config);
    }

    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/me")));
    QVERIFY(r.finished);
    if (message.isEmpty()) {
        QVERIFY2(!r.threw(), qPrintable(r.error));
        QCOMPARE(dumped(r.value), QByteArray(R"({"secure":true})"));
        return;
    }
    QVERIFY2(r.apiError, qPrintable(r.error));
    QCOMPARE(r.apiError->code, QStringLiteral("network"));
    QCOMPARE(r.apiError->message, message);
    QCOMPARE(r.apiError->status, 0);
}

void ApiTest::otherErrorsPassUnchanged_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("address that cannot be parsed") << ":port/x" << "could not be parsed";
}

void ApiTest::otherErrorsPassUnchanged()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    const Outcome<JsonValue> r = finish(m_api->get(path));
    QVERIFY(r.finished);
    QVERIFY(!r.apiError);
    QVERIFY2(r.otherError && r.error.contains(text), qPrintable(r.error));
}

void ApiTest::query_data()
{
    QTest::addColumn<QueryItems>("items");
    QTest::addColumn<bool>("hasQuery");
    QTest::addColumn<QByteArray>("raw");

    QTest::newRow("none, empty, 0, false, blank")
        << QueryItems{{"none", JsonValue()}, {"empty", ""}, {"zero", 0}, {"no", false}, {"text", "two words"}}
        << true << QByteArray("zero=0&no=false&text=two+words");
    QTest::newRow("nothing left") << QueryItems{{"a", JsonValue()}, {"b", ""}} << false << QByteArray();
    QTest::newRow("no items") << QueryItems{} << false << QByteArray();
    QTest::newRow("caller's order") << QueryItems{{"z", 1}, {"a", 2}, {"m", "x"}} << true << QByteArray("z=1&a=2&m=x");
    QTest::newRow("reserved and non-ASCII")
        << QueryItems{{"q", "a&b=c+d/\xc3\xa9?%"}, {"k y", "~._-"}} << true
        << QByteArray("q=a%26b%3Dc%2Bd%2F%C3%A9%3F%25&k+y=~._-");
    QTest::newRow("real and true") << QueryItems{{"r", 1.5}, {"t", true}} << true << QByteArray("r=1.5&t=true");
}

void ApiTest::query()
{
    QFETCH(QueryItems, items);
    QFETCH(bool, hasQuery);
    QFETCH(QByteArray, raw);
    m_server->on("GET", "/list", TestReply::ok());
    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/list"), items));
    QVERIFY(!r.apiError);
    QCOMPARE(m_server->requests().size(), 1);
    const HttpRequest sent = m_server->last();
    QCOMPARE(sent.path, QByteArray("/list"));
    QCOMPARE(sent.hasQuery, hasQuery);
    QCOMPARE(sent.rawQuery, raw);
}

void ApiTest::bodyAndHeaders_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body"); // given by the caller; empty for none
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("get, signed out") << QByteArray("GET") << QByteArray() << "" << "" << QByteArray();
    QTest::newRow("delete, signed in, on the office network")
        << QByteArray("DELETE") << QByteArray() << "aa:bb:cc:dd:ee:01,aa:bb:cc:dd:ee:02" << "t1" << QByteArray();
    QTest::newRow("post without body") << QByteArray("POST") << QByteArray() << "" << "t1" << QByteArray("{}");
    QTest::newRow("post keeps key order") << QByteArray("POST") << QByteArray(R"({"z":1,"a":"\u00e9","m":1.0})") << ""
                                          << "" << QByteArray("{\"z\":1,\"a\":\"\xc3\xa9\",\"m\":1.0}");
    QTest::newRow("put") << QByteArray("PUT") << QByteArray(R"({"x":[1,2]})") << "a" << "t2" << QByteArray(R"({"x":[1,2]})");
}

void ApiTest::bodyAndHeaders()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QString, network);
    QFETCH(QString, token);
    QFETCH(QByteArray, sent);

    if (!network.isEmpty())
        m_api->networkHeader = [network] { return network; };
    m_api->setToken(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    m_server->on(method, "/r", TestReply::ok());
    const QString path = QStringLiteral("/r");
    const std::optional<JsonValue> given = body.isEmpty() ? std::nullopt : std::optional<JsonValue>(parse(body));
    const Outcome<JsonValue> r = method == "GET" ? finish(m_api->get(path))
        : method == "DELETE"         ? finish(m_api->del(path))
        : method == "POST"           ? finish(m_api->post(path, given))
                                     : finish(m_api->put(path, *given));
    QVERIFY(!r.apiError);
    const HttpRequest req = m_server->last();
    QCOMPARE(req.method, method);
    QCOMPARE(req.body, sent);

    HttpHeaders expected;
    if (!sent.isEmpty())
        expected.append(header("content-type", "application/json"));
    expected.append(header("accept", "application/json"));
    expected.append(header("x-app-version", "1.8.0"));
    expected.append(header("x-app-platform", "windows"));
    if (!network.isEmpty())
        expected.append(header("x-app-network", network.toUtf8()));
    if (!token.isEmpty())
        expected.append(header("authorization", "Bearer " + token.toUtf8()));
    QCOMPARE(ownHeaders(req), expected);
    QVERIFY(!req.hasHeader("Cookie"));
}

void ApiTest::oneClientReusesConnection()
{
    m_server->on("GET", "/a", TestReply::ok());
    QVERIFY(!finish(m_api->get(QStringLiteral("/a"))).apiError);
    QVERIFY(!finish(m_api->get(QStringLiteral("/a"))).apiError);
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests()[0].connection, m_server->requests()[1].connection);
}

// Background work asked first still goes after a screen's load sent soon after a reply, one
// request at a time, all on the connection the load opened.
void ApiTest::backgroundTakesItsTurn()
{
    m_server->on("GET", "/me", TestReply::ok());
    m_server->on("GET", "/today", TestReply::ok().after(100ms));
    m_server->on("GET", "/activity", TestReply::ok().after(30ms));
    m_server->on("GET", "/count", TestReply::ok());
    startDetached(sendThenLoad(*m_api, QStringLiteral("/me"), QStringLiteral("/today")));
    startDetached(sendInTurn(*m_api, QStringLiteral("/activity")));
    startDetached(sendInTurn(*m_api, QStringLiteral("/count")));
    QTRY_COMPARE(m_server->requests().size(), 4);
    QStringList paths;
    for (const HttpRequest &r : m_server->requests()) {
        paths << QString::fromLatin1(r.path);
        QCOMPARE(r.connection, m_server->requests().first().connection);
    }
    QCOMPARE(paths, (QStringList{QStringLiteral("/me"), QStringLiteral("/today"), QStringLiteral("/activity"),
                                 QStringLiteral("/count")}));

    // Nothing in flight for a while: the turn comes at once.
    QVERIFY(finish(backgroundTurn(*m_api), 1000).finished);
}

// A request that never ends holds background work back only up to the limit.
void ApiTest::backgroundTurnHasALimit()
{
    m_server->onRaw("GET", "/hang", [](const HttpRequest &, std::shared_ptr<HttpResponder>) {});
    startDetached(sendNow(*m_api, QStringLiteral("/hang")));
    QVERIFY(m_server->waitForRequests(1));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(finish(backgroundTurn(*m_api, 200ms), 5000).finished);
    QVERIFY(waited.elapsed() >= 150);
}

void ApiTest::uploadThreeFiles()
{
    const QList<UploadFile> files = {
        {QStringLiteral("a.jpg"), QByteArray("\x00\xff\r\n--not a boundary\r\n", 22)},
        {QStringLiteral("say \"hi\".png"), QByteArray("second")},
        {QStringLiteral("two\r\nlines\nand\rmore.jpg"), QByteArray()},
    };
    m_server->on("POST", "/work/photos", TestReply::ok(JsonValue{{"photos", JsonValue::array()}}));
    m_api->setToken(QStringLiteral("t1"));
    const Outcome<JsonValue> r = finish(m_api->uploadImages(QStringLiteral("/work/photos"), files));
    QVERIFY(!r.apiError);
    QCOMPARE(dumped(r.value), QByteArray(R"({"photos":[]})"));

    const HttpRequest req = m_server->last();
    QVERIFY(!req.hasQuery);
    const HttpHeaders own = ownHeaders(req);
    QCOMPARE(own.size(), 5);
    QCOMPARE(own[0].first, QByteArray("content-type"));
    QVERIFY(own[0].second.startsWith("multipart/form-data; boundary="));
    QCOMPARE(own[4], (QPair<QByteArray, QByteArray>("authorization", "Bearer t1")));

    const QList<HttpPart> parts = req.parts();
    QCOMPARE(parts.size(), 3);
    const QList<QByteArray> shownNames = {"a.jpg", "say %22hi%22.png", "two%0D%0Alines%0D%0Aand%0D%0Amore.jpg"};
    for (int i = 0; i < 3; ++i) {
        const HttpHeaders expected = {
            {"content-type", "application/octet-stream"},
            {"content-disposition", "form-data; name=\"files[]\"; filename=\"" + shownNames[i] + "\""},
        };
        QCOMPARE(parts[i].headers, expected);
        QCOMPARE(parts[i].name, QByteArray("files[]"));
        QCOMPARE(parts[i].fileName, shownNames[i]);
        QCOMPARE(parts[i].body, files[i].bytes);
    }
}

void ApiTest::saveBase_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored"); // empty when refused
    const QString def = Api::defaultBase();
    QTest::newRow("blanks and trailing slashes") << "  https://api.example.test/app/api///  "
                                                 << "https://api.example.test/app/api";
    QTest::newRow("blanks only") << " \t " << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("slashes only") << "///" << def;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080";
    QTest::newRow("http to 127.x.y.z") << "http://127.9.8.7/api" << "http://127.9.8.7/api";
    QTest::newRow("http to localhost") << "http://localhost:9000/app/api" << "http://localhost:9000/app/api";
    QTest::newRow("http to [::1]") << "http://[::1]:9000" << "http://[::1]:9000";
    QTest::newRow("http to another host") << "http://api.example.test" << "";
    QTest::newRow("http to a look-alike host") << "http://127.0.0.1.example.test" << "";
    QTest::newRow("http with loopback user part") << "http://localhost@example.test" << "";
    QTest::newRow("no scheme") << "api.example.test" << "";
    QTest::newRow("other scheme") << "ftp://api.example.test" << "";
    QTest::newRow("scheme only") << "https://" << "";
}

void ApiTest::saveBase()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);
    Api api(m_prefs.get());
    api.saveBase(QStringLiteral("https://before.example.test"));

    if (stored.isEmpty()) {
        try {
            api.saveBase(input);
            QFAIL("refused address was accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.code, QStringLiteral("bad_address"));
            QCOMPARE(e.message, QStringLiteral("The server address must start with https://"));
            QCOMPARE(e.status, 0);
        }
        QCOMPARE(api.base(), QStringLiteral("https://before.example.test"));
        QCOMPARE(m_prefs->getString(QStringLiteral("api_base")), QStringLiteral("https://before.example.test"));
        return;
    }
    api.saveBase(input);
    QCOMPARE(api.base(), stored);
    QCOMPARE(m_prefs->getString(QStringLiteral("api_base")), stored);
    Preferences reread(m_prefs->filePath());
    Api next(&reread);
    next.loadBase();
    QCOMPARE(next.base(), stored);
}

void ApiTest::loadBase_data()
{
    QTest::addColumn<QByteArray>("stored"); // JSON value; empty for absent
    QTest::addColumn<QString>("base");
    const QString def = Api::defaultBase();
    QTest::newRow("absent") << QByteArray() << def;
    QTest::newRow("stored, taken unchanged") << QByteArray(R"("https://x.example.test/api/")")
                                             << "https://x.example.test/api/";
    QTest::newRow("stored http to another host") << QByteArray(R"("http://x.example.test")") << def;
    QTest::newRow("stored empty") << QByteArray(R"("")") << def;
    QTest::newRow("stored not a text") << QByteArray("42") << def;
}

void ApiTest::loadBase()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, base);
    if (!stored.isEmpty())
        m_prefs->setValue(QStringLiteral("api_base"), parse(stored));
    else
        m_prefs->remove(QStringLiteral("api_base"));
    m_api->loadBase();
    QCOMPARE(m_api->base(), base);
}

void ApiTest::redirects_data()
{
    QTest::addColumn<QString>("target"); // "same", "relative", "port", "host"
    QTest::addColumn<bool>("followed");
    QTest::newRow("same origin") << "same" << true;
    QTest::newRow("same origin, relative") << "relative" << true;
    QTest::newRow("another port") << "port" << false;
    QTest::newRow("another host name") << "host" << false;
}

void ApiTest::redirects()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);

    TestServer other;
    QVERIFY(other.isListening());
    other.on("GET", "/final", TestReply::ok(JsonValue{{"where", "other"}}));
    m_server->on("GET", "/final", TestReply::ok(JsonValue{{"where", "here"}}));
    const QByteArray location = target == QLatin1String("same") ? (m_server->base() + "/final").toUtf8()
        : target == QLatin1String("relative")                    ? QByteArray("/final")
        : target == QLatin1String("port")                        ? (other.base() + "/final").toUtf8()
                                                                 : QStringLiteral("http://localhost:%1/final").arg(m_server->port()).toUtf8();
    m_server->on("GET", "/start", TestReply::redirect(302, location));
    m_api->setToken(QStringLiteral("secret"));

    const Outcome<JsonValue> r = finish(m_api->get(QStringLiteral("/start")));
    QVERIFY(r.finished);
    if (followed) {
        QVERIFY(!r.apiError);
        QCOMPARE(dumped(r.value), QByteArray(R"({"where":"here"})"));
        QCOMPARE(m_server->last().path, QByteArray("/final"));
        QCOMPARE(m_server->last().header("Authorization"), QByteArray("Bearer secret"));
        return;
    }
    QVERIFY(r.apiError);
    QCOMPARE(r.apiError->code, QStringLiteral("network"));
    QCOMPARE(r.apiError->status, 0);
    QTest::qWait(50);
    QCOMPARE(other.requests().size(), 0);
    QCOMPARE(m_server->requests().size(), 1); // only /start
}

void ApiTest::clientGoneWhileWaiting()
{
    std::shared_ptr<HttpResponder> held;
    m_server->onRaw("GET", "/slow", [&](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = std::move(r); });
    const auto out = launch(m_api->get(QStringLiteral("/slow")));
    QTRY_VERIFY(held);
    m_api.reset();
    QTRY_VERIFY(out->finished);
    QVERIFY(out->apiError);
    QCOMPARE(out->apiError->code, QStringLiteral("network"));
}

void ApiTest::idSegments_data()
{
    QTest::addColumn<QByteArray>("id"); // as JSON
    QTest::addColumn<QString>("segment"); // "" for none
    QTest::newRow("whole number") << QByteArray("42") << QStringLiteral("42");
    QTest::newRow("negative") << QByteArray("-3") << QStringLiteral("-3");
    QTest::newRow("whole double") << QByteArray("12.0") << QStringLiteral("12");
    QTest::newRow("big whole") << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
    QTest::newRow("numeric text") << QByteArray("\"A7\"") << QStringLiteral("A7");
    QTest::newRow("slash") << QByteArray("\"x/y\"") << QStringLiteral("x%2Fy");
    QTest::newRow("query") << QByteArray("\"1?all=1\"") << QStringLiteral("1%3Fall%3D1");
    QTest::newRow("dot dot inside") << QByteArray("\"a..b\"") << QStringLiteral("a..b");
    QTest::newRow("fraction") << QByteArray("1.5") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("true") << QByteArray("true") << QString();
    QTest::newRow("object") << QByteArray("{\"id\":1}") << QString();
    QTest::newRow("list") << QByteArray("[1]") << QString();
    QTest::newRow("empty") << QByteArray("\"\"") << QString();
    QTest::newRow("blank") << QByteArray("\"  \"") << QString();
    QTest::newRow("dot") << QByteArray("\".\"") << QString();
    QTest::newRow("dot dot") << QByteArray("\"..\"") << QString();
}

void ApiTest::idSegments()
{
    QFETCH(QByteArray, id);
    QFETCH(QString, segment);
    const JsonValue value = JsonValue::parse(id.toStdString());
    const std::optional<QString> got = Api::idSegment(value);
    QCOMPARE(got.value_or(QString()), segment);
    QCOMPARE(got.has_value(), !segment.isEmpty());
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/leaves/"), value, QStringLiteral("/decide"));
    QCOMPARE(path.has_value(), got.has_value());
    if (path)
        QCOMPARE(*path, QStringLiteral("/admin/leaves/") + segment + QStringLiteral("/decide"));
}

void ApiTest::idSegmentsSurviveTheTrip()
{
    // The server sees one segment, not a path or a query.
    const JsonValue id = JsonValue("a/b c?d#e%f\u00e9");
    QCOMPARE(*Api::idSegment(id), QStringLiteral("a%2Fb%20c%3Fd%23e%25f%C3%A9"));
    m_server->on("GET", "/admin/employees/a%2Fb%20c%3Fd%23e%25f%C3%A9", TestReply::ok());
    QVERIFY(!finish(m_api->get(*Api::idPath(QStringLiteral("/admin/employees/"), id))).apiError);
    QCOMPARE(m_server->last().hasQuery, false);
}

// ---- the HTTP layer under the test server ----

void ApiTest::httpKeepAlive()
{
    m_server->on("POST", "/a", TestReply::ok(JsonValue("a")).after(100ms)); // answered after /b arrived
    m_server->on("GET", "/b", TestReply::ok(JsonValue("b")));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(3000));
    socket.write("POST /a HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\nhello"
                 "GET /b?x=1&y=%C3%A9+z HTTP/1.1\r\nHost: t\r\n\r\n");
    QByteArray buffer;
    QList<RawResponse> replies = readResponses(socket, 2, buffer);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies[0].body, QByteArray(R"({"ok":true,"data":"a"})")); // in request order
    QCOMPARE(replies[1].body, QByteArray(R"({"ok":true,"data":"b"})"));

    const QList<HttpRequest> seen = m_server->requests();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].body, QByteArray("hello"));
    QCOMPARE(seen[0].connection, seen[1].connection);
    QCOMPARE(seen[1].rawQuery, QByteArray("x=1&y=%C3%A9+z"));
    QCOMPARE(seen[1].queryItems(), (QList<QPair<QString, QString>>{{"x", "1"}, {"y", QStringLiteral("\u00e9 z")}}));

    // Still open; "Connection: close" ends it after the reply.
    socket.write("GET /b HTTP/1.1\r\nConnection: close\r\n\r\n");
    replies = readResponses(socket, 1, buffer);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].statusLine, QByteArray("HTTP/1.1 200 OK"));
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(m_server->requests().size(), 3);
}

void ApiTest::httpExpectContinue()
{
    m_server->on("POST", "/big", TestReply::ok());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(3000));
    socket.write("POST /big HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
    QByteArray buffer;
    QList<RawResponse> replies = readResponses(socket, 1, buffer);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].statusLine, QByteArray("HTTP/1.1 100 Continue"));
    socket.write("abc");
    replies = readResponses(socket, 1, buffer);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].statusLine, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(m_server->last().body, QByteArray("abc"));
}

void ApiTest::httpMalformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02garbage\r\n\r\n", 14) << QByteArray("400");
    QTest::newRow("no version") << QByteArray("GET /x\r\n\r\n") << QByteArray("400");
    QTest::newRow("unknown version") << QByteArray("GET /x HTTP/2.0\r\n\r\n") << QByteArray("400");
    QTest::newRow("target not a path") << QByteArray("GET x HTTP/1.1\r\n\r\n") << QByteArray("400");
    QTest::newRow("header without colon") << QByteArray("GET /x HTTP/1.1\r\nBad Header\r\n\r\n") << QByteArray("400");
    QTest::newRow("folded header") << QByteArray("GET /x HTTP/1.1\r\nA: b\r\n c\r\n\r\n") << QByteArray("400");
    QTest::newRow("letters in length") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << QByteArray("400");
    QTest::newRow("negative length") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << QByteArray("400");
    QTest::newRow("two lengths") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
                                 << QByteArray("400");
    QTest::newRow("chunked body") << QByteArray("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                  << QByteArray("501");
    QTest::newRow("huge body") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n") << QByteArray("413");
    QTest::newRow("endless head") << "GET /" + QByteArray(70000, 'a') << QByteArray("431");
}

void ApiTest::httpMalformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, status);
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(3000));
        socket.write(bytes);
        QByteArray buffer;
        const QList<RawResponse> replies = readResponses(socket, 1, buffer);
        QCOMPARE(replies.size(), 1);
        QVERIFY2(replies[0].statusLine.startsWith("HTTP/1.1 " + status), replies[0].statusLine.constData());
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }
    QCOMPARE(m_server->requests().size(), 0);

    // The server goes on serving.
    m_server->on("GET", "/ok", TestReply::ok());
    QVERIFY(!finish(m_api->get(QStringLiteral("/ok"))).apiError);
}

void ApiTest::httpParts_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QByteArray>>("fileNames"); // one per part found
    const QByteArray part1 = "--b-1\r\ncontent-disposition: form-data; name=\"f\"; filename=\"a;b.jpg\"\r\n\r\nAAA\r\n";
    QTest::newRow("quoted boundary, semicolon in a name")
        << QByteArray("multipart/form-data; boundary=\"b-1\"") << part1 + "--b-1--\r\n" << QList<QByteArray>{"a;b.jpg"};
    QTest::newRow("preamble, part without headers")
        << QByteArray("Multipart/Form-Data; charset=x; boundary=b-1") << "preamble\r\n" + part1 + "--b-1\r\n\r\nBBB\r\n--b-1--"
        << QList<QByteArray>{"a;b.jpg", ""};
    QTest::newRow("unterminated last part") << QByteArray("multipart/form-data; boundary=b-1") << part1 + "--b-1\r\nx: y\r\n\r\nhalf"
                                            << QList<QByteArray>{"a;b.jpg"};
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << part1 << QList<QByteArray>{};
    QTest::newRow("not multipart") << QByteArray("application/json") << part1 << QList<QByteArray>{};
    QTest::newRow("garbage") << QByteArray("multipart/form-data; boundary=b-1") << QByteArray("--b-1\x00\xff--b-", 11)
                             << QList<QByteArray>{};
    QTest::newRow("unterminated quote") << QByteArray("multipart/form-data; boundary=b-1")
                                        << QByteArray("--b-1\r\ncontent-disposition: form-data; filename=\"abc\r\n\r\nX\r\n--b-1--")
                                        << QList<QByteArray>{"abc"};
}

void ApiTest::httpParts()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QList<QByteArray>, fileNames);
    HttpRequest request;
    request.headers = {{"Content-Type", contentType}};
    request.body = body;
    const QList<HttpPart> parts = request.parts();
    QList<QByteArray> names;
    for (const HttpPart &p : parts)
        names.append(p.fileName);
    QCOMPARE(names, fileNames);
    if (!parts.isEmpty())
        QCOMPARE(parts[0].body, QByteArray(fileNames.first() == "abc" ? "X" : "AAA"));
}

// The parser alone, fed one byte at a time as a slow client sends: the same requests as from
// one read, "100 Continue" asked for once, and a refusal that stays.
void ApiTest::httpParserInPieces()
{
    const QByteArray bytes = "\r\nPOST /a?x=1 HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\nhello"
                             "GET /b HTTP/1.0\r\nHost: t\r\n\r\n"
                             "GET /c HTTP/1.1\r\nBad Header\r\n\r\nGET /d HTTP/1.1\r\n\r\n";
    HttpRequestParser parser;
    QList<HttpRequestParser::Step> steps;
    int continues = 0;
    for (const char c : bytes) {
        parser.feed(QByteArrayView(&c, 1));
        for (;;) {
            HttpRequestParser::Step step = parser.next();
            continues += step.sendContinue ? 1 : 0;
            if (step.kind == HttpRequestParser::Step::NeedMore)
                break;
            steps.append(std::move(step));
            if (steps.last().kind == HttpRequestParser::Step::Refuse)
                break;
        }
        if (!steps.isEmpty() && steps.last().kind == HttpRequestParser::Step::Refuse)
            break;
    }
    QCOMPARE(continues, 1);
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps[0].kind, HttpRequestParser::Step::Request);
    QCOMPARE(steps[0].request.path, QByteArray("/a"));
    QCOMPARE(steps[0].request.rawQuery, QByteArray("x=1"));
    QCOMPARE(steps[0].request.body, QByteArray("hello"));
    QVERIFY(steps[0].keepAlive);
    QCOMPARE(steps[1].request.path, QByteArray("/b"));
    QCOMPARE(steps[1].request.header("host"), QByteArray("t"));
    QVERIFY(!steps[1].keepAlive); // HTTP/1.0
    QCOMPARE(steps[2].kind, HttpRequestParser::Step::Refuse);
    QCOMPARE(steps[2].status, 400);
    parser.feed("GET /e HTTP/1.1\r\n\r\n");
    QCOMPARE(parser.next().kind, HttpRequestParser::Step::Refuse);
    QCOMPARE(parser.buffered(), 0);
}

// Requests started together: results keep the callers' order whatever finishes first, and
// a failure is reported only after the slower ones are done (none is left running).
void ApiTest::awaitAllKeepsOrderAndFirstFailure()
{
    using namespace std::chrono_literals;
    m_server->on("GET", "/slow", TestReply::ok(JsonValue{{"n", 1}}).after(150ms));
    m_server->on("GET", "/fast", TestReply::ok(JsonValue{{"n", 2}}));
    m_server->on("GET", "/bad", TestReply::fail(409, QStringLiteral("first"), QStringLiteral("First.")).after(50ms));
    m_server->on("GET", "/worse", TestReply::fail(500, QStringLiteral("second"), QStringLiteral("Second.")));

    std::vector<QCoro::Task<JsonValue>> both;
    both.push_back(m_api->get(QStringLiteral("/slow")));
    both.push_back(m_api->get(QStringLiteral("/fast")));
    const Outcome<std::vector<JsonValue>> ok = finish(awaitAll(std::move(both)));
    QVERIFY(ok.finished && !ok.apiError && !ok.otherError);
    QCOMPARE(ok.value->size(), size_t(2));
    QCOMPARE(Json::i(ok.value->at(0), "n"), 1);
    QCOMPARE(Json::i(ok.value->at(1), "n"), 2);

    std::vector<QCoro::Task<JsonValue>> failing;
    failing.push_back(m_api->get(QStringLiteral("/bad")));
    failing.push_back(m_api->get(QStringLiteral("/worse")));
    failing.push_back(m_api->get(QStringLiteral("/slow")));
    QElapsedTimer clock;
    clock.start();
    const Outcome<std::vector<JsonValue>> bad = finish(awaitAll(std::move(failing)));
    QVERIFY(bad.finished);
    QVERIFY(bad.apiError);
    QCOMPARE(bad.apiError->code, QStringLiteral("first"));
    QVERIFY2(clock.elapsed() >= 140, "the failure came before the slow request was done");
}

QTEST_GUILESS_MAIN(ApiTest)
#include "test_api.moc"
