#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <utility>

class QNetworkReply;

// A reply's body, read as it arrives and never past a limit. A Content-Length over the limit
// aborts the reply at once; so does the first byte past it when the length is not known
// (chunked, or a body that ends with the connection). The reply is then cut on the wire and
// what was read is dropped, so a server that never stops sending costs about the limit in
// memory, not whatever it manages to send until a time-out.
class ReplyBody {
public:
    // Every JSON reply of the web service: far above the largest of a company of 2,000 (the
    // month's register, the lists of everyone).
    static constexpr qint64 kJsonLimit = qint64(32) << 20;
    // An image shown in the app. Photos are taken up to 20 MB.
    static constexpr qint64 kImageLimit = qint64(24) << 20;

    // Watches `reply` from now on; attach it before the event loop turns.
    ReplyBody(QNetworkReply *reply, qint64 limit);
    ReplyBody(const ReplyBody &) = delete;
    ReplyBody &operator=(const ReplyBody &) = delete;

    qint64 limit() const { return m_limit; }
    // The reply was cut for its size.
    bool tooLarge() const { return m_tooLarge; }
    // The whole body (what was read and what the reply still holds); empty once too large.
    QByteArray take();
    // "32 MB": the limit as a user reads it.
    static QString sizeText(qint64 bytes);

private:
    void checkLength();
    void read();
    void cut();

    QPointer<QNetworkReply> m_reply;
    qint64 m_limit;
    QByteArray m_bytes;
    bool m_tooLarge = false;
    QObject m_context; // owns the connections; they end with this
};
