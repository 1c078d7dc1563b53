#include "platform/color_scheme.h"

namespace platform {
// The portal answers over D-Bus, which the Qt side reads without blocking.
ColorScheme systemColorScheme() { return ColorScheme::unknown; }
} // namespace platform
