#include "ui/desktop/desktop.h"

#include <algorithm>
#include <cstdint>

namespace {

// The area two rectangles share.
std::int64_t overlap(const QRect &a, const QRect &b)
{
    const QRect shared = a.intersected(b);
    return shared.isEmpty() ? 0 : std::int64_t(shared.width()) * shared.height();
}

// The squared distance between two rectangles, 0 when they touch or overlap.
std::int64_t distance(const QRect &a, const QRect &b)
{
    // QRect's right and bottom are the last pixels inside it.
    const std::int64_t dx = std::max<std::int64_t>(
        {0, std::int64_t(b.left()) - a.right() - 1, std::int64_t(a.left()) - b.right() - 1});
    const std::int64_t dy = std::max<std::int64_t>(
        {0, std::int64_t(b.top()) - a.bottom() - 1, std::int64_t(a.top()) - b.bottom() - 1});
    return dx * dx + dy * dy;
}

}  // namespace

QRect desktop::monitorOf(const QRect &window, const QList<QRect> &monitors)
{
    QRect best;
    std::int64_t bestOverlap = 0;
    for (const QRect &monitor : monitors) {
        const std::int64_t covered = overlap(window, monitor);
        if (covered > bestOverlap) {
            best = monitor;
            bestOverlap = covered;
        }
    }
    if (bestOverlap > 0)
        return best;
    std::int64_t bestDistance = 0;
    for (const QRect &monitor : monitors) {
        const std::int64_t d = distance(window, monitor);
        if (best.isNull() || d < bestDistance) {
            best = monitor;
            bestDistance = d;
        }
    }
    return best;
}
