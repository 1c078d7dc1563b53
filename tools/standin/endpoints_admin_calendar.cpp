// The company calendar as the administrators keep it: a month of days with their entries,
// entries added (optionally telling everyone) and removed.
#include "standin_service.h"

void StandinService::addAdminCalendarRoutes() {}
