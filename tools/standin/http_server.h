#pragma once
// The project's one HTTP/1.1 server layer, on loopback only: the test server and the
// stand-in web service both sit on it. Small on purpose: requests with Content-Length
// bodies, keep-alive, and replies that may be written in pieces, late, or cut off.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class HttpConnection;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpPart {
    HttpHeaders headers; // as sent, in order
    QByteArray name;     // form field name from content-disposition (quotes removed)
    QByteArray fileName; // filename from content-disposition, empty when none
    QByteArray body;
};

struct HttpRequest {
    QByteArray method;
    QByteArray path;     // without the query, still percent-encoded
    QByteArray rawQuery; // after "?", as sent; empty when none
    bool hasQuery = false; // a "?" was present
    HttpHeaders headers; // as sent, in order
    QByteArray body;
    quint64 connection = 0; // which connection it came on (1, 2, ... per server)

    // First header of that name, compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Decoded form of the raw query, in order.
    QList<QPair<QString, QString>> queryItems() const;
    // The parts of a multipart/form-data body; empty for any other body.
    QList<HttpPart> parts() const;
};

// Reads requests out of the bytes a connection received, one at a time; no sockets, so it
// can be driven from any byte source. Limits: a head of at most 64 KiB and 200 header lines,
// a Content-Length body of at most 64 MiB; Transfer-Encoding is refused (501).
class HttpRequestParser {
public:
    struct Step {
        enum Kind { NeedMore, Request, Refuse };
        Kind kind = NeedMore;
        HttpRequest request;       // Request: the whole request (connection left 0)
        bool keepAlive = false;    // Request: another request may follow on the connection
        int status = 0;            // Refuse: the status to answer with before closing
        bool sendContinue = false; // NeedMore: the head asked for "100 Continue" first
    };

    void feed(QByteArrayView bytes);
    // The next request from what was fed so far. After a refusal every call refuses again
    // and fed bytes are dropped.
    Step next();
    // Bytes held: not yet read, or read ahead of the request being handled.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    Step readHead();

    QByteArray m_buffer;
    HttpRequest m_request; // head read, body still arriving
    qint64 m_bodyLength = 0;
    bool m_keepAlive = false;
    bool m_inBody = false;
    int m_refused = 0;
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
    void onConnection();
    QTcpServer *m_server;
    Handler m_handler;
    quint64 m_lastConnection = 0;
};
