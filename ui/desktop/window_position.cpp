#include "ui/desktop/desktop.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

desktop::CentredPlace desktop::centredOn(const QWidget *window, const QWidget *framedLike,
                                         const QScreen *screen)
{
    const qreal ratio = window->devicePixelRatioF();
    const auto device = [ratio](int logical) { return int(std::lround(logical * ratio)); };
    const QRect logical = screen->geometry();
    const QRect onScreen(device(logical.left()), device(logical.top()), device(logical.width()),
                         device(logical.height()));
    const QMargins extents = desktop::frameExtents(window, framedLike);
    QRect frame = QRect(0, 0, device(window->width()), device(window->height())) + extents;
    frame.moveCenter(onScreen.center());
    const QPoint topLeft(std::max(frame.left(), onScreen.left()),
                         std::max(frame.top(), onScreen.top()));
    return {topLeft, topLeft + QPoint(extents.left(), extents.top())};
}
