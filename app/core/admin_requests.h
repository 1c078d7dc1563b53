#pragma once
#include "core/json_value.h"

#include <QString>

// The texts the administrators' requests page writes from a request, apart from drawing.
namespace AdminRequests {

// An asked-for time: "keep" for null (or missing), "H:MM AM" for a clock text, any other
// text unchanged.
QString requestedTime(const JsonValue &value);
// A deletion's line: "Asked Mon, 5 Jan from the app · delete by 2027-02-04".
QString askedLine(const JsonValue &request);

} // namespace AdminRequests
