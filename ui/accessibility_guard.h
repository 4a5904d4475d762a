#pragma once

// Qt 6.4's AT-SPI bridge reads the arguments it expects of a D-Bus call
// without counting them: a second one from every Properties call, which
// GetAll has not (fixed in later Qt), or an index from a DoAction sent
// without one. Reading past them kills the program. Any client on the
// accessibility bus could end the program so, and its settings would not be
// stored. This answers such calls before the bridge sees them, wherever the
// bridge runs.
namespace accessibility_guard {

// Called once, after the application object exists.
void install();

}  // namespace accessibility_guard
