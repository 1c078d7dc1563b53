// Extra-time and work-from-home sessions as administrators review them: a period's totals,
// people and sessions; sessions ended or removed.
#include "standin_service.h"

void StandinService::addAdminExtraRoutes() {}
