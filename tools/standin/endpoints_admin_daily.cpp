// One day across the company.
#include "standin_service.h"

void StandinService::addAdminDailyRoutes() {}
