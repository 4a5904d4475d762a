#pragma once

// What differs between the desktops, behind one header: the clipboard, the
// style, the windows' icons, places and taskbar button, and the guard in
// front of the accessibility bridge. The Windows halves are in windows/; on
// X11 those in x11/ and, where plain Qt does it, those in qt/.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <memory>

class QScreen;
class QString;
class QWidget;
class TaskbarButtonWindow;

// What of a window WindowPlace::place() puts at a place.
enum class Anchor { Frame, Client };

// A window's place on the screen, in the screen's own pixels (not Qt's
// logical ones, which differ on a high-resolution screen). A window holds
// one for its life: on X11, what a showing teaches of its frame and the
// showing still being settled stay with it.
class WindowPlace {
public:
    explicit WindowPlace(QWidget *window);
    ~WindowPlace();
    WindowPlace(const WindowPlace &) = delete;
    WindowPlace &operator=(const WindowPlace &) = delete;

    // Where the window's frame stands, so that moveFrame() to it puts the
    // window back exactly. On X11 it is read from the X server: under some
    // window managers (icewm, for an always-on-top window) Qt's pos() is off
    // by the frame's border, and storing it would creep the window on every
    // start. On Windows it is the outer rectangle as GetWindowRect reports it.
    QPoint frame() const;

    // Moves the window so that frame() reads `topLeft`. Where the X window
    // manager announces no frame extents (weston's), the first showing after
    // this learns the frame's offset from where the client lands.
    void moveFrame(QPoint topLeft);

    // Moves a window about to be shown so that its frame (as moveFrame()) or
    // its client area stands at `topLeft`, and moves it there again once
    // shown should the window manager have put it elsewhere (awesome puts a
    // new window where it overlaps no other).
    void place(QPoint topLeft, Anchor anchor);

private:
    class State;  // each system's own
    QWidget *window_;
    std::unique_ptr<State> state_;
};

// The program's taskbar button. On Windows it belongs to a window of no size
// of the program's own, captioned with the application's title, which owns
// the main window: the button then shows that title ("Pictoclip") while the
// main window keeps its caption. That window stands in for the main window:
// activating it activates the main window, closing it closes the main
// window, minimising it hides the program's windows with it (not while a box
// is open), and it stands on the main window's monitor, whose taskbar then
// shows the button. Elsewhere the main window's own button stands for the
// program, and this does nothing.
class TaskbarButton {
public:
    explicit TaskbarButton(QWidget *mainWindow);
    ~TaskbarButton();

    // The main window's close went through: the program ends once the
    // window has gone (Qt would not end it while the button's window stays).
    void mainWindowClosed();

    TaskbarButton(const TaskbarButton &) = delete;
    TaskbarButton &operator=(const TaskbarButton &) = delete;

private:
    std::unique_ptr<TaskbarButtonWindow> window_;
};

namespace desktop {

// The clipboard

// Replaces everything on the clipboard with plain text, set by the window
// `owner`. Throws std::runtime_error("Cannot open clipboard") when another
// program holds the clipboard open (on Windows, for longer than a moment),
// which then keeps its old content.
void setClipboardText(const QString &text, QWidget *owner);

// On X11 the clipboard's text lives in the program that set it and vanishes
// when that program ends (on Windows the system keeps it). These two keep
// the snippet pasteable after the window has closed.

// Called as the program ends, while the application object still exists.
// While the clipboard is still the program's own, hands its text to the
// clipboard manager where one runs and confirms it within about a second;
// otherwise the keeper program (pictoclip-keeper, beside this one) takes the
// text over before this returns. Either takes it as of the program's own
// copy, so that a later copy by another program stays.
void handOverClipboard();

// Called as the main window closes, while it still shows. Under a Wayland
// session (the program on XWayland) it hands over then, as
// handOverClipboard() does: KWin 5 passes an X program's clipboard on to
// Wayland programs only while an X window is active. Elsewhere the window
// goes at once and the hand-over follows it.
void handOverClipboardAsTheWindowCloses();

// The windows

// Chooses the style the windows are drawn in, before any is made. The windows
// are built with the system's colours and classic bevels; on Windows 11 Qt
// would pick a style that paints frames, buttons and their faces in colours of
// its own, so there the style Qt picks on Windows 10 draws them too.
void chooseStyle();

// Gives `window`, a box or About not yet shown, no icon in its title bar:
// neither one of its own nor its owner's, nor one the system falls back to.
void leaveWithoutIcon(QWidget *window);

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

// Shows `mainWindow` the first time minimised to the program's taskbar button.
void showMinimizedToTaskbarButton(QWidget *mainWindow);

// The monitor of `monitors` that a window at `window` stands on, as Windows
// picks it: the one it covers most, else the nearest (the first of equals).
// A null rectangle when there is no monitor.
QRect monitorOf(const QRect &window, const QList<QRect> &monitors);

// Accessibility

// Qt's AT-SPI bridge (Debian's 6.4.2 and 6.8.2 alike) reads the arguments
// it expects of a D-Bus call without counting them: a second one from every
// Properties call, which GetAll has not, or an index from a DoAction sent
// without one. Reading past them kills the program. Its text answers loop
// forever for a word or line at the end of a field, where a screen reader's
// caret mostly is. Any client on the accessibility bus could end or hang the
// program so, and its settings would not be stored. This answers such calls
// before the bridge sees them, wherever the bridge runs.
// Called once, after the application object exists.
void installAccessibilityGuard();

}  // namespace desktop
