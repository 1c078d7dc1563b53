// One employee's page, the account actions and the CSV exports.
#include "standin_service.h"

void StandinService::addAdminEmployeeDetailRoutes() {}
