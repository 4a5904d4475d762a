#include "ui/top_most.h"

#include <QWindow>

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// In the order made; they need not end in the reverse order.
std::vector<const TopMostWindow *> &registered()
{
    static std::vector<const TopMostWindow *> windows;
    return windows;
}
int suspensions = 0;

void setStaysOnTop(QWidget *window, bool onTop)
{
    // Changing the flag on the QWindow keeps the native window; through
    // QWidget::setWindowFlag it would be destroyed and made anew.
    if (!window || !window->windowHandle())
        return;
    window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
#ifdef _WIN32
    // Qt leaves an owned window among the top-most ones.
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const auto place = [hwnd, onTop] {
        SetWindowPos(hwnd, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return ((GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) == onTop;
    };
    // So does wine's SetWindowPos while the window has an owner: there the
    // owner is let go for the move.
    if (!place()) {
        const LONG_PTR owner = SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, 0);
        place();
        SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, owner);
    }
#endif
}

}  // namespace

TopMostWindow::TopMostWindow(QWidget *window) : window_(window)
{
    registered().push_back(this);
}

TopMostWindow::~TopMostWindow()
{
    std::erase(registered(), this);
}

QWidget *TopMostWindow::current()
{
    const auto &windows = registered();
    const auto live = std::find_if(windows.rbegin(), windows.rend(),
                                   [](const TopMostWindow *w) { return !w->window_.isNull(); });
    return live == windows.rend() ? nullptr : (*live)->window_.data();
}

TopMostSuspension::TopMostSuspension()
{
    QWidget *window = TopMostWindow::current();
    if (window && (window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        suspended_ = window;
        if (suspensions++ == 0)
            setStaysOnTop(window, false);
    }
}

TopMostSuspension::~TopMostSuspension()
{
    if (suspended_ && --suspensions == 0)
        setStaysOnTop(suspended_, true);
}
