#include "ui/desktop/desktop.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "ui/desktop/device_pixels.h"
#include "ui/desktop/placement_rules.h"

namespace {

// The atom of `name` where the X server has it, else none (0).
xcb_atom_t atom(xcb_connection_t *connection, std::string_view name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, name.size(), name.data()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// Where a window's client area stands on the root window, and the frame's
// left and top extents where the window manager announces them
// (_NET_FRAME_EXTENTS), in device pixels.
struct X11Place {
    QPoint client;
    std::optional<QPoint> extents;
};

// Where `window` stands on the root window.
std::optional<QPoint> rootPosition(xcb_connection_t *connection, xcb_window_t window)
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
    const QPoint at(onRoot->dst_x, onRoot->dst_y);
    free(onRoot);
    return at;
}

// The child of the root window that holds `window`: the window manager's
// frame, or the window itself.
xcb_window_t topLevelOf(xcb_connection_t *connection, xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            return window;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
}

// The frame's extents as the window manager announces them on the window
// (_NET_FRAME_EXTENTS), in device pixels.
std::optional<QMargins> announcedExtents(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (!extents)
        return std::nullopt;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> margins;
    // left, right, top, bottom
    if (property && property->format == 32 && xcb_get_property_value_length(property) == 16) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(property));
        margins = QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
    }
    free(property);
    return margins;
}

std::optional<X11Place> x11Place(xcb_connection_t *connection, xcb_window_t window)
{
    const std::optional<QPoint> client = rootPosition(connection, window);
    if (!client)
        return std::nullopt;
    X11Place place{*client, std::nullopt};
    if (const std::optional<QMargins> extents = announcedExtents(connection, window))
        place.extents = QPoint(extents->left(), extents->top());
    return place;
}

// Whether the window manager says it announces frame extents at all
// (weston's does not), in its list of what it supports on the root window.
bool announcesExtents(xcb_connection_t *connection)
{
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (!supported || !extents)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    bool found = false;
    if (property && property->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property));
        const int count = xcb_get_property_value_length(property) / 4;
        found = std::find(atoms, atoms + count, extents) != atoms + count;
    }
    free(property);
    return found;
}

xcb_connection_t *x11Connection(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return nullptr;
    return x11->connection();
}

}  // namespace

namespace {

// Watches a window shown after a move until the window manager has framed
// and placed it: from its first paint to its first move half a second
// later, its first input, or a move while the user drags. Where the window
// manager announces no frame extents, the frame's offset is where the client
// lands less where the frame was put, at the first paint or at the frame's
// first move. Where `keep` is set, a window the window manager puts
// elsewhere (awesome places a window once it has shown it) is moved back.
// What it learns of the frame's offset goes into `learned`, which the
// window's place keeps.
class FirstShowing : public QObject, public QAbstractNativeEventFilter {
public:
    FirstShowing(QWidget *window, std::optional<QPoint> &learned, QPoint placed, Anchor anchor,
                 bool keep)
        : window_(window), learned_(learned), placed_(placed), anchor_(anchor), keep_(keep)
    {
        window->installEventFilter(this);
    }
    ~FirstShowing() override
    {
        // (Qt drops a destroyed object from the window's event filters.)
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    // A window manager that announces no frame extents may put its frame
    // in place without a word to the client (weston's does, after it has
    // shown the window): the frame's first move tells where. Where it went
    // and whether a button was down are taken as the move is reported: on a
    // busy machine the user may already drag the window when the queued
    // call runs.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (!window_ || !frame_ || finished_ || frameMoveSeen_ || type != "xcb_generic_event_t" ||
            (event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        const QPoint at(configure->x, configure->y);
        if (configure->window != frame_ || at == frameAt_)
            return false;  // a resize or restacking: not a move
        xcb_connection_t *connection = x11Connection(window_);
        frameMoveSeen_ = true;
        frameAt_ = at;
        frameMovedByUser_ = !connection || buttonHeld(connection);
        QMetaObject::invokeMethod(this, &FirstShowing::frameMoved, Qt::QueuedConnection);
        return false;
    }

    // Where the frame still stands as far as the user can tell: where it
    // was asked to, while the window manager has not yet placed the window
    // (weston's may take longer than the user takes to close it).
    std::optional<QPoint> awaitedPlace() const
    {
        if (finished_)
            return std::nullopt;
        return placement_rules::awaitedPlace(
            anchor_, placed_,
            {painted_, std::chrono::steady_clock::now() - paintedAt_, movedSincePaint_,
             frameMoveSeen_, learned_.has_value()});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
            case QEvent::Paint:
                if (!painted_) {
                    painted_ = true;
                    paintedAt_ = std::chrono::steady_clock::now();
                    // After the paint, not inside it.
                    QMetaObject::invokeMethod(this, &FirstShowing::checkFirst,
                                              Qt::QueuedConnection);
                }
                break;
            case QEvent::Move:
                if (painted_) {
                    movedSincePaint_ = true;
                    QMetaObject::invokeMethod(this, &FirstShowing::moved, Qt::QueuedConnection);
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Hide:
                done();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // A move of the window or of its frame: the window manager's, while
    // it settles the window.
    void moved()
    {
        if (std::chrono::steady_clock::now() - paintedAt_ > placement_rules::kSettling)
            done();
        else
            check(false);
    }

    // The window manager's placement, unless the user dragged the window:
    // the client stands as far inside the frame as it does now.
    void frameMoved()
    {
        if (!window_)
            return;
        if (xcb_connection_t *connection = x11Connection(window_);
            connection && !finished_ && !frameMovedByUser_) {
            const xcb_window_t client = xcb_window_t(window_->winId());
            const std::optional<QPoint> clientAt = rootPosition(connection, client);
            const std::optional<QPoint> frameNow = rootPosition(connection, frame_);
            if (clientAt && frameNow)
                learn({placed_, frameAt_ + (*clientAt - *frameNow), std::nullopt, false,
                       std::nullopt});
        }
        done();
    }

    void checkFirst() { check(true); }

    void check(bool first)
    {
        if (finished_ || !window_)
            return;
        if (xcb_connection_t *connection = x11Connection(window_)) {
            // What the window manager does to a window as it frames and
            // places it comes as moves: at the first paint it may not be
            // there yet (weston's puts it in place later, awesome adds its
            // title bar later). The frame is watched before the place is
            // read, so that a move between the two is not missed. The
            // window is not fought for.
            const bool announces = announcesExtents(connection);
            if (first && !announces)
                watchFrame(connection);
            const xcb_window_t client = xcb_window_t(window_->winId());
            if (const auto place = x11Place(connection, client)) {
                if (!first && buttonHeld(connection))
                    return done();
                placement_rules::Look look{placed_, place->client, place->extents, announces,
                                           std::nullopt};
                if (announces)
                    look.frame = rootPosition(connection, topLevelOf(connection, client));
                learn(look);
                const QPoint offset = placement_rules::knownOffset(learned_, look);
                if (const std::optional<QPoint> target = placement_rules::putBack(
                        anchor_, look, offset, {keep_, first, putBacks_})) {
                    ++putBacks_;
                    // By the client's geometry, which Qt sends as it is,
                    // whatever it makes of the frame.
                    window_->setGeometry(
                        QRect(device_pixels::toLogical(window_, *target), window_->size()));
                }
                return;
            }
        }
        done();
    }

    // What is left of the showing is its lesson, in `learned_`; the window's
    // place drops the rest at its next move.
    void done()
    {
        if (finished_)
            return;
        finished_ = true;
        if (window_)
            window_->removeEventFilter(this);
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    void learn(const placement_rules::Look &look)
    {
        const placement_rules::Lesson lesson = placement_rules::learn(anchor_, look);
        if (lesson.kind == placement_rules::Lesson::Offset)
            learned_ = lesson.offset;
        else if (lesson.kind == placement_rules::Lesson::AsAnnounced)
            learned_.reset();
    }

    // Has the X server report the moves of the window manager's frame
    // around the window: the top-level window that holds it.
    void watchFrame(xcb_connection_t *connection)
    {
        const xcb_window_t window = topLevelOf(connection, xcb_window_t(window_->winId()));
        if (window == xcb_window_t(window_->winId()))
            return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        frame_ = window;
        frameAt_ = rootPosition(connection, window).value_or(QPoint());
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Whether a pointer button is down: the window manager moves a window
    // the user drags.
    static bool buttonHeld(xcb_connection_t *connection)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_pointer_reply_t *pointer =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        const bool held = pointer && (pointer->mask &
                                      (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
        free(pointer);
        return held;
    }

    QPointer<QWidget> window_;  // (a place may outlive its window)
    std::optional<QPoint> &learned_;
    QPoint placed_;
    Anchor anchor_;
    bool keep_;
    bool painted_ = false;
    bool finished_ = false;
    xcb_window_t frame_ = XCB_WINDOW_NONE;
    // Where the frame stands: as watched, then as first moved.
    QPoint frameAt_;
    bool frameMoveSeen_ = false;
    bool movedSincePaint_ = false;
    bool frameMovedByUser_ = false;
    int putBacks_ = 0;
    std::chrono::steady_clock::time_point paintedAt_;
};

// Moves as asked, and settles the place once shown; a later move replaces
// what an earlier showing awaits.
void moveAndSettle(QWidget *window, std::optional<QPoint> &learned,
                   std::unique_ptr<FirstShowing> &showing, QPoint topLeft, Anchor anchor, bool keep)
{
    if (anchor == Anchor::Frame)
        window->move(device_pixels::toLogical(window, topLeft));
    else
        window->setGeometry(QRect(device_pixels::toLogical(window, topLeft), window->size()));
    if (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        showing.reset();
        learned.reset();  // learned anew at this showing
        showing = std::make_unique<FirstShowing>(window, learned, topLeft, anchor, keep);
    }
}

}  // namespace

// What the window's showings teach of its frame, and the one being settled.
class WindowPlace::State {
public:
    std::optional<QPoint> learned;
    std::unique_ptr<FirstShowing> showing;
};

WindowPlace::WindowPlace(QWidget *window) : window_(window), state_(std::make_unique<State>()) {}

WindowPlace::~WindowPlace() = default;

void WindowPlace::moveFrame(QPoint topLeft)
{
    moveAndSettle(window_, state_->learned, state_->showing, topLeft, Anchor::Frame, false);
}

void WindowPlace::place(QPoint topLeft, Anchor anchor)
{
    moveAndSettle(window_, state_->learned, state_->showing, topLeft, anchor, true);
}

QMargins desktop::frameExtents(const QWidget *window, const QWidget *framedLike)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    std::optional<QMargins> extents;
    if (window->isVisible())
        extents = announcedExtents(connection, xcb_window_t(window->winId()));
    if (!extents && framedLike && framedLike->isVisible())
        extents = announcedExtents(connection, xcb_window_t(framedLike->winId()));
    return extents.value_or(QMargins());
}

bool desktop::windowPlaceKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

QPoint WindowPlace::frame() const
{
    const QWidget *window = window_;
    xcb_connection_t *connection = window->isVisible() ? x11Connection(window) : nullptr;
    if (connection) {
        if (state_->showing)
            if (const std::optional<QPoint> awaited = state_->showing->awaitedPlace())
                return *awaited;
        if (const auto place = x11Place(connection, xcb_window_t(window->winId()))) {
            if (const std::optional<QPoint> learned = state_->learned)
                return place->client - *learned;
            if (place->extents)
                return place->client - *place->extents;
            const qreal ratio = window->devicePixelRatioF();
            return place->client - (window->geometry().topLeft() - window->pos()) * ratio;
        }
    }
    return device_pixels::toDevice(window, window->pos());
}
