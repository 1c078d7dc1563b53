#pragma once
// The web service's areas as screens reach them: `AppContext::services`. Each service is a
// value over the app's `Api` (typed calls, paths built through `Api::idPath`, records as the
// tolerant readers give them); the few that keep state (shared caches) are QObjects owned here.

#include "core/services/requests.h"

// The employees' areas.

// The administrators' areas.
#include "core/services/admin_attendance.h"
#include "core/services/admin_requests.h"
#include "core/services/admin_review.h"

class Api;

class Services {
public:
    explicit Services(Api &api_) : api(api_) {}
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // Only the services below call it.
    Api &api;

    // ---- The employees' areas ----
    RequestsService requests{api};

    // ---- The administrators' areas ----
    AdminAttendanceService adminAttendance{api};
    AdminRequestsService adminRequests{api};
    AdminReviewService adminReview{api};
};
