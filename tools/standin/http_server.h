#pragma once
// The HTTP server the test server and the stand-in web service sit on, on loopback only:
// Qt HttpServer reads the requests; replies are written here on the connection itself, so
// that they can come late, in pieces, cut off, or as bytes no well-behaved server sends.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>
#include <memory>

class QTcpSocket;
class HttpConnection;
class HttpListener;
class HttpBackend;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpPart {
    HttpHeaders headers; // as sent, in order
    QByteArray name;     // form field name from content-disposition (quotes removed)
    QByteArray fileName; // filename from content-disposition, empty when none
    QByteArray body;
};

struct HttpRequest {
    QByteArray method;
    // Path and query stay percent-encoded as sent, but for what Qt's URL reading changes:
    // escaped unreserved characters come decoded ("%7E" as "~"), and in a part with a stray
    // "%" every "%" comes escaped.
    QByteArray path;     // without the query
    QByteArray rawQuery; // after "?"; empty when none
    bool hasQuery = false; // a "?" was present
    HttpHeaders headers; // as sent, in order
    QByteArray body;     // a chunked body comes joined
    quint64 connection = 0; // which connection it came on (1, 2, ... per server)

    // First header of that name, compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Decoded form of the raw query, in order.
    QList<QPair<QString, QString>> queryItems() const;
    // The parts of a multipart/form-data body; empty for any other body.
    QList<HttpPart> parts() const;
};

// One pending reply. Keep the shared pointer to answer later; dropping it unanswered
// closes the connection.
class HttpResponder {
public:
    explicit HttpResponder(QTcpSocket *socket);
    ~HttpResponder();

    // Whole reply with Content-Length (and Content-Type when given).
    void respond(int status, const QByteArray &body, const QByteArray &contentType = "application/json",
                 const HttpHeaders &extra = {});
    // Reply in pieces: the head announces `contentLength` bytes, then writeBody as often as
    // needed; the reply is complete when that many bytes went out.
    // A negative length counts as 0.
    void writeHead(int status, const HttpHeaders &headers, qint64 contentLength);
    void writeBody(const QByteArray &chunk);
    // Cuts the connection without (or in the middle of) a reply.
    void abort();
    // Closes the connection in the middle of a reply, after what was written so far has gone
    // out: unlike a cut, the client surely gets that part before the end.
    void closeShort();
    // True while the reply can still be written: not complete and the connection not cut.
    bool isOpen() const;

private:
    friend class HttpConnection;
    enum class End { complete, cut, closedShort };
    void writeHeadLines(int status, const HttpHeaders &headers, qint64 contentLength);
    void complete();
    void finish(End end);

    QPointer<QTcpSocket> m_socket;
    qint64 m_remaining = -1;
    bool m_done = false;
    bool m_keepAlive = false;              // the request allows another one on the connection
    std::function<void(End)> m_finished;   // tells the connection how the reply ended
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, std::shared_ptr<HttpResponder>)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Loopback only (any other address is refused); port 0 picks a free one.
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    // Stops listening and cuts every open connection.
    void close();
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    friend class HttpBackend;
    void onSocket(QTcpSocket *socket);

    HttpListener *m_listener;
    HttpBackend *m_backend;
    Handler m_handler;
    QHash<QTcpSocket *, QPointer<HttpConnection>> m_connections;
    quint64 m_lastConnection = 0;
};
