// Linked into every suite of a Windows build. The harness names the zone in TZ; wine maps it
// to the Windows zone the system reports, but the C runtime would read TZ itself in its own
// "EST5EDT" form and take "America/New_York" for UTC. A Windows program's local time is the
// system's, so the runtime is made to ask the system.
#include <cstdlib>

namespace {
const int kZoneFromSystem = [] {
    _putenv("TZ=");
    return 0;
}();
} // namespace
