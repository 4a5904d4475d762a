#include "ui/application_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "ui/messages.h"

#ifdef _WIN32
#include <windows.h>
#endif

ApplicationWindow::ApplicationWindow()
{
    setTitle(applicationTitle());
#ifdef _WIN32
    create();
    const auto hwnd = reinterpret_cast<HWND>(winId());
    // A popup with a caption: no size at all, yet a button and a system menu.
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX);
    SetWindowPos(hwnd, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2,
                 GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
#endif
}

void ApplicationWindow::own(QWidget *window)
{
    mainWindow_ = window;
#ifdef _WIN32
    setIcon(window->windowIcon());
    window->winId();
    window->windowHandle()->setTransientParent(this);
    // Qt ends the program when its last window without an owner closes; an
    // owned main window is not one.
    window->installEventFilter(this);
    ShowWindow(reinterpret_cast<HWND>(winId()), SW_SHOWNA);
#endif
}

bool ApplicationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden by a close that was not refused; minimising hides it natively,
    // without a hide event.
    if (watched == mainWindow_ && event->type() == QEvent::Hide && !event->spontaneous())
        QCoreApplication::quit();
    return QWindow::eventFilter(watched, event);
}

void ApplicationWindow::minimize()
{
#ifdef _WIN32
    ShowWindow(reinterpret_cast<HWND>(winId()), SW_SHOWMINNOACTIVE);
#endif
}

bool ApplicationWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef _WIN32
    Q_UNUSED(eventType);
    const auto *msg = static_cast<const MSG *>(message);
    const auto closeMainWindow = [this] {
        // Queued: closing may show a box, which should not run inside this
        // message.
        if (mainWindow_)
            QTimer::singleShot(0, mainWindow_, [window = mainWindow_] { window->close(); });
    };
    switch (msg->message) {
        case WM_ACTIVATE:
            if (LOWORD(msg->wParam) != WA_INACTIVE && !IsIconic(msg->hwnd)) {
                // What was active last among the windows it owns: the main
                // window, or a box open over it.
                QTimer::singleShot(0, this, [hwnd = msg->hwnd, main = mainWindow_] {
                    HWND last = GetLastActivePopup(hwnd);
                    if (last == hwnd && main)
                        last = reinterpret_cast<HWND>(main->winId());
                    SetForegroundWindow(last);
                });
            }
            *result = 0;
            return true;
        case WM_CLOSE:
            closeMainWindow();
            *result = 0;
            return true;
        case WM_SYSCOMMAND:
            if ((msg->wParam & 0xFFF0) == SC_CLOSE) {
                closeMainWindow();
                *result = 0;
                return true;
            }
            return false;
        default:
            return false;
    }
#else
    return QWindow::nativeEvent(eventType, message, result);
#endif
}
