// Announcements: sent at once or when their moment comes by the stand-in's clock, delivered
// as notifications, and counted as read from those notifications.
#include "standin_service.h"

void StandinService::addAdminAnnouncementRoutes() {}
