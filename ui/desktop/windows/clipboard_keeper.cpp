#include "ui/desktop/desktop.h"

namespace clipboard_keeper {

// Windows keeps the clipboard's text after its owner ends.
void handOver() {}
void handOverAsTheWindowCloses() {}

}  // namespace clipboard_keeper
