#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for replies the scripted server cannot give: a body
// pushed as fast as the client takes it, chunked or with no length at all, and TLS with the
// suites' own self-signed certificate (for 127.0.0.1 only). Every request gets the same reply.
//
//   WireServer::Reply endless;
//   endless.framing = WireServer::Framing::chunked;
//   endless.filler = 200 << 20; // 200 MiB of "x" after the body ...
//   endless.ends = false;       // ... and then the reply is held open, never finished
//   WireServer server(endless);
//   ... the client gives up; server.bodyBytesSent() says how much it took first.
#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QTcpServer;
class QTcpSocket;

class WireServer : public QObject {
    Q_OBJECT
public:
    enum class Framing {
        length,  // Content-Length (`announced`, or the whole body's size)
        chunked, // Transfer-Encoding: chunked
        close,   // neither: the body ends when the connection does
    };
    struct Reply {
        int status = 200;
        Framing framing = Framing::length;
        QByteArray body = R"({"ok":true,"data":{}})"; // sent first
        qint64 filler = 0;         // then this many bytes of "x", as fast as the client reads
        QByteArray tail;           // then these
        qint64 announced = -1;     // Content-Length for Framing::length; -1: the real size
        bool ends = true;          // false: after the filler the reply stays open, unfinished
    };
    enum class Tls { none, selfSigned };

    explicit WireServer(Reply reply, Tls tls = Tls::none, QObject *parent = nullptr);
    ~WireServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", or https:// with TLS.
    QString base() const;
    // The certificate the TLS server presents, for a suite that trusts it.
    static QSslCertificate certificate();

    // Body bytes that left for the client's side of the connection, over all connections.
    qint64 bodyBytesSent() const { return m_sent; }
    // What can have left beyond what the client read before it cut the connection: the
    // kernel's largest send and receive buffers (tuned per machine, 4 to 64 MB and more) and
    // what this server keeps waiting in its socket.
    static qint64 bufferSlack();
    int requests() const { return m_requests; }
    // Connections the client closed or cut (a finished reply closes none).
    int closedByClient() const { return m_closedByClient; }

private:
    struct Progress;
    void serve(QTcpSocket *socket);
    void send(QTcpSocket *socket, const QByteArray &payload);
    void pump(QTcpSocket *socket, Progress &progress);

    Reply m_reply;
    Tls m_tls;
    QTcpServer *m_server;
    qint64 m_sent = 0;
    int m_requests = 0;
    int m_closedByClient = 0;
};
