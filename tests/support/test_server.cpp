#include "support/test_server.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {
QByteArray bytesOf(const JsonValue &value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
QByteArray routeKey(const QByteArray &method, const QByteArray &path) { return method + ' ' + path; }
} // namespace

TestReply TestReply::ok(const JsonValue &data, int status)
{
    return json(status, JsonValue{{"ok", true}, {"data", data}});
}

TestReply TestReply::fail(int status, const QString &code, const QString &message)
{
    return json(status, JsonValue{{"ok", false},
                                  {"error", {{"code", code.toStdString()}, {"message", message.toStdString()}}}});
}

TestReply TestReply::json(int status, const JsonValue &body)
{
    TestReply r;
    r.status = status;
    r.body = bytesOf(body);
    return r;
}

TestReply TestReply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    TestReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

TestReply TestReply::dropped()
{
    TestReply r;
    r.drop = true;
    return r;
}

TestReply TestReply::redirect(int status, const QByteArray &location)
{
    TestReply r = raw(status, QByteArray(), QByteArray());
    r.headers.append({"Location", location});
    return r;
}

TestServer::TestServer(QObject *parent)
    : QObject(parent), m_fallback(TestReply::fail(404, QStringLiteral("not_found"), QStringLiteral("Not found")))
{
    m_http.setHandler([this](const HttpRequest &request, std::shared_ptr<HttpResponder> responder) {
        handle(request, std::move(responder));
    });
    if (m_http.listen(0, QHostAddress::LocalHost))
        m_port = m_http.port();
}

QString TestServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void TestServer::on(const QByteArray &method, const QByteArray &path, TestReply reply)
{
    on(method, path, Script([reply](const HttpRequest &) { return reply; }));
}

void TestServer::on(const QByteArray &method, const QByteArray &path, Script script)
{
    onRaw(method, path, [this, script](const HttpRequest &request, std::shared_ptr<HttpResponder> responder) {
        play(script(request), std::move(responder));
    });
}

void TestServer::onRaw(const QByteArray &method, const QByteArray &path, HttpServer::Handler handler)
{
    m_routes[routeKey(method, path)] = std::move(handler);
}

bool TestServer::waitForRequests(qsizetype count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void TestServer::close()
{
    m_http.close();
    m_port = 0;
}

quint16 TestServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9; // the discard port; nothing listens there on a test machine
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString TestServer::closedBase() { return QStringLiteral("http://127.0.0.1:%1").arg(closedPort()); }

void TestServer::handle(const HttpRequest &request, std::shared_ptr<HttpResponder> responder)
{
    m_requests.append(request);
    const auto route = m_routes.find(routeKey(request.method, request.path));
    if (route != m_routes.end()) {
        // A copy: the handler may script new routes while it runs.
        const HttpServer::Handler handler = route->second;
        handler(request, std::move(responder));
    } else {
        play(m_fallback, std::move(responder));
    }
}

void TestServer::play(const TestReply &reply, std::shared_ptr<HttpResponder> responder)
{
    const auto answer = [this, reply, responder] {
        if (reply.drop) {
            responder->abort();
            return;
        }
        const qsizetype size = reply.body.size();
        const int pieces = static_cast<int>(qBound(qsizetype(1), qsizetype(reply.chunks), qMax(qsizetype(1), size)));
        if (pieces == 1 && reply.trickle.count() <= 0) {
            responder->respond(reply.status, reply.body, reply.contentType, reply.headers);
            return;
        }
        HttpHeaders headers;
        if (!reply.contentType.isEmpty())
            headers.append({"Content-Type", reply.contentType});
        headers += reply.headers;
        responder->writeHead(reply.status, headers, size);
        // Piece i leaves at (i + 1) / pieces of the trickle time, so the last one at its end.
        for (int i = 0; i < pieces; ++i) {
            const qsizetype from = size * i / pieces;
            const qsizetype to = size * (i + 1) / pieces;
            const QByteArray piece = reply.body.mid(from, to - from);
            const auto at = reply.trickle * (i + 1) / pieces;
            QTimer::singleShot(at, Qt::PreciseTimer, this, [responder, piece] { responder->writeBody(piece); });
        }
    };
    if (reply.delay.count() <= 0)
        answer();
    else
        QTimer::singleShot(reply.delay, Qt::PreciseTimer, this, answer);
}
