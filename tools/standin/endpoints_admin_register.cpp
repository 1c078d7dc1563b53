// The month's register of day codes.
#include "standin_service.h"

void StandinService::addAdminRegisterRoutes() {}
