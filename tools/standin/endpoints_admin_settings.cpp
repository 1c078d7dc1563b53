// The company's rules and its office networks.
#include "standin_service.h"

void StandinService::addAdminSettingsRoutes() {}
