#pragma once

// What assistive technology needs beyond Qt's own widgets: the tiles as radio
// buttons, the main window as a window, and on Linux a guard in front of Qt's
// AT-SPI bridge. Safe to call more than once; call it after the application
// object exists.
namespace accessibility {

void install();

}  // namespace accessibility
