#include "ui/window_position.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define PICTOCLIP_X11_POSITION 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>
#endif

namespace {

#ifdef PICTOCLIP_X11_POSITION

// The frame's top-left in device pixels: the client's place on the root
// window less the frame's left and top extents, as the window manager
// announces them (_NET_FRAME_EXTENTS), else as Qt measured them.
std::optional<QPoint> x11FramePosition(xcb_connection_t *connection, xcb_window_t window,
                                       QPoint qtExtents)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    free(geometry);
    xcb_translate_coordinates_reply_t *onRoot = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!onRoot)
        return std::nullopt;
    const QPoint client(onRoot->dst_x, onRoot->dst_y);
    free(onRoot);

    QPoint extents = qtExtents;
    static constexpr std::string_view name = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, name.size(), name.data()), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        // left, right, top, bottom
        if (property && property->format == 32 && xcb_get_property_value_length(property) == 16) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(property));
            extents = QPoint(int(values[0]), int(values[2]));
        }
        free(property);
    }
    free(atom);
    return client - extents;
}

#endif

#ifdef _WIN32

// Creates the native window if it is not there yet.
bool windowRect(const QWidget *window, RECT *rect)
{
    return GetWindowRect(reinterpret_cast<HWND>(const_cast<QWidget *>(window)->winId()), rect) != 0;
}

#endif

// Device pixels to Qt's logical ones on the window's screen, and back.
QPoint toLogical(const QWidget *window, QPoint device)
{
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(int(std::lround(device.x() / ratio)), int(std::lround(device.y() / ratio)));
}

QPoint toDevice(const QWidget *window, QPoint logical)
{
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio)));
}

}  // namespace

#ifdef _WIN32

QPoint framePosition(const QWidget *window)
{
    RECT rect;
    if (!windowRect(window, &rect))
        return toDevice(window, window->pos());
    return QPoint(rect.left, rect.top);
}

void moveFrame(QWidget *window, QPoint topLeft)
{
    // Qt's frame leaves out the border Windows 10 keeps invisible, and does
    // so under every Windows it runs on; its pos() then stands that far from
    // the outer rectangle. Move by Qt's measure, corrected by the difference.
    RECT rect;
    if (!windowRect(window, &rect)) {
        window->move(toLogical(window, topLeft));
        return;
    }
    window->move(
        toLogical(window, topLeft + toDevice(window, window->pos()) - QPoint(rect.left, rect.top)));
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

#else

void moveFrame(QWidget *window, QPoint topLeft)
{
    window->move(toLogical(window, topLeft));
}

QPoint framePosition(const QWidget *window)
{
#ifdef PICTOCLIP_X11_POSITION
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection() && window->isVisible() && window->windowHandle()) {
        const qreal ratio = window->devicePixelRatioF();
        const QPoint qtExtents = (window->geometry().topLeft() - window->pos()) * ratio;
        if (const auto frame =
                x11FramePosition(x11->connection(), xcb_window_t(window->winId()), qtExtents))
            return *frame;
    }
#endif
    return toDevice(window, window->pos());
}

#endif
