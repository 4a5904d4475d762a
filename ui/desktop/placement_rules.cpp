#include "ui/desktop/placement_rules.h"

#include "ui/desktop/desktop.h"

namespace placement_rules {

Lesson learn(Anchor anchor, const Look &look)
{
    const QPoint offset = look.client - look.placed;
    if (anchor != Anchor::Frame || offset.x() < 0 || offset.y() < 0)
        return {};
    if (!look.announces) {
        if (offset.x() <= kMostExtent && offset.y() <= kMostExtent)
            return {Lesson::Offset, offset};
        return {};
    }
    if (!look.extents || offset.x() > look.extents->x() || offset.y() > look.extents->y())
        return {};
    if (!look.frame || look.client - *look.frame != *look.extents)
        return {};  // not framed as announced yet
    if (offset == *look.extents)
        return {Lesson::AsAnnounced, offset};
    return {Lesson::Offset, offset};
}

QPoint knownOffset(const std::optional<QPoint> &learned, const Look &look)
{
    return learned ? *learned : look.extents.value_or(QPoint());
}

QPoint clientTarget(Anchor anchor, QPoint placed, QPoint offset)
{
    return anchor == Anchor::Frame ? placed + offset : placed;
}

std::optional<QPoint> putBack(Anchor anchor, const Look &look, QPoint offset,
                              const Showing &showing)
{
    if (!showing.keep || showing.first || !look.announces || !look.extents ||
        showing.putBacks >= kMostPutBacks)
        return std::nullopt;
    const QPoint target = clientTarget(anchor, look.placed, offset);
    if ((look.client - target).manhattanLength() <= 1)
        return std::nullopt;
    return target;
}

std::optional<QPoint> awaitedPlace(Anchor anchor, QPoint placed, const Settling &settling)
{
    if (anchor != Anchor::Frame || settling.movedSincePaint || settling.frameMoveSeen ||
        settling.offsetLearned)
        return std::nullopt;
    if (settling.painted && settling.sincePaint > kSettling)
        return std::nullopt;
    return placed;
}

}  // namespace placement_rules
