#include "platform/platform.h"

namespace platform {
const char *systemName() { return "windows"; }
} // namespace platform
