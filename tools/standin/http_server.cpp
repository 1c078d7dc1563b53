#include "http_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// What one request (or a client's requests ahead of their replies) may bring before the
// connection is refused, so that a broken or hostile peer cannot grow memory without end.
constexpr qint64 kMaxRequest = 64 * 1024 * 1024 + 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray trimBlanks(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.sliced(from, to - from).toByteArray();
}

bool sameName(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The parameters after the first ";" of a header value (content-type, content-disposition),
// names lower-cased, quoted values unquoted.
QList<QPair<QByteArray, QByteArray>> headerParams(QByteArrayView value)
{
    QList<QPair<QByteArray, QByteArray>> out;
    qsizetype i = value.indexOf(';');
    if (i < 0)
        return out;
    const qsizetype n = value.size();
    while (i < n) {
        while (i < n && (value[i] == ';' || value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype nameFrom = i;
        while (i < n && value[i] != '=' && value[i] != ';')
            ++i;
        const QByteArray name = trimBlanks(value.sliced(nameFrom, i - nameFrom)).toLower();
        QByteArray param;
        if (i < n && value[i] == '=') {
            ++i;
            while (i < n && (value[i] == ' ' || value[i] == '\t'))
                ++i;
            if (i < n && value[i] == '"') {
                ++i;
                while (i < n && value[i] != '"') {
                    if (value[i] == '\\' && i + 1 < n)
                        ++i;
                    param += value[i];
                    ++i;
                }
                ++i; // closing quote (or past the end when unterminated)
                while (i < n && value[i] != ';')
                    ++i;
            } else {
                const qsizetype from = i;
                while (i < n && value[i] != ';')
                    ++i;
                param = trimBlanks(value.sliced(from, i - from));
            }
        }
        if (!name.isEmpty())
            out.append({name, param});
    }
    return out;
}

QByteArray paramValue(const QList<QPair<QByteArray, QByteArray>> &params, QByteArrayView name)
{
    for (const auto &p : params) {
        if (p.first == name)
            return p.second;
    }
    return {};
}

bool headerHasToken(const HttpHeaders &headers, QByteArrayView name, QByteArrayView token)
{
    for (const auto &h : headers) {
        if (!sameName(h.first, name))
            continue;
        for (const QByteArray &t : h.second.split(',')) {
            if (sameName(trimBlanks(t), token))
                return true;
        }
    }
    return false;
}

HttpPart parsePart(QByteArrayView raw)
{
    HttpPart part;
    qsizetype bodyFrom = 0;
    if (raw.startsWith("\r\n")) {
        bodyFrom = 2;
    } else {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end < 0) {
            bodyFrom = raw.size(); // headers only, no body
        } else {
            bodyFrom = end + 4;
        }
        const QByteArrayView head = raw.first(end < 0 ? raw.size() : end);
        for (const QByteArray &line : head.toByteArray().split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            part.headers.append({trimBlanks(QByteArrayView(l).first(colon)), trimBlanks(QByteArrayView(l).sliced(colon + 1))});
        }
    }
    part.body = raw.sliced(bodyFrom).toByteArray();
    for (const auto &h : part.headers) {
        if (sameName(h.first, "content-disposition")) {
            const auto params = headerParams(h.second);
            part.name = paramValue(params, "name");
            part.fileName = paramValue(params, "filename");
            break;
        }
    }
    return part;
}

} // namespace

// ---- HttpRequest ----

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (sameName(h.first, name))
            return h.second;
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (sameName(h.first, name))
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> HttpRequest::queryItems() const
{
    QList<QPair<QString, QString>> out;
    const auto decode = [](QByteArray text) {
        text.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
    };
    for (const QByteArray &piece : rawQuery.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            out.append({decode(piece), QString()});
        else
            out.append({decode(piece.left(eq)), decode(piece.mid(eq + 1))});
    }
    return out;
}

QList<HttpPart> HttpRequest::parts() const
{
    const QByteArray type = header("Content-Type");
    const qsizetype semi = type.indexOf(';');
    if (!sameName(trimBlanks(QByteArrayView(type).first(semi < 0 ? type.size() : semi)), "multipart/form-data"))
        return {};
    const QByteArray boundary = paramValue(headerParams(type), "boundary");
    if (boundary.isEmpty())
        return {};

    const QByteArray dash = "--" + boundary;
    const QByteArray delimiter = "\r\n" + dash;
    qsizetype pos = 0;
    if (!body.startsWith(dash)) {
        pos = body.indexOf(delimiter);
        if (pos < 0)
            return {};
        pos += 2;
    }
    QList<HttpPart> out;
    for (;;) {
        pos += dash.size();
        if (QByteArrayView(body).sliced(pos).startsWith("--"))
            break; // the closing delimiter
        const qsizetype eol = body.indexOf("\r\n", pos);
        if (eol < 0)
            break;
        // Only transport padding may follow a delimiter; anything else means a broken body.
        if (!trimBlanks(QByteArrayView(body).sliced(pos, eol - pos)).isEmpty())
            break;
        const qsizetype from = eol + 2;
        const qsizetype next = body.indexOf(delimiter, from);
        if (next < 0)
            break; // an unterminated last part is dropped
        out.append(parsePart(QByteArrayView(body).sliced(from, next - from)));
        pos = next + 2;
    }
    return out;
}

// ---- HttpConnection ----

// One accepted connection. Qt HttpServer reads its requests; they are handed on one at a
// time, the next only when the reply to the one before is complete, so replies leave in
// request order even when a client sends several requests back to back.
class HttpConnection : public QObject {
public:
    using Dispatch = std::function<void(const HttpRequest &, std::shared_ptr<HttpResponder>)>;

    HttpConnection(QTcpSocket *socket, quint64 id, Dispatch dispatch)
        : QObject(socket), m_socket(socket), m_id(id), m_dispatch(std::move(dispatch))
    {
        // Connected before Qt's reader, so this sees the bytes before they are read.
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    }

    // A request Qt read. An unknown method or a target that is not a path is refused in turn.
    void take(const QHttpServerRequest &request)
    {
        if (m_closing)
            return;
        Waiting next;
        const QUrl url = request.url();
        next.request.method = methodName(request.method());
        next.request.path = url.path(QUrl::FullyEncoded).toUtf8();
        next.request.hasQuery = url.hasQuery();
        next.request.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
        next.request.headers = request.headers();
        next.request.body = request.body();
        next.request.connection = m_id;
        if (next.request.method.isEmpty())
            next.refusal = 501;
        else if (!next.request.path.startsWith('/'))
            next.refusal = 400;
        m_waiting.append(std::move(next));
        process();
    }

    void cut()
    {
        m_closing = true;
        m_socket->abort();
    }

private:
    struct Waiting {
        HttpRequest request;
        int refusal = 0; // answered with this status and the connection closed
    };

    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        if (method == QHttpServerRequest::Method::Unknown)
            return {};
        const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
        return key ? QByteArray(key).toUpper() : QByteArray();
    }

    // Qt HttpServer 6.4 neither limits what it buffers for a request nor gives up on bytes
    // that are no HTTP at all (a TLS hello): both are cut off here, as they arrive.
    void onReadyRead()
    {
        if (m_closing) {
            m_socket->readAll();
            return;
        }
        const qint64 fresh = m_socket->bytesAvailable();
        if (!m_seenBytes && fresh > 0) {
            m_seenBytes = true;
            // A request starts with its method's letters (or a stray line end before it).
            const char first = m_socket->peek(1).front();
            if (!(first >= 'A' && first <= 'Z') && !(first >= 'a' && first <= 'z') && first != '\r' && first != '\n') {
                refuse(400);
                return;
            }
        }
        m_unanswered += fresh;
        if (m_unanswered > kMaxRequest)
            refuse(413);
    }

    void process()
    {
        if (m_busy || m_closing || m_waiting.isEmpty())
            return;
        Waiting next = m_waiting.takeFirst();
        if (next.refusal) {
            refuse(next.refusal);
            return;
        }
        m_busy = true;
        auto responder = std::make_shared<HttpResponder>(m_socket);
        responder->m_keepAlive = !headerHasToken(next.request.headers, "Connection", "close");
        m_keepAlive = responder->m_keepAlive;
        QPointer<HttpConnection> self(this);
        responder->m_finished = [self](HttpResponder::End end) {
            if (self)
                self->replyFinished(end);
        };
        m_dispatch(next.request, std::move(responder));
    }

    void replyFinished(HttpResponder::End end)
    {
        if (end != HttpResponder::End::complete || !m_keepAlive) {
            m_closing = true;
            if (end != HttpResponder::End::cut)
                m_socket->disconnectFromHost(); // after what is still queued went out
            return;
        }
        m_busy = false;
        if (m_waiting.isEmpty())
            m_unanswered = 0;
        // Not inline: the handler that answered may still be running.
        QTimer::singleShot(0, this, [this] { process(); });
    }

    void refuse(int status)
    {
        const QByteArray text = reasonPhrase(status);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + text
                        + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(text.size() + 1)
                        + "\r\nConnection: close\r\n\r\n" + text + '\n');
        m_closing = true;
        m_waiting.clear();
        // Qt's reader is done with this connection; what still comes is dropped here.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    quint64 m_id;
    Dispatch m_dispatch;
    QList<Waiting> m_waiting;
    qint64 m_unanswered = 0; // bytes received since the connection last had nothing to answer
    bool m_seenBytes = false;
    bool m_busy = false;
    bool m_closing = false;
    bool m_keepAlive = false;
};

// ---- HttpResponder ----

HttpResponder::HttpResponder(QTcpSocket *socket) : m_socket(socket) {}

HttpResponder::~HttpResponder()
{
    if (!m_done)
        abort();
}

void HttpResponder::writeHeadLines(int status, const HttpHeaders &headers, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    if (!m_keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
}

void HttpResponder::respond(int status, const QByteArray &body, const QByteArray &contentType, const HttpHeaders &extra)
{
    if (m_done || m_remaining >= 0 || !isOpen())
        return;
    HttpHeaders headers;
    if (!contentType.isEmpty())
        headers.append({"Content-Type", contentType});
    headers += extra;
    writeHeadLines(status, headers, body.size());
    m_socket->write(body);
    complete();
}

void HttpResponder::writeHead(int status, const HttpHeaders &headers, qint64 contentLength)
{
    if (m_done || m_remaining >= 0 || !isOpen())
        return;
    m_remaining = qMax<qint64>(0, contentLength);
    writeHeadLines(status, headers, m_remaining);
    if (m_remaining == 0)
        complete();
}

void HttpResponder::writeBody(const QByteArray &chunk)
{
    if (m_done || m_remaining < 0 || !isOpen())
        return;
    const qint64 n = qMin<qint64>(chunk.size(), m_remaining);
    m_socket->write(chunk.constData(), n);
    m_remaining -= n;
    if (m_remaining == 0)
        complete();
}

void HttpResponder::abort()
{
    if (m_done)
        return;
    m_done = true;
    if (m_socket)
        m_socket->abort();
    finish(End::cut);
}

void HttpResponder::closeShort()
{
    if (m_done)
        return;
    m_done = true;
    if (m_socket)
        m_socket->flush();
    finish(End::closedShort);
}

void HttpResponder::finish(End end)
{
    if (m_finished)
        std::exchange(m_finished, nullptr)(end);
}

bool HttpResponder::isOpen() const
{
    return !m_done && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpResponder::complete()
{
    m_done = true;
    // Out now rather than on the next turn of the event loop, so that work queued behind
    // the reply (the stand-in's save) does not hold it back.
    if (m_socket)
        m_socket->flush();
    finish(End::complete);
}

// ---- HttpServer ----

// Makes the sockets itself so that each connection is set up before Qt HttpServer sees it.
class HttpListener : public QTcpServer {
public:
    HttpListener(std::function<void(QTcpSocket *)> onSocket, QObject *parent)
        : QTcpServer(parent), m_onSocket(std::move(onSocket))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_onSocket(socket);
        addPendingConnection(socket);
    }

private:
    std::function<void(QTcpSocket *)> m_onSocket;
};

class HttpBackend : public QAbstractHttpServer {
public:
    explicit HttpBackend(HttpServer *server) : QAbstractHttpServer(server), m_server(server) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        if (HttpConnection *connection = m_server->m_connections.value(socket))
            connection->take(request);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    HttpServer *m_server;
};

HttpServer::HttpServer(QObject *parent)
    : QObject(parent),
      m_listener(new HttpListener([this](QTcpSocket *socket) { onSocket(socket); }, this)),
      m_backend(new HttpBackend(this))
{
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(quint16 port, const QHostAddress &address)
{
    if (!address.isLoopback() || !m_listener->listen(address, port))
        return false;
    m_backend->bind(m_listener);
    return true;
}

quint16 HttpServer::port() const { return m_listener->serverPort(); }

void HttpServer::close()
{
    m_listener->close();
    for (const QPointer<HttpConnection> &connection : std::exchange(m_connections, {})) {
        if (connection)
            connection->cut();
    }
}

void HttpServer::onSocket(QTcpSocket *socket)
{
    m_connections.removeIf([](const auto &entry) { return entry.value().isNull(); });
    m_connections.insert(socket, new HttpConnection(socket, ++m_lastConnection,
                                            [this](const HttpRequest &request, std::shared_ptr<HttpResponder> responder) {
        if (m_handler)
            m_handler(request, std::move(responder));
        // With no handler the responder is dropped here, which closes the connection.
    }));
}
