#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Preferences;
class QNetworkAccessManager;

// The one client of the web service. Builds each request (address, query, JSON body,
// headers), waits within two time-out phases, unwraps the reply envelope and turns every
// expected failure into an ApiException. Nothing here retries, caches or queues.
class Api : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds json{25000};
        std::chrono::milliseconds upload{120000};
    };

    explicit Api(Preferences *prefs, QObject *parent = nullptr);
    ~Api() override;

    static QString defaultBase();
    // The address rule: https://, or http:// to a loopback host.
    static bool isAllowedBase(const QString &address);

    QString base() const { return m_base; }
    void loadBase();
    // Throws ApiException("bad_address", "The server address must start with https://")
    // and changes nothing when the cleaned address breaks the address rule.
    void saveBase(const QString &address);

    std::optional<QString> token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    // Called when a 401 JSON reply arrives for a request sent with the token still current
    // (a late 401 for an older session never signs out a newer one).
    std::function<void()> onUnauthorized;
    // The source of the X-App-Network header (the desktop's office network probe); unset or
    // empty text leaves the header out.
    std::function<QString()> networkHeader;
    // Told of each reply read whole and parsed, just before it goes to the caller (the screen
    // benchmark starts its clock here); unset in the app.
    std::function<void(const QUrl &url)> onReplyParsed;

    QCoro::Task<JsonValue> get(QString path, QueryItems query = {});
    QCoro::Task<JsonValue> getMap(QString path, QueryItems query = {});
    QCoro::Task<JsonValue> post(QString path, std::optional<JsonValue> body = std::nullopt);
    QCoro::Task<JsonValue> postMap(QString path, std::optional<JsonValue> body = std::nullopt);
    QCoro::Task<JsonValue> put(QString path, JsonValue body);
    QCoro::Task<JsonValue> putMap(QString path, JsonValue body);
    QCoro::Task<JsonValue> del(QString path);
    QCoro::Task<JsonValue> uploadImages(QString path, QList<UploadFile> files);

    // A value as a map: itself when a JSON object, else an empty object.
    static JsonValue asMap(const JsonValue &value);
    // The page in `data`: the list under `listKey` (or `data` itself when a list), asked for as
    // page `page` of `perPage` after `offset` rows. `has_more`, `total`, `page` and `per_page`
    // are read when the reply holds them; without them more exist when the page was full.
    static ReplyPage pageOf(const JsonValue &data, const char *listKey, int page, int perPage, qsizetype offset);
    // Every id from the service reaches a path through these. A whole number is its decimal
    // text and a text is percent-encoded; anything else (null, a fraction, true, an object, a
    // blank text, "." or "..") gives none, so the caller sends nothing rather than a request
    // to a path that names something else.
    static std::optional<QString> idSegment(const JsonValue &id);
    // `prefix` + the id's segment + `suffix`, or none.
    static std::optional<QString> idPath(const QString &prefix, const JsonValue &id, const QString &suffix = {});
    // The reply envelope of a body that came with HTTP status `status`: the `data` of an ok
    // reply (null when it has none); otherwise throws the ApiException the reply stands for.
    // `onErrorEnvelope` runs just before the throw when the body was a well-formed error
    // envelope (not for a body that is no envelope at all).
    static JsonValue readReply(const QByteArray &bytes, int status, const std::function<void()> &onErrorEnvelope = {});

    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    Timeouts timeouts() const { return m_timeouts; }
    // The largest reply body read (ReplyBody::kJsonLimit); a larger one is cut off and the
    // request fails with bad_response.
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes; }
    qint64 replyLimit() const { return m_replyLimit; }
    QNetworkAccessManager *client() const { return m_client; }

private:
    QCoro::Task<JsonValue> send(QByteArray method, QString path, QueryItems query,
                                std::optional<JsonValue> body);
    // Adds the common headers, sends, waits within both time-out phases and unwraps the reply.
    QCoro::Task<JsonValue> dispatch(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body,
                                    std::chrono::milliseconds timeout);
    JsonValue unwrap(const QByteArray &bytes, int status, const std::optional<QString> &sentToken);
    QUrl requestUrl(const QString &path, const QByteArray &query) const;

    Preferences *m_prefs;
    QNetworkAccessManager *m_client;
    QString m_base;
    std::optional<QString> m_token;
    Timeouts m_timeouts;
    qint64 m_replyLimit;
};
