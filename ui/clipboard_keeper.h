#pragma once

// On X11 the clipboard's text lives in the program that set it and vanishes
// when that program ends (on Windows the system keeps it). These keep the
// snippet pasteable after the window has closed.
namespace clipboard_keeper {

// The one argument that starts the program as the keeper. Users never pass it.
inline constexpr char kMarker[] = "--pictoclip-keep-clipboard";

// Called as the program ends, while the application object still exists and
// still owns the clipboard. A running clipboard manager is left to Qt, which
// hands it the text when the application object goes; without one, a keeper
// process takes the text over before this returns.
void handOver();

// The keeper's main: takes the clipboard with the text read from standard
// input, tells its starter on standard output, and serves the text until
// another program takes the clipboard or the X session ends.
int run(int argc, char *argv[]);

}  // namespace clipboard_keeper
