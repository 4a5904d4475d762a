#include "ui/desktop/desktop.h"

// Qt's choice, or the desktop's.
void desktop::chooseStyle() {}
