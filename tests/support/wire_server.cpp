#include "support/wire_server.h"

#include "support/wine.h"

#include <QFile>

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {

// Made for the suites only (EC P-256, CN and IP address 127.0.0.1, valid 2000-2199); it
// guards nothing.
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgMZqOxrCR0DUafEMd
GQ2cFFFvXLQcrxRU6IPKUsBq4OChRANCAARwa2b0wmlGPiX4e70AVMEEkm8WL853
ZpxKy9E42GBak3RY1N3YO9i+u06NmuFqYCZaVsEA9X8ZPC0LV0kyw9g6
-----END PRIVATE KEY-----
)";
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBUDCB9qADAgECAhQGyayQ7W3VR7OQfmSYtaxeR3gGEzAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEw
MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABHBrZvTCaUY+Jfh7vQBUwQSSbxYvzndmnErL0TjYYFqTdFjU3dg72L67
To2a4WpgJlpWwQD1fxk8LQtXSTLD2DqjJDAiMA8GA1UdEwEB/wQFMAMBAf8wDwYD
VR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEA+3iJypASnRTyBD7Y/D1c
R5M8nDM2md/Y3L4LpyVYheQCIQCMpcpVAveRChfuVK55lj3GjCUvpapQDm6Cvy0D
OR8BFA==
-----END CERTIFICATE-----
)";

constexpr qint64 kPiece = 256 * 1024;
// The filler is written only while less than this waits in the socket, so what was sent is
// close to what the client took.
constexpr qint64 kInFlight = 1024 * 1024;
// A buffer's largest size where the kernel does not say.
constexpr qint64 kUnknownBuffer = qint64(8) << 20;

} // namespace

// Where one connection's reply stands.
struct WireServer::Progress {
    QByteArray request;
    bool answering = false;
    qint64 fillerLeft = 0;
    bool done = false; // everything written; the server closes
};

qint64 WireServer::bufferSlack()
{
    // The largest size TCP may grow a buffer to is the third figure of these files. Wine
    // runs on the host's kernel and reaches its files through drive Z:.
    const auto largest = [](const char *name) -> qint64 {
        QFile file(QString::fromLatin1(runningUnderWine() ? "Z:/proc/sys/net/ipv4/" : "/proc/sys/net/ipv4/") +
                   QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            return kUnknownBuffer;
        const QList<QByteArray> figures = file.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 value = figures.size() == 3 ? figures.at(2).toLongLong(&ok) : 0;
        return ok ? value : kUnknownBuffer;
    };
    return largest("tcp_rmem") + largest("tcp_wmem") + kInFlight;
}

QSslCertificate WireServer::certificate() { return QSslCertificate(QByteArray(kCertificate), QSsl::Pem); }

WireServer::WireServer(Reply reply, Tls tls, QObject *parent)
    : QObject(parent), m_reply(std::move(reply)), m_tls(tls)
{
    if (tls == Tls::selfSigned) {
        auto *server = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate());
        config.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    m_server->listen(QHostAddress::LocalHost, 0);
}

WireServer::~WireServer() = default;

bool WireServer::isListening() const { return m_server->isListening(); }

quint16 WireServer::port() const { return m_server->serverPort(); }

QString WireServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls == Tls::none ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(port());
}

void WireServer::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    auto progress = std::make_shared<Progress>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, progress] {
        progress->request += socket->readAll();
        if (progress->answering || !progress->request.contains("\r\n\r\n"))
            return;
        progress->answering = true;
        ++m_requests;
        const Reply &r = m_reply;
        const qint64 size = r.body.size() + r.filler + r.tail.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Reply\r\nContent-Type: application/json\r\n"
                                                                           "Connection: close\r\n";
        if (r.framing == Framing::length)
            head += "Content-Length: " + QByteArray::number(r.announced >= 0 ? r.announced : size) + "\r\n";
        else if (r.framing == Framing::chunked)
            head += "Transfer-Encoding: chunked\r\n";
        socket->write(head + "\r\n");
        progress->fillerLeft = r.filler;
        send(socket, r.body);
        pump(socket, *progress);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, progress] { pump(socket, *progress); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, progress] {
        if (!progress->done)
            ++m_closedByClient;
        socket->deleteLater();
    });
}

void WireServer::send(QTcpSocket *socket, const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    if (m_reply.framing == Framing::chunked)
        socket->write(QByteArray::number(payload.size(), 16) + "\r\n" + payload + "\r\n");
    else
        socket->write(payload);
    m_sent += payload.size();
}

void WireServer::pump(QTcpSocket *socket, Progress &progress)
{
    if (!progress.answering || progress.done || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    const auto waiting = [socket, tls] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (progress.fillerLeft > 0 && waiting() < kInFlight) {
        const qint64 n = qMin(kPiece, progress.fillerLeft);
        send(socket, QByteArray(n, 'x'));
        progress.fillerLeft -= n;
    }
    if (progress.fillerLeft > 0 || !m_reply.ends)
        return;
    send(socket, m_reply.tail);
    if (m_reply.framing == Framing::chunked)
        socket->write("0\r\n\r\n");
    progress.done = true;
    socket->disconnectFromHost(); // after what is written has gone out
}
