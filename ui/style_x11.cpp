#include "ui/style.h"

// Qt's choice, or the desktop's.
void chooseStyle() {}
