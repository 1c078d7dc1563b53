/*
 * Answers with fixed values; no system call is made here.
 */
#include "platform/platform.h"

namespace platform {
const char *systemName() { return "windows"; }

bool disableCoreDumps() { return true; }
} // namespace platform
