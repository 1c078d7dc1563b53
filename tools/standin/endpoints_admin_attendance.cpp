// Everyone's attendance days, read and corrected by an administrator.
#include "standin_service.h"

void StandinService::addAdminAttendanceRoutes() {}
