#include "ui/desktop/desktop.h"

namespace accessibility_guard {

// Qt talks to Windows' own accessibility API, which has no such bridge.
void install() {}

}  // namespace accessibility_guard
