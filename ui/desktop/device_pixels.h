#pragma once

#include <QPoint>
#include <QWidget>

#include <cmath>

// Device pixels to Qt's logical ones on the window's screen, and back.
namespace device_pixels {

inline QPoint toLogical(const QWidget *window, QPoint device)
{
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(int(std::lround(device.x() / ratio)), int(std::lround(device.y() / ratio)));
}

inline QPoint toDevice(const QWidget *window, QPoint logical)
{
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio)));
}

}  // namespace device_pixels
