#pragma once

// On X11 the clipboard's text lives in the program that set it and vanishes
// when that program ends (on Windows the system keeps it). This keeps the
// snippet pasteable after the window has closed.
namespace clipboard_keeper {

// Called as the program ends, while the application object still exists.
// While the clipboard is still the program's own, hands its text to the
// clipboard manager where one runs and confirms it within about a second;
// otherwise the keeper program (pictoclip-keeper, beside this one) takes the
// text over before this returns. Either takes it as of the program's own
// copy, so that a later copy by another program stays.
void handOver();

// Called as the main window closes, while it still shows. Under a Wayland
// session (the program on XWayland) it hands over then, as handOver() does:
// KWin 5 passes an X program's clipboard on to Wayland programs only while
// an X window is active. Elsewhere the window goes at once and the hand-over
// follows it.
void handOverAsTheWindowCloses();

}  // namespace clipboard_keeper
