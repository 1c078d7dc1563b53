#pragma once
#include "core/json_value.h"

#include <QString>

// The account deletion request as the web service states it (GET /me/deletion's record).
namespace DeletionRequest {

// The days an admin has to delete the account: the service's, or 30 when below 1.
int days(const JsonValue &status);
// "You asked on …" of a pending request; a date too short to read shows "-".
QString pendingText(const JsonValue &request);

} // namespace DeletionRequest
