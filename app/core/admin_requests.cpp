#include "core/admin_requests.h"

#include "core/format.h"
#include "core/json.h"

#include <QStringList>

namespace AdminRequests {

QString requestedTime(const JsonValue &value)
{
    if (value.is_null())
        return QStringLiteral("keep");
    const QString text = Json::text(value);
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    const int hour = parts.size() >= 2 ? parts.first().toInt(&ok) : 0;
    if (!ok)
        return text;
    const int shown = ((hour % 12) + 12) % 12;
    return QString::number(shown == 0 ? 12 : shown) + QLatin1Char(':') + parts.at(1)
           + (hour > 11 ? QStringLiteral(" PM") : QStringLiteral(" AM"));
}

QString askedLine(const JsonValue &request)
{
    const QString at = Json::s(request, "requested_at");
    const QString source = Json::s(request, "source") == QLatin1String("web") ? QStringLiteral("web page") : QStringLiteral("app");
    return QStringLiteral("Asked ") + Fmt::dayMedium(at.size() >= 10 ? at.left(10) : QString()) + QStringLiteral(" from the ")
           + source + QStringLiteral(" \u00B7 delete by ") + Json::s(request, "due_by");
}

} // namespace AdminRequests
