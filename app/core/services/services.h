#pragma once
// The web service's areas as screens reach them: `AppContext::services`. Each service is a
// value over the app's `Api` (typed calls, paths built through `Api::idPath`, records as the
// tolerant readers give them); the few that keep state (shared caches) are QObjects owned here.

#include "core/services/requests.h"

// The employees' areas.
#include "core/services/account.h"
#include "core/services/activity.h"
#include "core/services/attendance.h"
#include "core/services/notifications.h"
#include "core/services/work.h"

// The administrators' areas.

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
    AttendanceService attendance{api};
    WorkService work{api};
    NotificationsService notifications{api};
    ActivityService activity{api};
    AccountService account{api};

    // ---- The administrators' areas ----
};
