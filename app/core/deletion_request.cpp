/*
 * Words the state of an account deletion request from the service's record, with fallbacks for
 * unusable values.
 */
#include "core/deletion_request.h"

#include "core/format.h"
#include "core/json.h"

#include <algorithm>

namespace DeletionRequest {

int days(const JsonValue &status)
{
    constexpr int kDefaultDays = 30;
    const qint64 days = Json::i(status, "days");
    // The cap at 2^30 comes before the narrowing, so a huge count cannot wrap in int.
    return days < 1 ? kDefaultDays : int(std::min<qint64>(days, 1 << 30));
}

QString pendingText(const JsonValue &request)
{
    const QString at = Json::s(request, "requested_at");
    const QString day = at.size() < 10 ? QStringLiteral("-") : Fmt::dayLong(at.left(10));
    return QStringLiteral("You asked on ") + day + QStringLiteral(". An admin will delete it by ") + Json::s(request, "due_by")
        + QStringLiteral(". Until then you can keep using the app, or cancel the request.");
}

} // namespace DeletionRequest
