#include "ui/desktop/desktop.h"

namespace desktop {

// Qt talks to Windows' own accessibility API, which has no such bridge.
void installAccessibilityGuard() {}

}  // namespace desktop
