// Everyone's desktop activity by day, computed from the uploaded activity samples and the demo history.
#include "standin_service.h"

void StandinService::addAdminActivityRoutes()
{
}
