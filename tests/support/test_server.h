#pragma once
// A scripted web service for suites: a real HTTP server on 127.0.0.1 that answers each
// method and path as told and records every request it receives.
//
//   TestServer server;
//   api.saveBase(server.base());
//   server.on("GET", "/today", TestReply::ok({{"day", 1}}));
//   server.on("POST", "/slow", TestReply::ok().after(300ms).trickled(4, 200ms));
//   ... run the request ...
//   QVERIFY(server.waitForRequests(1));
//   QCOMPARE(server.last().header("Authorization"), "Bearer t1");
#include "core/json_value.h"
#include "http_server.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>

struct TestReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HttpHeaders headers;                  // extra reply headers (Location, ...)
    std::chrono::milliseconds delay{0};   // before the status line and headers
    int chunks = 1;                       // the body goes out in this many pieces ...
    std::chrono::milliseconds trickle{0}; // ... spread evenly over this long after the headers
    bool drop = false;                    // cut the connection instead of answering

    // {"ok": true, "data": data}
    static TestReply ok(const JsonValue &data = JsonValue::object(), int status = 200);
    // {"ok": false, "error": {"code": code, "message": message}}
    static TestReply fail(int status, const QString &code, const QString &message);
    // Any JSON value as the whole body.
    static TestReply json(int status, const JsonValue &body);
    // Bytes as they are: HTML, empty, invalid UTF-8 ...
    static TestReply raw(int status, const QByteArray &body, const QByteArray &contentType = "text/html");
    static TestReply dropped();
    static TestReply redirect(int status, const QByteArray &location);

    TestReply &after(std::chrono::milliseconds d) { delay = d; return *this; }
    TestReply &trickled(int pieces, std::chrono::milliseconds over) { chunks = pieces; trickle = over; return *this; }
};

class TestServer : public QObject {
    Q_OBJECT
public:
    using Script = std::function<TestReply(const HttpRequest &)>;

    explicit TestServer(QObject *parent = nullptr);

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"; request paths are matched as sent after it.
    QString base() const;

    // Every following request to `method` `path` (without the query) gets this reply.
    void on(const QByteArray &method, const QByteArray &path, TestReply reply);
    void on(const QByteArray &method, const QByteArray &path, Script script);
    // Full control: keep the responder to answer later, in pieces, or never.
    void onRaw(const QByteArray &method, const QByteArray &path, HttpServer::Handler handler);
    // The reply for unscripted paths; a 404 envelope with code "not_found" unless set.
    void setFallback(TestReply reply) { m_fallback = std::move(reply); }

    const QList<HttpRequest> &requests() const { return m_requests; }
    HttpRequest last() const { return m_requests.isEmpty() ? HttpRequest() : m_requests.last(); }
    // Waits (processing events) until at least `count` requests arrived.
    bool waitForRequests(qsizetype count, int timeoutMs = 5000) const;
    void clearRequests() { m_requests.clear(); }

    // Stops listening and cuts every open connection.
    void close();

    // A loopback port with nothing listening on it (just released by this process).
    static quint16 closedPort();
    static QString closedBase();

private:
    void handle(const HttpRequest &request, std::shared_ptr<HttpResponder> responder);
    void play(const TestReply &reply, std::shared_ptr<HttpResponder> responder);

    HttpServer m_http;
    quint16 m_port = 0;
    std::map<QByteArray, HttpServer::Handler> m_routes; // "METHOD path"
    TestReply m_fallback;
    QList<HttpRequest> m_requests;
};
