#include "core/api.h"
#include "core/preferences.h"
#include "core/reply_body.h"
#include "core/tasks.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslError>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <coroutine>
#include <memory>
#include <stdexcept>

ApiException::ApiException(QString c, QString m, int s)
    : code(std::move(c)), message(std::move(m)), status(s), m_what(message.toUtf8()) {}

namespace {

const QString kBaseKey = QStringLiteral("api_base");

ApiException timeoutError()
{
    return ApiException(QStringLiteral("timeout"), QStringLiteral("The server took too long to answer. Please try again."), 0);
}

ApiException networkError()
{
    return ApiException(QStringLiteral("network"), QStringLiteral("Can't reach the server. Check your internet connection."), 0);
}

ApiException badResponse(int status)
{
    return ApiException(QStringLiteral("bad_response"), QStringLiteral("The server sent an unexpected response."), status);
}

// A refused certificate (self-signed, another host's, expired) is never waved through: the
// user is told, and offered no way around it.
ApiException untrustedCertificate()
{
    return ApiException(QStringLiteral("network"),
                        QStringLiteral("The server's certificate was not trusted, so the app did not connect. "
                                       "Check the server address."),
                        0);
}

ApiException secureConnectionFailed()
{
    return ApiException(QStringLiteral("network"), QStringLiteral("A secure connection to the server could not be made."), 0);
}

ApiException tooLarge(int status, qint64 limit)
{
    return ApiException(QStringLiteral("bad_response"),
                        QStringLiteral("The server sent a reply larger than %1, which was not read.")
                            .arg(ReplyBody::sizeText(limit)),
                        status);
}

QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QByteArray toBytes(const std::string &text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The plain text form of a JSON value: a text unchanged, anything else as JSON writes it
// (30, true, 1.5); none for null.
std::optional<QString> textForm(const JsonValue &value)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return fromStd(value.get<std::string>());
    return fromStd(value.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

// The form encoding: letters, digits and -._~ as they are, a blank as "+", the rest as %XX.
QByteArray formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0x0f];
        }
    }
    return out;
}

// Field names and file names inside a part's content-disposition.
QByteArray dispositionText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString out = text;
    out.replace(lineBreak, QStringLiteral("%0D%0A"));
    out.replace(QLatin1Char('"'), QStringLiteral("%22"));
    return out.toUtf8();
}

// The parser itself is iterative, but copying a value recurses once per level of nesting: a
// reply nested far deeper than any record of the service (a few thousand levels) would exhaust
// the stack where the reply's data is handed on.
constexpr int kMaxReplyDepth = 256;

bool nestedTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxReplyDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A body at least this large is parsed on a worker thread: the reply lists of a large company
// (megabytes) held the event loop for seconds; a small one is parsed at once, as handing it
// over would cost more than the parse.
constexpr qsizetype kParseAwayBytes = qsizetype(64) << 10;

// The body as a JSON document; null when it is none or nested too deep. Safe on any thread.
JsonValue parseDocument(const QByteArray &bytes)
{
    if (nestedTooDeep(bytes))
        return JsonValue();
    // The parser rejects invalid UTF-8 as well as broken JSON.
    JsonValue doc = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    return doc.is_discarded() ? JsonValue() : std::move(doc);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Errors the HTTP client reports about the transport itself, as opposed to the ones it
// derives from an HTTP status (those replies are read like any other).
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

enum class ReplyOutcome { Finished, TimedOut, CrossOrigin, Gone };

// Watches one reply through the two time-out phases (headers, then the whole body, each
// with the full time-out) and resumes the waiting coroutine exactly once. A time-out or a
// redirect to another origin aborts the reply on the wire. The resumption is queued, so the
// coroutine never runs inside one of the reply's own signals.
class ReplyWatch {
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds timeout)
        : m_reply(reply), m_origin(reply->request().url()), m_timeout(timeout)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { finish(ReplyOutcome::TimedOut); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { checkHeaders(); });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { checkHeaders(); });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] { finish(ReplyOutcome::Finished); });
        QObject::connect(reply, &QObject::destroyed, &m_context, [this] { finish(ReplyOutcome::Gone); });
#if QT_CONFIG(ssl)
        QObject::connect(reply, &QNetworkReply::sslErrors, &m_context, [this](const QList<QSslError> &errors) {
            m_certificateRefused = m_certificateRefused || !errors.isEmpty();
        });
#endif
        QObject::connect(reply, &QNetworkReply::redirected, &m_context, [this](const QUrl &to) {
            if (sameOrigin(m_origin, m_reply->url().resolved(to)))
                emit m_reply->redirectAllowed();
            else
                finish(ReplyOutcome::CrossOrigin);
        });
        m_timer.start(m_timeout);
    }

    // co_await watch.outcome()
    auto outcome()
    {
        struct Awaiter {
            ReplyWatch *watch;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter)
            {
                watch->m_waiter = waiter;
                if (watch->m_outcome)
                    watch->resumeLater();
            }
            ReplyOutcome await_resume() const { return *watch->m_outcome; }
        };
        return Awaiter{this};
    }

    // The TLS handshake found fault with the server's certificate (the reply then fails).
    bool certificateRefused() const { return m_certificateRefused; }

private:
    void checkHeaders()
    {
        if (m_headersIn || m_outcome || !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        m_headersIn = true;
        m_timer.start(m_timeout); // the body gets the full time-out again
    }

    void finish(ReplyOutcome outcome)
    {
        if (m_outcome)
            return;
        m_outcome = outcome;
        m_timer.stop();
        if ((outcome == ReplyOutcome::TimedOut || outcome == ReplyOutcome::CrossOrigin) && m_reply)
            m_reply->abort(); // emits finished, which is ignored now
        if (m_waiter)
            resumeLater();
    }

    void resumeLater()
    {
        QTimer::singleShot(0, &m_context, [waiter = m_waiter] { waiter.resume(); });
    }

    QPointer<QNetworkReply> m_reply;
    QUrl m_origin;
    std::chrono::milliseconds m_timeout;
    QObject m_context; // owns every connection above; they end with the watch
    QTimer m_timer;
    bool m_headersIn = false;
    bool m_certificateRefused = false;
    std::optional<ReplyOutcome> m_outcome;
    std::coroutine_handle<> m_waiter;
};

// Replies are freed through the event loop, never inside their own signals.
struct ReplyHolder {
    QPointer<QNetworkReply> reply;
    ~ReplyHolder()
    {
        if (reply)
            reply->deleteLater();
    }
};

QByteArray makeBoundary(const QList<UploadFile> &files)
{
    for (;;) {
        QByteArray boundary = "quorvane-";
        for (int i = 0; i < 4; ++i)
            boundary += QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        bool clash = false;
        for (const UploadFile &f : files)
            clash = clash || f.bytes.contains(boundary);
        if (!clash)
            return boundary;
    }
}

// readReply's second half: the envelope of a parsed body (null: none that parsed).
JsonValue readEnvelope(JsonValue doc, int status, const std::function<void()> &onErrorEnvelope)
{
    if (!doc.is_object())
        throw badResponse(status);
    const auto ok = doc.find("ok");
    if (ok != doc.end() && ok->is_boolean() && ok->get<bool>()) {
        const auto data = doc.find("data");
        // Moved out: a copy of a large company's list cost as much as its parse.
        return data == doc.end() ? JsonValue() : JsonValue(std::move(*data));
    }
    const auto errorIt = doc.find("error");
    const JsonValue error = errorIt != doc.end() && errorIt->is_object() ? *errorIt : JsonValue::object();
    if (onErrorEnvelope)
        onErrorEnvelope();
    const auto field = [&error](const char *name) {
        const auto it = error.find(name);
        return it == error.end() ? std::nullopt : textForm(*it);
    };
    throw ApiException(field("code").value_or(QStringLiteral("unknown")),
                       field("message").value_or(QStringLiteral("Something went wrong. Please try again.")), status);
}

// Api::asMap of a reply of its own, moved: a large company's reply copied took as long as its
// parse.
JsonValue mapOf(JsonValue value) { return value.is_object() ? std::move(value) : JsonValue::object(); }

// The hook run before a reply's error is thrown: only the session that sent the request may be
// signed out by its 401.
std::function<void()> signOutOn401(const Api &api, int status, const std::optional<QString> &sentToken)
{
    return [&api, status, sentToken] {
        if (status == 401 && sentToken && api.token() == sentToken && api.onUnauthorized) {
            const std::function<void()> hook = api.onUnauthorized;
            hook();
        }
    };
}

} // namespace

Api::Api(Preferences *prefs, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(new QNetworkAccessManager(this)), m_base(defaultBase()),
      m_replyLimit(ReplyBody::kJsonLimit)
{
}

Api::~Api() = default;

QString Api::defaultBase() { return QStringLiteral("https://attendance.quorvane.app/app/api"); }

bool Api::isAllowedBase(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress ip;
    return ip.setAddress(host) && ip.isLoopback();
}

void Api::loadBase()
{
    const std::optional<QString> stored = m_prefs ? m_prefs->getString(kBaseKey) : std::nullopt;
    // A stored address that breaks the address rule counts as none.
    m_base = stored && isAllowedBase(*stored) ? *stored : defaultBase();
}

void Api::saveBase(const QString &address)
{
    QString cleaned = address.trimmed();
    while (cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        cleaned = defaultBase();
    if (!isAllowedBase(cleaned))
        throw ApiException(QStringLiteral("bad_address"), QStringLiteral("The server address must start with https://"), 0);
    m_base = cleaned;
    if (m_prefs)
        m_prefs->setString(kBaseKey, cleaned);
}

QUrl Api::requestUrl(const QString &path, const QByteArray &query) const
{
    QString text = m_base + path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + QString::fromLatin1(query);
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        throw std::runtime_error("The request address could not be parsed: " + text.toStdString());
    return url;
}

QCoro::Task<JsonValue> Api::send(QByteArray method, QString path, QueryItems query, std::optional<JsonValue> body)
{
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        const std::optional<QString> text = textForm(value);
        if (!text || text->isEmpty())
            continue;
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += formEncode(key) + '=' + formEncode(*text);
    }
    QNetworkRequest request(requestUrl(path, encoded));
    std::optional<QByteArray> bytes;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        bytes = toBytes(body->dump(-1, ' ', false, JsonValue::error_handler_t::replace));
    }
    co_return co_await dispatch(std::move(request), std::move(method), std::move(bytes), m_timeouts.json);
}

QCoro::Task<JsonValue> Api::dispatch(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body,
                                     std::chrono::milliseconds timeout)
{
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-App-Version", "1.8.0");
    request.setRawHeader("X-App-Platform", "windows");
    const QString network = networkHeader ? networkHeader() : QString();
    if (!network.isEmpty())
        request.setRawHeader("X-App-Network", network.toUtf8());
    const std::optional<QString> sentToken = m_token;
    if (sentToken)
        request.setRawHeader("Authorization", "Bearer " + sentToken->toUtf8());
    // Redirects are checked one by one so that the token never leaves the server's origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The header set is fixed: no cookies go out and none are kept.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    ReplyHolder holder;
    if (method == "GET")
        holder.reply = m_client->get(request);
    else if (method == "POST")
        holder.reply = m_client->post(request, body.value_or(QByteArray()));
    else if (method == "PUT")
        holder.reply = m_client->put(request, body.value_or(QByteArray()));
    else if (method == "DELETE")
        holder.reply = m_client->deleteResource(request);
    else
        holder.reply = m_client->sendCustomRequest(request, method, body.value_or(QByteArray()));

    const auto self = watch(this);
    ReplyBody replyBody(holder.reply, m_replyLimit);
    ReplyOutcome outcome;
    bool certificateRefused = false;
    {
        ReplyWatch watch(holder.reply, timeout);
        outcome = co_await watch.outcome();
        certificateRefused = watch.certificateRefused();
    }
    if (!alive(self) || outcome == ReplyOutcome::Gone)
        throw networkError(); // the client was shut down with the request still open
    if (replyBody.tooLarge())
        throw tooLarge(holder.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), replyBody.limit());
    if (outcome == ReplyOutcome::TimedOut)
        throw timeoutError();
    if (outcome == ReplyOutcome::CrossOrigin)
        throw networkError();

    QNetworkReply *reply = holder.reply;
    if (reply->error() == QNetworkReply::SslHandshakeFailedError)
        throw certificateRefused ? untrustedCertificate() : secureConnectionFailed();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw networkError();
    const int statusCode = status.toInt();
    QByteArray bytes = replyBody.take();
    JsonValue data;
    if (bytes.size() >= kParseAwayBytes) {
        // Handed back through shared memory: a future's result is a copy.
        const auto parsed = std::make_shared<JsonValue>();
        QFuture<void> parsing = QtConcurrent::run([parsed, bytes = std::move(bytes)]() noexcept {
            try {
                *parsed = parseDocument(bytes);
            } catch (...) {
                *parsed = JsonValue(); // out of memory: a bad response, as a broken body is
            }
        });
        co_await std::move(parsing);
        if (!alive(self))
            throw networkError(); // the client was shut down while the body was parsed
        data = readEnvelope(std::move(*parsed), statusCode, signOutOn401(*this, statusCode, sentToken));
    } else {
        data = unwrap(bytes, statusCode, sentToken);
    }
    if (onReplyParsed)
        onReplyParsed(request.url());
    co_return data;
}

JsonValue Api::unwrap(const QByteArray &bytes, int status, const std::optional<QString> &sentToken)
{
    return readReply(bytes, status, signOutOn401(*this, status, sentToken));
}

JsonValue Api::readReply(const QByteArray &bytes, int status, const std::function<void()> &onErrorEnvelope)
{
    return readEnvelope(parseDocument(bytes), status, onErrorEnvelope);
}

ReplyPage Api::pageOf(const JsonValue &data, const char *listKey, int page, int perPage, qsizetype offset)
{
    ReplyPage out;
    out.page = page;
    out.perPage = perPage;
    const JsonValue *list = &data;
    if (data.is_object()) {
        const auto it = data.find(listKey);
        list = it == data.end() ? nullptr : &*it;
    }
    if (list && list->is_array())
        out.rows.assign(list->begin(), list->end());
    const auto number = [&data](const char *key) -> std::optional<qint64> {
        if (!data.is_object())
            return std::nullopt;
        const auto it = data.find(key);
        if (it == data.end() || !it->is_number())
            return std::nullopt;
        if (!it->is_number_float())
            return it->get<qint64>();
        // A real beyond the 64-bit range (1e300) saturates rather than converting undefined.
        const double value = it->get<double>();
        if (value >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (value <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(value);
    };
    const auto toInt = [](qint64 value) {
        return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    if (const auto p = number("page"))
        out.page = toInt(*p);
    if (const auto n = number("per_page"); n && *n > 0)
        out.perPage = toInt(*n);
    out.total = number("total");
    const auto more = data.is_object() ? data.find("has_more") : data.end();
    if (data.is_object() && more != data.end() && more->is_boolean())
        out.hasMore = more->get<bool>();
    else if (out.total)
        out.hasMore = offset + qsizetype(out.rows.size()) < *out.total;
    else
        out.hasMore = out.perPage > 0 && qsizetype(out.rows.size()) >= out.perPage;
    return out;
}

QCoro::Task<JsonValue> Api::get(QString path, QueryItems query)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<JsonValue> Api::getMap(QString path, QueryItems query)
{
    co_return mapOf(co_await get(std::move(path), std::move(query)));
}

QCoro::Task<JsonValue> Api::post(QString path, std::optional<JsonValue> body)
{
    // Every POST carries a JSON body.
    if (!body)
        body = JsonValue::object();
    QueryItems none;
    co_return co_await send("POST", std::move(path), std::move(none), std::move(body));
}

QCoro::Task<JsonValue> Api::postMap(QString path, std::optional<JsonValue> body)
{
    co_return mapOf(co_await post(std::move(path), std::move(body)));
}

QCoro::Task<JsonValue> Api::put(QString path, JsonValue body)
{
    QueryItems none;
    co_return co_await send("PUT", std::move(path), std::move(none), std::move(body));
}

QCoro::Task<JsonValue> Api::putMap(QString path, JsonValue body)
{
    co_return mapOf(co_await put(std::move(path), std::move(body)));
}

QCoro::Task<JsonValue> Api::del(QString path)
{
    QueryItems none;
    co_return co_await send("DELETE", std::move(path), std::move(none), std::nullopt);
}

QCoro::Task<JsonValue> Api::uploadImages(QString path, QList<UploadFile> files)
{
    const QByteArray boundary = makeBoundary(files);
    QByteArray body;
    for (const UploadFile &file : files) {
        body += "--" + boundary + "\r\n";
        body += "content-type: application/octet-stream\r\n";
        body += "content-disposition: form-data; name=\"" + dispositionText(QStringLiteral("files[]")) + "\"; filename=\""
            + dispositionText(file.name) + "\"\r\n\r\n";
        body += file.bytes;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";

    QNetworkRequest request(requestUrl(path, {}));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    co_return mapOf(co_await dispatch(std::move(request), "POST", std::move(body), m_timeouts.upload));
}

JsonValue Api::asMap(const JsonValue &value) { return value.is_object() ? value : JsonValue::object(); }

std::optional<QString> Api::idSegment(const JsonValue &id)
{
    if (id.is_number_integer())
        return fromStd(id.dump());
    if (id.is_number_float()) {
        const double value = id.get<double>();
        // Whole and within the range where a double still counts every integer.
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 9007199254740992.0)
            return std::nullopt;
        return QString::number(qint64(value));
    }
    if (!id.is_string())
        return std::nullopt;
    const QString text = fromStd(id.get<std::string>());
    if (text.trimmed().isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QString> Api::idPath(const QString &prefix, const JsonValue &id, const QString &suffix)
{
    const std::optional<QString> segment = idSegment(id);
    if (!segment)
        return std::nullopt;
    return prefix + *segment + suffix;
}
