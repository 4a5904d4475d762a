#pragma once

// Qt's AT-SPI bridge (Debian's 6.4.2 and 6.8.2 alike) reads the arguments
// it expects of a D-Bus call without counting them: a second one from every
// Properties call, which GetAll has not, or an index from a DoAction sent
// without one. Reading past them kills the program. Its text answers loop
// forever for a word or line at the end of a field, where a screen reader's
// caret mostly is. Any client on the accessibility bus could end or hang the
// program so, and its settings would not be stored. This answers such calls
// before the bridge sees them, wherever the bridge runs.
namespace accessibility_guard {

// Called once, after the application object exists.
void install();

}  // namespace accessibility_guard
