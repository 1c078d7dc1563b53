#include "core/services/activity.h"
#include "core/api.h"

namespace {

QueryItems dayQuery(const QString &date)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("date"), date.toStdString());
    return query;
}

} // namespace

QCoro::Task<JsonValue> ActivityService::everyone(QString date) const
{
    return m_api->getMap(QStringLiteral("/admin/activity"), dayQuery(date));
}

QCoro::Task<JsonValue> ActivityService::person(qint64 userId, QString date) const
{
    // A whole number always makes a segment.
    const QString path = Api::idPath(QStringLiteral("/admin/activity/"), JsonValue(userId)).value_or(QString());
    return m_api->getMap(path, dayQuery(date));
}
