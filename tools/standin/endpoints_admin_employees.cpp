// Creating and editing employees.
#include "standin_service.h"

void StandinService::addAdminEmployeeRoutes() {}
