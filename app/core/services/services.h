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
#include "core/services/admin_attendance.h"
#include "core/services/admin_requests.h"
#include "core/services/admin_review.h"
// People, departments, announcements, calendar, rules, targets:
#include "core/services/announcements.h"
#include "core/services/calendar.h"
#include "core/services/company.h"
#include "core/services/exports.h"
#include "core/services/org_lists.h"
#include "core/services/targets.h"
#include "core/services/team.h"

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
    AdminAttendanceService adminAttendance{api};
    AdminRequestsService adminRequests{api};
    AdminReviewService adminReview{api};
    // People, departments, announcements, calendar, rules, targets:
    TeamService team{api};
    ExportsService exports{api};
    // Departments and designations: one cached list for every screen that offers them.
    OrgLists org{api};
    AnnouncementsService announcements{api};
    // The administrators' calendar and the employee's month.
    CalendarService calendar{api};
    // The company's rules and office networks, and the rules as an employee sees them.
    CompanyService company{api};
    TargetsService targets{api};
};
