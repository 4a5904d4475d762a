#include "ui/desktop/desktop.h"

namespace desktop {

// Windows keeps the clipboard's text after its owner ends.
void handOverClipboard() {}
void handOverClipboardAsTheWindowCloses() {}

}  // namespace desktop
