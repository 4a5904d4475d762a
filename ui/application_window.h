#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

// The program's taskbar button. On Windows it belongs to a window of no size
// of its own, captioned with the application's title, which owns the main
// window: the button then shows that title ("Pictoclip") while the main
// window keeps its caption. The button's window stands in for the main
// window: activating it activates the main window, closing it closes the
// main window, and minimising it hides the program's windows with it (not
// while a box is open). Elsewhere the main window's own button stands for
// the program, and this does nothing.
class ApplicationWindow : public QWindow {
public:
    ApplicationWindow();

    // Makes `window`, not yet shown, the owned main window. Qt then no
    // longer ends the program when it closes: the program's own code must.
    void own(QWidget *window);
    // Whether minimising the program is minimising this window.
    static constexpr bool canMinimize()
    {
#ifdef _WIN32
        return true;
#else
        return false;
#endif
    }
    // Minimises the program to its button without activating it, once the
    // main window is shown.
    void minimize();

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> mainWindow_;
};
