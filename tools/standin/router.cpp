/*
 * Keeps routes in the order added and matches a path segment by segment; the first route fitting
 * both path and method wins. So "/leaves/mine" has to be added before "/leaves/:id" to be reached.
 * A path known only under another method gives a null route with pathKnown set.
 */
#include "router.h"

#include "http_server.h"

#include <QUrl>

void Router::add(const QByteArray &method, const QString &pattern, Access access, ApiHandler handler)
{
    m_routes.append({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), access, std::move(handler)});
}

Router::Match Router::match(const QByteArray &method, const QStringList &segments) const
{
    Match result;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool fits = true;
        for (qsizetype i = 0; i < segments.size() && fits; ++i) {
            const QString &want = route.segments.at(i);
            if (want.startsWith(QLatin1Char(':')))
                params.insert(want.mid(1), segments.at(i));
            else
                fits = want == segments.at(i);
        }
        if (!fits)
            continue;
        result.pathKnown = true;
        if (route.method == method) {
            // Points into m_routes, so a match must be used before another route is added.
            result.route = &route;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}

QStringList Router::split(const QByteArray &rawPath)
{
    QStringList out;
    // Decoding follows the split, so "a%2Fb" stays one segment, "a/b".
    for (const QByteArray &part : rawPath.split('/')) {
        if (!part.isEmpty())
            out.append(QUrl::fromPercentEncoding(part));
    }
    return out;
}

std::optional<QString> ApiCall::queryValue(const char *key) const
{
    for (const auto &[name, value] : request.queryItems())
        if (name == QLatin1String(key))
            return value;
    return std::nullopt;
}
