#include "ui/top_most.h"

#include <QWindow>

#include <algorithm>
#include <vector>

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
