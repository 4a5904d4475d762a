#pragma once

#include <QList>
#include <QRect>

#include <memory>

class QWidget;
class TaskbarButtonWindow;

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

// Shows `mainWindow` the first time minimised to the program's taskbar button.
void showMinimizedToTaskbarButton(QWidget *mainWindow);

// The monitor of `monitors` that a window at `window` stands on, as Windows
// picks it: the one it covers most, else the nearest (the first of equals).
// A null rectangle when there is no monitor.
QRect monitorOf(const QRect &window, const QList<QRect> &monitors);
