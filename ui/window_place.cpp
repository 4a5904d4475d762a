#include "ui/window_place.h"

#include <QWidget>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

bool windowRect(QWidget *window, RECT *rect)
{
    // Creates the native window if it is not there yet.
    return GetWindowRect(reinterpret_cast<HWND>(window->winId()), rect) != 0;
}

}  // namespace

QPoint outerTopLeft(QWidget *window)
{
    RECT rect;
    if (!windowRect(window, &rect))
        return window->pos();
    return QPoint(rect.left, rect.top);
}

void moveOuterTopLeft(QWidget *window, QPoint topLeft)
{
    // Qt's frame leaves out the border Windows 10 keeps invisible, and does
    // so under every Windows it runs on; its pos() then stands that far from
    // the outer rectangle. Move by Qt's measure, corrected by the difference.
    RECT rect;
    if (!windowRect(window, &rect)) {
        window->move(topLeft);
        return;
    }
    window->move(topLeft + window->pos() - QPoint(rect.left, rect.top));
    // A hidden window's native place follows Qt's only when it is shown;
    // set it now, so that reading it back before then gives this place.
    SetWindowPos(reinterpret_cast<HWND>(window->winId()), nullptr, topLeft.x(), topLeft.y(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

#else

QPoint outerTopLeft(QWidget *window)
{
    return window->pos();
}

void moveOuterTopLeft(QWidget *window, QPoint topLeft)
{
    window->move(topLeft);
}

#endif
