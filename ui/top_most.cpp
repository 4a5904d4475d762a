#include "ui/top_most.h"

#include <QWindow>

namespace {

TopMostWindow *registered = nullptr;
int suspensions = 0;

void setStaysOnTop(QWidget *window, bool onTop)
{
    // Changing the flag on the QWindow keeps the native window; through
    // QWidget::setWindowFlag it would be destroyed and made anew.
    if (window && window->windowHandle())
        window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

}  // namespace

TopMostWindow::TopMostWindow(QWidget *window) : window_(window), previous_(registered)
{
    registered = this;
}

TopMostWindow::~TopMostWindow()
{
    registered = previous_;
}

QWidget *TopMostWindow::current()
{
    return registered ? registered->window_.data() : nullptr;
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
