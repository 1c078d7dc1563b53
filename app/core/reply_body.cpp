#include "core/reply_body.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
constexpr qint64 kReadAhead = qint64(1) << 20;
}

ReplyBody::ReplyBody(QNetworkReply *reply, qint64 limit) : m_reply(reply), m_limit(limit)
{
    if (!reply)
        return;
    // The HTTP client's own thread reads no further ahead than this of what was taken here,
    // so a fast sender piles nothing up in the event queue while this thread is busy.
    reply->setReadBufferSize(kReadAhead);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { checkLength(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { read(); });
}

void ReplyBody::checkLength()
{
    if (m_tooLarge || !m_reply)
        return;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || length < 0)
        return;
    if (length > m_limit)
        cut();
    else if (m_bytes.isEmpty())
        m_bytes.reserve(length); // one block, not a doubling series up to it
}

void ReplyBody::read()
{
    if (m_tooLarge || !m_reply)
        return;
    // What has come, as far as the limit and one byte more: that byte is enough to know.
    // (QIODevice::read sets aside all it is asked for, so it is never asked for more.)
    const qint64 room = m_limit - m_bytes.size() + 1;
    m_bytes += m_reply->read(qMin(m_reply->bytesAvailable(), room));
    if (m_bytes.size() > m_limit)
        cut();
}

void ReplyBody::cut()
{
    m_tooLarge = true;
    m_bytes = QByteArray();
    if (m_reply)
        m_reply->abort();
}

QByteArray ReplyBody::take()
{
    read();
    return m_tooLarge ? QByteArray() : std::exchange(m_bytes, QByteArray());
}

QString ReplyBody::sizeText(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes >> 20); }
