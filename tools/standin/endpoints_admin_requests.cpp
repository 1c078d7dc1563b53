// The requests administrators decide: leave and corrections (a decision changes the
// employee's leave, correction or day and tells them) and the account deletions asked for.
#include "standin_service.h"

void StandinService::addAdminRequestRoutes() {}
