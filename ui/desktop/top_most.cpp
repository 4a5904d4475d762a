#include "ui/desktop/top_most.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// How many suspensions of a window are alive: a property of the window.
constexpr char kSuspensions[] = "pictoclipTopMostSuspensions";

// The always-on-top window among `owner`'s window and the windows it belongs to.
QWidget *topMostOf(QWidget *owner)
{
    for (QWidget *window = owner ? owner->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->windowFlags() & Qt::WindowStaysOnTopHint)
            return window;
    }
    return nullptr;
}

// Adds `change` to the window's count of suspensions; the count after it.
int countSuspensions(QWidget *window, int change)
{
    const int count = window->property(kSuspensions).toInt() + change;
    window->setProperty(kSuspensions, count);
    return count;
}

void setStaysOnTop(QWidget *window, bool onTop)
{
    // Changing the flag on the QWindow keeps the native window; through
    // QWidget::setWindowFlag it would be destroyed and made anew. Wine 8
    // ignores Qt's SetWindowPos(HWND_NOTOPMOST) while the window's owner,
    // the taskbar button's window, stands right below it (it would put the
    // window after itself); wine 10's hidden IME window stands between.
    if (window->windowHandle())
        window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

}  // namespace

TopMostSuspension::TopMostSuspension(QWidget *owner) : suspended_(topMostOf(owner))
{
    if (suspended_ && countSuspensions(suspended_, +1) == 1)
        setStaysOnTop(suspended_, false);
}

TopMostSuspension::~TopMostSuspension()
{
    if (suspended_ && countSuspensions(suspended_, -1) == 0)
        setStaysOnTop(suspended_, true);
}
