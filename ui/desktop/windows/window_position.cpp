#include "ui/desktop/desktop.h"

#include <QMargins>
#include <QWidget>
#include <QWindow>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ui/desktop/device_pixels.h"

namespace {

// Creates the native window if it is not there yet.
bool windowRect(const QWidget *window, RECT *rect)
{
    return GetWindowRect(reinterpret_cast<HWND>(const_cast<QWidget *>(window)->winId()), rect) != 0;
}

}  // namespace

// Windows gives a window its frame as it makes it, shown or not.
QMargins desktop::frameExtents(const QWidget *window, const QWidget *)
{
    RECT outer;
    RECT client;
    const auto hwnd = reinterpret_cast<HWND>(const_cast<QWidget *>(window)->winId());
    POINT origin{0, 0};
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client) ||
        !ClientToScreen(hwnd, &origin))
        return {};
    return QMargins(origin.x - outer.left, origin.y - outer.top,
                    outer.right - (origin.x + client.right),
                    outer.bottom - (origin.y + client.bottom));
}

bool desktop::windowPlaceKnown()
{
    return true;
}

// Windows keeps a window's place itself: there is nothing to learn.
class WindowPlace::State {};

WindowPlace::WindowPlace(QWidget *window) : window_(window) {}

WindowPlace::~WindowPlace() = default;

QPoint WindowPlace::frame() const
{
    const QWidget *window = window_;
    RECT rect;
    if (!windowRect(window, &rect))
        return device_pixels::toDevice(window, window->pos());
    return QPoint(rect.left, rect.top);
}

void WindowPlace::moveFrame(QPoint topLeft)
{
    QWidget *window = window_;
    // Qt's frame leaves out the border Windows 10 keeps invisible, and does
    // so under every Windows it runs on; its pos() then stands that far from
    // the outer rectangle. Move by Qt's measure, corrected by the difference.
    RECT rect;
    if (!windowRect(window, &rect)) {
        window->move(device_pixels::toLogical(window, topLeft));
        return;
    }
    window->move(device_pixels::toLogical(
        window,
        topLeft + device_pixels::toDevice(window, window->pos()) - QPoint(rect.left, rect.top)));
    // Qt's places are whole logical pixels, which at 125 % or 150 % miss some
    // screen pixels; the native window is put on the exact one. Qt puts a
    // hidden window at its own place again as it shows it, so this is done
    // again then, unless the window was shown maximised or minimised.
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const auto place = [hwnd, topLeft] {
        SetWindowPos(hwnd, nullptr, topLeft.x(), topLeft.y(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    };
    place();
    if (!window->isVisible()) {
        QObject::connect(
            window->windowHandle(), &QWindow::visibleChanged, window,
            [hwnd, place](bool visible) {
                if (visible && !IsZoomed(hwnd) && !IsIconic(hwnd))
                    place();
            },
            Qt::SingleShotConnection);
    }
}

void WindowPlace::place(QPoint topLeft, Anchor anchor)
{
    // Windows puts a window where it is asked to, by its outer rectangle: a
    // client area's place is that less the frame's border and title bar.
    if (anchor == Anchor::Client) {
        const QMargins extents = desktop::frameExtents(window_, nullptr);
        topLeft -= QPoint(extents.left(), extents.top());
    }
    moveFrame(topLeft);
}
