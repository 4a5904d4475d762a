#include "ui/application_window.h"

#include <QGuiApplication>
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
    ShowWindow(reinterpret_cast<HWND>(winId()), SW_SHOWNA);
#endif
}

void ApplicationWindow::minimize()
{
#ifdef _WIN32
    const auto hwnd = reinterpret_cast<HWND>(winId());
    // Minimising hides the owned windows only on the way through the system
    // menu's command, and in wine only for the active window.
    ShowOwnedPopups(hwnd, FALSE);
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
#endif
}

bool ApplicationWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef _WIN32
    Q_UNUSED(eventType);
    const auto *msg = static_cast<const MSG *>(message);
    const auto closeMainWindow = [this] {
        // As its close box would: Qt refuses it while a box is open over the
        // window, and the box shown by a failed save runs outside this message.
        if (mainWindow_)
            PostMessageW(reinterpret_cast<HWND>(mainWindow_->winId()), WM_CLOSE, 0, 0);
    };
    switch (msg->message) {
        case WM_ACTIVATE:
            if (LOWORD(msg->wParam) != WA_INACTIVE) {
                // What was active last among the windows it owns: the main
                // window, or a box open over it. Queued, since Windows may
                // activate a minimised window before it restores it.
                QTimer::singleShot(0, this, [this] {
                    const auto hwnd = reinterpret_cast<HWND>(winId());
                    if (IsIconic(hwnd) || !mainWindow_)
                        return;
                    HWND last = GetLastActivePopup(hwnd);
                    if (last == hwnd)
                        last = reinterpret_cast<HWND>(mainWindow_->winId());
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
            switch (msg->wParam & 0xFFF0) {
                case SC_CLOSE:
                    closeMainWindow();
                    *result = 0;
                    return true;
                case SC_MINIMIZE:
                    // A box open over the main window is owned by that window,
                    // not by this one, and would stay on screen without it.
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
#else
    return QWindow::nativeEvent(eventType, message, result);
#endif
}
