// The company's content figures for a range of days.
#include "standin_service.h"

void StandinService::addAdminAnalyticsRoutes()
{
}
