#pragma once

#include <QMargins>
#include <QPoint>

class QScreen;
class QWidget;

// Where the window's frame stands on the screen, in the screen's own
// pixels (not Qt's logical ones, which differ on a high-resolution screen),
// so that moveFrame() to it puts the window back exactly. On X11 it is read from the X server:
// under some window managers (icewm, for an always-on-top window) Qt's pos() is off by the frame's
// border, and storing it would creep the window on every start. On Windows it is the outer
// rectangle as GetWindowRect reports it.
QPoint framePosition(const QWidget *window);

// Whether the window system tells a program where its windows stand: not
// on native Wayland, where that is the compositor's alone.
bool windowPlaceKnown();

// The frame's borders and title bar around the window's client area, in
// the screen's own pixels. On X11 a window not framed yet is taken to get
// the frame of `framedLike`, a window the same window manager has framed
// already; without either there is none.
QMargins frameExtents(const QWidget *window, const QWidget *framedLike);

// Where the window's frame and its client area stand once it is centred on
// `screen` (the whole screen, not its work area), as the user sees it: its
// frame, as frameExtents() tells it, included. Never above or left of the
// screen.
struct CentredPlace {
    QPoint frame;
    QPoint client;
};
CentredPlace centredOn(const QWidget *window, const QWidget *framedLike, const QScreen *screen);

// Moves the window so that framePosition() reads `topLeft`. Where the X
// window manager announces no frame extents (weston's), the first showing
// after this learns the frame's offset from where the client lands.
void moveFrame(QWidget *window, QPoint topLeft);

// What of a window placeWindow() puts at a place.
enum class Anchor { Frame, Client };

// Moves a window about to be shown so that its frame (as moveFrame()) or
// its client area stands at `topLeft`, in device pixels, and moves it there
// again once shown should the window manager have put it elsewhere
// (awesome puts a new window where it overlaps no other).
void placeWindow(QWidget *window, QPoint topLeft, Anchor anchor);
