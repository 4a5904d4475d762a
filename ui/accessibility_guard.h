#pragma once

// Qt 6.4's AT-SPI bridge takes a second argument from every D-Bus Properties
// call it is sent; GetAll has only one, and reading past it kills the
// program (fixed in later Qt). Any client on the accessibility bus could end
// the program so, and its settings would not be stored. This answers such
// calls before the bridge sees them, wherever the bridge runs.
namespace accessibility_guard {

// Called once, after the application object exists.
void install();

}  // namespace accessibility_guard
