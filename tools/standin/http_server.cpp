/*
 * Serves HTTP/1.x on a loopback port, turning socket bytes into requests for one handler and the
 * handler's answers back into bytes. Each accepted socket gets a connection object, which feeds a
 * parser and hands on one complete request together with a shared responder. The responder writes
 * the reply and reports how it ended; the connection then parses the next buffered request, or
 * closes. A responder released without a finished reply cuts its connection, so no request is left
 * hanging. Broken or oversized requests are answered by the connection itself and do not reach the
 * handler.
 */
#include "http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Limits that keep a broken or hostile peer from growing memory without end.
constexpr qsizetype kMaxHead = 64 * 1024;
// Counts header lines only; the check in readHead() adds one for the request line.
constexpr int kMaxHeaderCount = 200;
// Tested against the announced Content-Length, so a larger body is refused as soon as its head is
// read.
constexpr qint64 kMaxBody = 64 * 1024 * 1024;

// A status not listed still gets a phrase, so the status line keeps its three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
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

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
// below 0x20, and make UTF-8 text look like control characters.
bool hasControlChars(QByteArrayView text, bool allowTab)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7f)
            return true;
    }
    return false;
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
    // Each round reads one parameter. For form-data; name="a\"b;c"; filename=x.txt the first gives
    // name with a"b;c, since a semicolon inside quotes does not end the value, and the second
    // gives filename with x.txt.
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
                    // The backslash is dropped and the character after it taken literally, so an
                    // escaped quote does not end the value.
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
        // A parameter without "=" is kept with an empty value; one without a name is dropped.
        if (!name.isEmpty())
            out.append({name, param});
    }
    return out;
}

// An exact comparison is enough because headerParams() has lower-cased the names. The first of
// several equal names wins.
QByteArray paramValue(const QList<QPair<QByteArray, QByteArray>> &params, QByteArrayView name)
{
    for (const auto &p : params) {
        if (p.first == name)
            return p.second;
    }
    return {};
}

// The header may be repeated and each value may be a comma-separated list, so "keep-alive, Close"
// contains the token "close".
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
    // A part without headers starts directly with the blank line that would have ended them, so
    // there is no double line break to look for.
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
            // Lines without a name before the colon are passed over here, whereas readHead()
            // refuses the whole request for one.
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

// Tells a header with an empty value from a missing one; header() returns empty bytes for both.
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
    // Plus signs become blanks before the percent codes are decoded, so an encoded plus survives:
    // a+b%2Bc gives "a b+c". Decoding comes after the splitting for the same reason: an encoded &
    // or = stays part of its text.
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

    // The line break before a later delimiter belongs to the delimiter, not to the part's content.
    // The first delimiter may open the body without one.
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
    // At the top of each round pos stands on the dashes of a delimiter. With boundary X and the
    // body --X, line break, "A: b", blank line, "hi", line break, --X--, the first part spans
    // bytes 5 to 14, pos moves to 17, and the two dashes at 20 end the loop.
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

// ---- HttpRequestParser ----

void HttpRequestParser::feed(QByteArrayView bytes)
{
    if (!m_refused)
        m_buffer.append(bytes);
}

HttpRequestParser::Step HttpRequestParser::next()
{
    Step step;
    // A refusal is final: once the framing is in doubt, there is no telling where another request
    // would start. feed() drops further bytes for the same reason.
    if (m_refused) {
        step.kind = Step::Refuse;
        step.status = m_refused;
        return step;
    }
    // The head is parsed once. While its body is arriving, later calls skip this block and only
    // compare sizes.
    if (!m_inBody) {
        step = readHead();
        if (step.kind == Step::Refuse) {
            m_refused = step.status;
            m_buffer.clear();
        }
        if (step.kind != Step::Request)
            return step;
        // The head alone is not a request for the caller yet. The step goes back to NeedMore but
        // keeps sendContinue, which is therefore reported just once per request.
        step.kind = Step::NeedMore;
    }
    if (m_buffer.size() < m_bodyLength)
        return step;
    step.kind = Step::Request;
    step.sendContinue = false;
    step.request = std::move(m_request);
    m_request = HttpRequest();
    step.request.body = m_buffer.left(m_bodyLength);
    // Bytes beyond the body belong to the next request and stay in the buffer for the next call.
    m_buffer.remove(0, m_bodyLength);
    step.keepAlive = m_keepAlive;
    m_inBody = false;
    return step;
}

// Reads the request line and headers when they are complete: Request when the head was read
// (its body may still be to come), NeedMore or Refuse otherwise.
HttpRequestParser::Step HttpRequestParser::readHead()
{
    Step step;
    const auto refuse = [&step](int status) {
        step.kind = Step::Refuse;
        step.status = status;
        return step;
    };
    // Empty lines before a request line are allowed (leftovers of an earlier request).
    qsizetype start = 0;
    while (start < m_buffer.size() && (m_buffer[start] == '\r' || m_buffer[start] == '\n'))
        ++start;
    if (start > 0)
        m_buffer.remove(0, start);

    QList<QByteArray> lines;
    qsizetype pos = 0;
    qsizetype headEnd = -1;
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', pos);
        if (nl < 0)
            break;
        QByteArray line = m_buffer.mid(pos, nl - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl + 1;
        if (line.isEmpty()) {
            headEnd = pos;
            break;
        }
        lines.append(line);
    }
    if (headEnd < 0) {
        // Bytes that can never start a request (a TLS hello, binary noise) are refused
        // at once rather than waited on.
        const qsizetype firstEnd = lines.isEmpty() ? m_buffer.size() : m_buffer.indexOf('\n');
        QByteArrayView first = QByteArrayView(m_buffer).first(firstEnd);
        if (first.endsWith('\r'))
            first.chop(1);
        if (hasControlChars(first, false))
            return refuse(400);
        if (m_buffer.size() > kMaxHead)
            return refuse(431);
        return step;
    }
    if (headEnd > kMaxHead || lines.size() > kMaxHeaderCount + 1)
        return refuse(431);
    // The buffer must start at the body from here on: the Expect check below and next() both
    // compare its size with the body length.
    m_buffer.remove(0, headEnd);

    HttpRequest request;
    // A first line exists, because leading line breaks were removed above. Splitting at single
    // blanks makes the form strict: two blanks in a row give a fourth piece and a 400.
    const QList<QByteArray> first = lines.first().split(' ');
    if (first.size() != 3 || !isToken(first[0]) || !first[1].startsWith('/') || hasControlChars(first[1], false)
        || (first[2] != "HTTP/1.1" && first[2] != "HTTP/1.0"))
        return refuse(400);
    request.method = first[0];
    const QByteArray &target = first[1];
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    // Keeps "/a?" apart from "/a", which both have an empty rawQuery.
    request.hasQuery = q >= 0;
    request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no blanks inside a name, no control characters in a value.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))
            || hasControlChars(QByteArrayView(line).sliced(colon + 1), true))
            return refuse(400);
        request.headers.append({line.left(colon), trimBlanks(QByteArrayView(line).sliced(colon + 1))});
    }

    // Body lengths are taken from Content-Length alone, so a body framed in another way could not
    // be told from the request after it.
    if (request.hasHeader("Transfer-Encoding"))
        return refuse(501);
    qint64 length = 0;
    bool seen = false;
    for (const auto &h : request.headers) {
        if (!sameName(h.first, "Content-Length"))
            continue;
        // Repeated lengths are accepted if they agree: "5, 5" means 5, while "5, 6" is refused.
        // Signs and empty pieces fail the digit test, and at most 18 digits fit a qint64 without
        // overflow. Without the header the length stays 0.
        for (const QByteArray &piece : h.second.split(',')) {
            const QByteArray digits = trimBlanks(piece);
            bool ok = !digits.isEmpty() && digits.size() <= 18;
            for (char c : digits)
                ok = ok && c >= '0' && c <= '9';
            const qint64 value = ok ? digits.toLongLong(&ok) : -1;
            if (!ok || (seen && value != length))
                return refuse(400);
            length = value;
            seen = true;
        }
    }
    if (length > kMaxBody)
        return refuse(413);
    // HTTP/1.0 requests get one reply and a close, whatever their Connection header says.
    m_keepAlive = first[2] == "HTTP/1.1" && !headerHasToken(request.headers, "Connection", "close");
    // Clients that ask first (curl with larger bodies) are told to go on.
    step.sendContinue = length > 0 && m_buffer.size() < length && headerHasToken(request.headers, "Expect", "100-continue");
    m_request = std::move(request);
    m_bodyLength = length;
    m_inBody = true;
    step.kind = Step::Request;
    return step;
}

// ---- HttpConnection ----

// One accepted connection. Requests are read one at a time: the next one is parsed only when
// the reply to the previous one is complete, so replies leave in request order even when a
// client sends several requests back to back.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket *socket, quint64 id, std::function<void(const HttpRequest &, std::shared_ptr<HttpResponder>)> dispatch,
                   QObject *parent)
        : QObject(parent), m_socket(socket), m_id(id), m_dispatch(std::move(dispatch))
    {
        // The connection owns the socket from here on, so deleting the connection deletes the
        // socket too.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        // Deletion is deferred because the signal comes from the socket, which must not be
        // destroyed inside its own call.
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                deleteLater();
        });
        // Data that arrived before the signal was connected would not announce itself again. The
        // timer runs the read after the constructor has returned.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
    }

    void cut()
    {
        // Set before abort(), which can emit signals at once, so that whatever they run finds the
        // connection closed.
        m_closing = true;
        m_socket->abort();
        deleteLater();
    }

private:
    void onReadyRead()
    {
        if (m_closing) {
            m_socket->readAll();
            return;
        }
        // Bytes are stored even while a reply is pending; process() gets to them after that reply.
        m_parser.feed(m_socket->readAll());
        if (m_busy) {
            // A client far ahead of its replies: cap what is held for it.
            if (m_parser.buffered() > kMaxHead + kMaxBody)
                cut();
            return;
        }
        process();
    }

    // Hands over at most one request; the next waits for this one's reply (replyFinished).
    void process()
    {
        if (m_busy || m_closing)
            return;
        HttpRequestParser::Step step = m_parser.next();
        switch (step.kind) {
        case HttpRequestParser::Step::NeedMore:
            if (step.sendContinue)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            return;
        case HttpRequestParser::Step::Refuse:
            refuse(step.status);
            return;
        case HttpRequestParser::Step::Request:
            step.request.connection = m_id;
            m_keepAlive = step.keepAlive;
            dispatchCurrent(std::move(step.request));
            return;
        }
    }

    void dispatchCurrent(HttpRequest request)
    {
        // Set before the handler runs, since it may answer inside the call and replyFinished()
        // then clears the flag again.
        m_busy = true;
        auto responder = std::make_shared<HttpResponder>(m_socket);
        // Must be in place before the dispatch, because a handler that answers at once writes the
        // Connection header from it.
        responder->m_keepAlive = m_keepAlive;
        // The handler may keep the responder longer than the connection lives; the guarded pointer
        // turns a late ending into a no-op.
        QPointer<HttpConnection> self(this);
        responder->m_finished = [self](HttpResponder::End end) {
            if (self)
                self->replyFinished(end);
        };
        // The connection keeps no reference of its own, so the handler's last copy going away is
        // what triggers the cut for an unanswered request.
        m_dispatch(request, std::move(responder));
    }

    void replyFinished(HttpResponder::End end)
    {
        // After a short reply the connection cannot be reused, since the client would read the
        // next reply as the missing bytes; closing shows it where the data ended. For a cut the
        // socket is already aborted, so only the object is left to remove.
        if (end != HttpResponder::End::complete || !m_keepAlive) {
            m_closing = true;
            if (end == HttpResponder::End::cut)
                deleteLater();
            else
                m_socket->disconnectFromHost(); // after what is still queued went out
            return;
        }
        m_busy = false;
        // Not inline: the handler that answered may still be running.
        QTimer::singleShot(0, this, [this] {
            // New data may have started the next request, or the connection may have closed,
            // before this timer ran.
            if (!m_busy && !m_closing)
                process();
        });
    }

    void refuse(int status)
    {
        const QByteArray text = reasonPhrase(status);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + text
                        + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(text.size() + 1)
                        + "\r\nConnection: close\r\n\r\n" + text + '\n');
        m_closing = true;
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    quint64 m_id;
    std::function<void(const HttpRequest &, std::shared_ptr<HttpResponder>)> m_dispatch;
    HttpRequestParser m_parser;
    bool m_busy = false;
    // Goes to true once and stays there; later input is read and thrown away.
    bool m_closing = false;
    bool m_keepAlive = false;
};

// ---- HttpResponder ----

HttpResponder::HttpResponder(QTcpSocket *socket) : m_socket(socket) {}

// Covers handlers that drop the request or give up halfway. After a finished reply there is
// nothing left to do.
HttpResponder::~HttpResponder()
{
    if (!m_done)
        abort();
}

// Content-Length is added here for each reply, so one among the given headers would go out twice.
// On a connection that stays open the client finds the end of the body by this number.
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
    // A remaining count of zero or more means writeHead() has run, so a second answer is ignored.
    // If the peer has gone, nothing is marked done, and the destructor later reports the cut.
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
    // A negative length counts as zero, and a reply of zero length is complete with its head,
    // without a call to writeBody().
    m_remaining = qMax<qint64>(0, contentLength);
    writeHeadLines(status, headers, m_remaining);
    if (m_remaining == 0)
        complete();
}

void HttpResponder::writeBody(const QByteArray &chunk)
{
    if (m_done || m_remaining < 0 || !isOpen())
        return;
    // Never writes past the announced length, as the surplus would be read as the start of the
    // next reply. With 10 bytes announced, chunks of 6 and 7 send 6 and 4, and the reply
    // completes.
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
    // Marked before the socket is aborted, so that calls coming back through its signals find the
    // reply ended.
    m_done = true;
    if (m_socket)
        m_socket->abort();
    finish(End::cut);
}

// Ends a reply before its announced length but lets the bytes already written go out, unlike
// abort(), which discards them.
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
    // The callback is taken out before it is called, so it runs at most once even if it leads back
    // here.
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

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(quint16 port, const QHostAddress &address)
{
    // Only loopback addresses are accepted, so other machines cannot connect. The wildcard address
    // is refused as well, with the same false as a port that cannot be opened.
    if (!address.isLoopback())
        return false;
    return m_server->listen(address, port);
}

// Reports the port actually bound, which matters after listen() with port 0, where the system
// picks one.
quint16 HttpServer::port() const { return m_server->serverPort(); }

void HttpServer::close()
{
    // Listening stops first, so no connection can join while the existing ones are cut.
    m_server->close();
    const QObjectList kids = children();
    for (QObject *child : kids) {
        // The children include the QTcpServer, which the cast filters out. cut() defers its
        // deletion, so the objects in the list stay valid during the loop.
        if (auto *connection = dynamic_cast<HttpConnection *>(child))
            connection->cut();
    }
}

void HttpServer::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // A reply is handed to the system in pieces; held back until the earlier ones are
        // acknowledged, as the system does by default, the last piece waited out the client's
        // delayed acknowledgement (40 ms) on every reply of more than a few pieces.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Being a child of the server is what lets close() find the connection. The handler is
        // looked up at each request, so one set after the connection was accepted is used too.
        new HttpConnection(socket, ++m_lastConnection, [this](const HttpRequest &request, std::shared_ptr<HttpResponder> responder) {
            if (m_handler)
                m_handler(request, std::move(responder));
            // With no handler the responder is dropped here, which closes the connection.
        }, this);
    }
}
