#include "ui/clipboard_keeper.h"

namespace clipboard_keeper {

// Windows keeps the clipboard's text after its owner ends.
void handOver() {}

}  // namespace clipboard_keeper
