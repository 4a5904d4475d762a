#pragma once

#include <QPoint>

class QWidget;

// Where the window's frame stands on the screen, in the screen's own
// pixels (not Qt's logical ones, which differ on a high-resolution screen),
// so that moveFrame() to it puts the window back exactly. On X11 it is read from the X server:
// under some window managers (icewm, for an always-on-top window) Qt's pos() is off by the frame's
// border, and storing it would creep the window on every start. On Windows it is the outer
// rectangle as GetWindowRect reports it.
QPoint framePosition(const QWidget *window);

// Moves the window so that framePosition() reads `topLeft`.
void moveFrame(QWidget *window, QPoint topLeft);
