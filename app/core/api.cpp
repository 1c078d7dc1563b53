// Placeholder until the client lands: compiles and links, every request fails.
#include "core/api.h"
#include "core/preferences.h"

#include <QNetworkAccessManager>

std::function<QString()> Api::networkHeader;

ApiException::ApiException(QString c, QString m, int s)
    : code(std::move(c)), message(std::move(m)), status(s), m_what(message.toUtf8()) {}

Api::Api(Preferences *prefs, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(new QNetworkAccessManager(this)), m_base(defaultBase()) {}
Api::~Api() = default;
QString Api::defaultBase() { return QStringLiteral("https://attendance.quorvane.app/app/api"); }
bool Api::isAllowedBase(const QString &) { return true; }
void Api::loadBase() {}
void Api::saveBase(const QString &a) { m_base = a; }
QCoro::Task<JsonValue> Api::send(QByteArray, QString, QueryItems, std::optional<JsonValue>)
{
    throw ApiException(QStringLiteral("network"), QStringLiteral("Can't reach the server. Check your internet connection."));
    co_return JsonValue();
}
QCoro::Task<JsonValue> Api::get(QString p, QueryItems q) { co_return co_await send("GET", p, q, std::nullopt); }
QCoro::Task<JsonValue> Api::getMap(QString p, QueryItems q) { co_return asMap(co_await get(p, q)); }
QCoro::Task<JsonValue> Api::post(QString p, std::optional<JsonValue> b) { co_return co_await send("POST", p, {}, b); }
QCoro::Task<JsonValue> Api::postMap(QString p, std::optional<JsonValue> b) { co_return asMap(co_await post(p, b)); }
QCoro::Task<JsonValue> Api::put(QString p, JsonValue b) { co_return co_await send("PUT", p, {}, b); }
QCoro::Task<JsonValue> Api::putMap(QString p, JsonValue b) { co_return asMap(co_await put(p, b)); }
QCoro::Task<JsonValue> Api::del(QString p) { co_return co_await send("DELETE", p, {}, std::nullopt); }
QCoro::Task<JsonValue> Api::uploadImages(QString p, QList<UploadFile>) { co_return co_await send("POST", p, {}, std::nullopt); }
JsonValue Api::asMap(const JsonValue &v) { return v.is_object() ? v : JsonValue::object(); }
QString Api::segment(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }
QString Api::segment(const JsonValue &id) { return segment(id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump())); }
