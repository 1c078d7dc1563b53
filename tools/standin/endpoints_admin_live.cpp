// Who is in today, and administrators checking people in and out.
#include "standin_service.h"

void StandinService::addAdminLiveRoutes()
{
}
