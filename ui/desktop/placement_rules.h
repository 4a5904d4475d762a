#pragma once

// How a window shown at a place is settled there under X11 window managers,
// as rules of what was seen, with no X and no widgets: the X11 side
// (x11/window_position.cpp) gathers the facts and does what these answer.
// Places are in device pixels on the root window.

#include <QPoint>

#include <chrono>
#include <optional>

enum class Anchor;

namespace placement_rules {

// One look at a window being shown.
struct Look {
    QPoint placed;  // where its frame (or client area) was asked to stand
    QPoint client;  // where its client area stands
    // The frame's left and top as announced on the window
    // (_NET_FRAME_EXTENTS), where they are.
    std::optional<QPoint> extents;
    bool announces = false;       // the window manager announces extents at all
    std::optional<QPoint> frame;  // where the frame holding the window stands
};

// What a look teaches of the frame's offset from its client area.
struct Lesson {
    enum Kind {
        Nothing,     // keep what is known
        Offset,      // the offset is `offset`
        AsAnnounced  // the announced extents are the offset
    } kind = Nothing;
    QPoint offset;
};

// A frame's left and top are borders and a title bar, never more.
constexpr int kMostExtent = 128;

// Where the window manager announces no extents (weston's), the offset is
// where the client landed less where the frame was put, within a frame's
// size: a window put further off was moved. Where it announces them, they
// may count an invisible shadow while the visible frame is put where asked
// (weston 14's do): a client that lands nearer than they say, once its
// frame stands as they say, tells the offset that counts. One that lands
// further off was moved (kept on the screen, say) and tells nothing; nor
// does a window placed by its client area.
Lesson learn(Anchor anchor, const Look &look);

// The frame's offset from the client: the one learned, else the announced
// extents, else none.
QPoint knownOffset(const std::optional<QPoint> &learned, const Look &look);

// Where the client area belongs.
QPoint clientTarget(Anchor anchor, QPoint placed, QPoint offset);

// What has happened to the window since it was shown.
struct Showing {
    bool keep = false;   // a window the window manager puts elsewhere is moved back
    bool first = false;  // this look is the one at the first paint
    int putBacks = 0;    // how often it has been moved back already
};
constexpr int kMostPutBacks = 3;

// Where to move the client area back to, if anywhere: a window the window
// manager has moved after showing it (awesome places a window once it has
// shown it), once framed as announced. Never at the first paint, where the
// window manager may not have framed it yet, nor more than kMostPutBacks
// times: the window is not fought for.
std::optional<QPoint> putBack(Anchor anchor, const Look &look, QPoint offset,
                              const Showing &showing);

// How long after its first paint a move is the window manager's placement.
constexpr std::chrono::milliseconds kSettling{500};

// What is known of a showing when its place is asked for.
struct Settling {
    bool painted = false;
    std::chrono::steady_clock::duration sincePaint{};
    bool movedSincePaint = false;
    bool frameMoveSeen = false;
    bool offsetLearned = false;
};

// Where the frame still stands as far as the user can tell: where it was
// asked to, while the window manager has not yet placed a window it frames
// (weston's may take longer than the user takes to close it).
std::optional<QPoint> awaitedPlace(Anchor anchor, QPoint placed, const Settling &settling);

}  // namespace placement_rules
