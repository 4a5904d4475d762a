#include "ui/desktop/desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/windows/messages.h"

#include <windows.h>

namespace {

HWND handleOf(const QWidget *window)
{
    return reinterpret_cast<HWND>(window->winId());
}

BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT rect, LPARAM monitors)
{
    reinterpret_cast<QList<QRect> *>(monitors)->append(
        QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    return TRUE;
}

}  // namespace

// The window whose button the taskbar shows: a popup with a caption, of no
// size at all, yet with a button and a system menu.
class TaskbarButtonWindow : public QWindow {
public:
    explicit TaskbarButtonWindow(QWidget *mainWindow) : mainWindow_(mainWindow)
    {
        setTitle(messages::applicationTitle());
        setIcon(mainWindow->windowIcon());
        create();
        SetWindowLongPtrW(handle(), GWL_STYLE,
                          WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX);
        SetWindowPos(handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        mainWindow->winId();
        mainWindow->windowHandle()->setTransientParent(this);
        followMainWindow();
        mainWindow->installEventFilter(this);
        ShowWindow(handle(), SW_SHOWNA);
    }
    ~TaskbarButtonWindow() override { letGoOfMainWindow(); }

    // Minimises the program to its button without activating it, once the
    // main window is shown.
    void minimize() { ShowWindow(handle(), SW_SHOWMINNOACTIVE); }

    // Qt ends the program when its last window without an owner closes, and
    // this one stays: the main window's close ends the program, once it has
    // gone through and the window is hidden.
    void endWithTheMainWindow()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                letGoOfMainWindow();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mainWindow_ && event->type() == QEvent::Move)
            followMainWindow();
        return false;
    }

    bool nativeEvent(const QByteArray &, void *message, qintptr *result) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        switch (msg->message) {
            case WM_ACTIVATE:
                if (LOWORD(msg->wParam) != WA_INACTIVE) {
                    // What was active last among the windows it owns: the
                    // main window, or a box open over it. Queued, since
                    // Windows may activate a minimised window before it
                    // restores it.
                    QTimer::singleShot(0, this, [this] {
                        if (IsIconic(handle()) || !mainWindow_)
                            return;
                        HWND last = GetLastActivePopup(handle());
                        SetForegroundWindow(last == handle() ? handleOf(mainWindow_) : last);
                    });
                }
                *result = 0;
                return true;
            case WM_CLOSE:
                closeMainWindow();
                *result = 0;
                return true;
            case WM_DISPLAYCHANGE:
                followMainWindow();
                return false;
            case WM_SIZE:
                // The main window goes and comes with the button's window.
                // Windows hides and shows a window's owned windows itself
                // only on the system menu's Minimize and Restore (and hides
                // them only from the active window), not when a program or
                // the launcher minimises or restores it.
                if (msg->wParam == SIZE_MINIMIZED && !QGuiApplication::modalWindow())
                    ShowOwnedPopups(handle(), FALSE);
                else if (msg->wParam == SIZE_RESTORED)
                    ShowOwnedPopups(handle(), TRUE);
                return false;
            case WM_SYSCOMMAND:
                switch (msg->wParam & 0xFFF0) {
                    case SC_CLOSE:
                        closeMainWindow();
                        *result = 0;
                        return true;
                    case SC_MINIMIZE:
                        // A box open over the main window is owned by that
                        // window, not by this one, and would stay on screen
                        // without it.
                        if (QGuiApplication::modalWindow()) {
                            *result = 0;
                            return true;
                        }
                        return false;
                    default:
                        return false;
                }
            default:
                return false;
        }
    }

private:
    HWND handle() { return reinterpret_cast<HWND>(winId()); }

    // Windows destroys the windows a window owns with it.
    void letGoOfMainWindow()
    {
        if (mainWindow_ && mainWindow_->windowHandle())
            mainWindow_->windowHandle()->setTransientParent(nullptr);
    }

    void closeMainWindow()
    {
        // As its close box would: Qt refuses it while a box is open over the
        // window, and the box shown by a failed save runs outside this message.
        if (mainWindow_)
            PostMessageW(handleOf(mainWindow_), WM_CLOSE, 0, 0);
    }

    // Stands at the centre of the main window's monitor: where a taskbar
    // shows on every monitor, the button then shows on the main window's.
    void followMainWindow()
    {
        RECT r;
        if (!mainWindow_ || !GetWindowRect(handleOf(mainWindow_), &r))
            return;
        QList<QRect> monitors;
        EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
        const QRect monitor = desktop::monitorOf(
            QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), monitors);
        if (monitor.isNull())
            return;
        const QPoint centre = monitor.center();
        SetWindowPos(handle(), nullptr, centre.x(), centre.y(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }

    QPointer<QWidget> mainWindow_;
};

TaskbarButton::TaskbarButton(QWidget *mainWindow)
    : window_(std::make_unique<TaskbarButtonWindow>(mainWindow))
{
}

TaskbarButton::~TaskbarButton() = default;

void TaskbarButton::mainWindowClosed()
{
    window_->endWithTheMainWindow();
}

void desktop::showMinimizedToTaskbarButton(QWidget *mainWindow)
{
    mainWindow->winId();
    if (auto *button =
            dynamic_cast<TaskbarButtonWindow *>(mainWindow->windowHandle()->transientParent())) {
        mainWindow->show();
        button->minimize();
    } else {
        mainWindow->showMinimized();
    }
}
