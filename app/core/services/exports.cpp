/*
 * Asks the service to write an export and gives back its link, with two helpers around that step.
 * `range` turns a period key into the dates that `create` sends, and `isOpenable` judges a link
 * before it goes to a browser. `create` does not apply that test itself, so its caller has to.
 */
#include "core/services/exports.h"
#include "core/api.h"
#include "core/format.h"

#include <QDate>
#include <QHostAddress>
#include <QUrl>

QCoro::Task<std::optional<QString>> ExportsService::create(std::optional<qint64> userId, QString from, QString to) const
{
    JsonValue body = JsonValue::object();
    body["kind"] = userId ? "employee" : "employees";
    // For everybody the "user_id" key is left out, not sent as null.
    if (userId)
        body["user_id"] = *userId;
    body["from"] = from.toStdString();
    body["to"] = to.toStdString();
    auto request = m_api->post(QStringLiteral("/admin/exports"), std::move(body));
    const JsonValue reply = co_await std::move(request);
    // Points into `reply`, which must stay alive and unchanged while `url` is used.
    const JsonValue *url = reply.is_object() && reply.contains("url") ? &reply.at("url") : nullptr;
    if (!url || !url->is_string() || url->get<std::string>().empty())
        co_return std::nullopt;
    co_return QString::fromStdString(url->get<std::string>());
}

std::optional<std::pair<QString, QString>> ExportsService::range(const QString &key, const QDate &today)
{
    if (key == QLatin1String("month"))
        return std::pair{Fmt::ymd(QDate(today.year(), today.month(), 1)), Fmt::ymd(today)};
    if (key == QLatin1String("last_month")) {
        // On 2025-03-15 this is 2025-02-01, and the end below is 2025-02-28, one day before the
        // next first. In January it steps back to December of the year before.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return std::pair{Fmt::ymd(first), Fmt::ymd(first.addMonths(1).addDays(-1))};
    }
    // Today counts as one of the 30 days, hence 29: on 2025-03-30 the range starts on 2025-03-01.
    if (key == QLatin1String("30"))
        return std::pair{Fmt::ymd(today.addDays(-29)), Fmt::ymd(today)};
    if (key == QLatin1String("all"))
        return std::pair{QString(), Fmt::ymd(today)};
    return std::nullopt;
}

bool ExportsService::isOpenable(const QUrl &link)
{
    if (!link.isValid() || link.host().isEmpty())
        return false;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only to this computer (the stand-in); a file from elsewhere could be read
    // or changed on its way.
    const QString host = link.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && (address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6));
}
