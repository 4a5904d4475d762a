#include "ui/desktop/desktop.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keeper/handover.h"
#include "keeper/start.h"
#include "process/process.h"
#include "ui/widgets/qt_text.h"

// Last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

namespace desktop {

namespace {

// How long Qt has to tell its own copy's time; it answers at once.
constexpr int kOwnAnswerTimeoutMs = 1000;
// How long a clipboard manager has to confirm that it saved the text.
constexpr int kManagerTimeoutMs = 1000;
// How long the keeper has to read the text and take the clipboard.
constexpr int kKeeperTimeoutMs = 3000;
// How long Qt has to hear that it no longer owns the clipboard.
constexpr int kLossTimeoutMs = 500;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// Runs Qt's events until `finished` holds or `timeoutMs` have passed. (The
// application's loop has ended, and a new QEventLoop would end at once.)
void runEventsUntil(const bool &finished, int timeoutMs)
{
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
    timer.start(timeoutMs);
    while (!finished && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
}

// The display Qt opened, which `-display` may have chosen over $DISPLAY.
// (A Qt built without Xlib does not say; $DISPLAY is then the best guess.)
std::string openedDisplay(const QNativeInterface::QX11Application *x11)
{
    if (x11->display())
        return DisplayString(x11->display());
    const char *variable = std::getenv("DISPLAY");
    return variable ? variable : "";
}

// Sees, on Qt's own connection, whether anyone asks Qt for the clipboard's
// text while it is watched. A manager that confirms a save without ever
// asking for the text saved nothing: sway's X window manager does so.
class TextRequestWatch final : public QAbstractNativeEventFilter {
public:
    TextRequestWatch(xcb_atom_t clipboard, std::vector<xcb_atom_t> textTargets)
        : clipboard(clipboard), textTargets(std::move(textTargets))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TextRequestWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    TextRequestWatch(const TextRequestWatch &) = delete;
    TextRequestWatch &operator=(const TextRequestWatch &) = delete;

    bool textAsked() const { return asked; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
            asked = asked || (request->selection == clipboard &&
                              std::ranges::find(textTargets, request->target) != textTargets.end());
        }
        return false;  // Qt answers it as ever
    }

private:
    xcb_atom_t clipboard;
    std::vector<xcb_atom_t> textTargets;
    bool asked = false;
};

// The hand-over's own connection to the X server Qt uses, so that the
// answers to its requests are ours to read, not Qt's.
class HandOverConnection {
public:
    explicit HandOverConnection(const QNativeInterface::QX11Application *x11)
        : display(openedDisplay(x11))
    {
        // Every window Qt makes carries its connection's resource base.
        const xcb_setup_t *qtSetup = xcb_get_setup(x11->connection());
        qtBase = qtSetup->resource_id_base;
        qtMask = qtSetup->resource_id_mask;

        int screenNumber = 0;
        connection = xcb_connect(display.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        window = xcb_generate_id(connection);
        xcb_create_window(connection, 0, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard = internAtom("CLIPBOARD", false);
        property = internAtom("PICTOCLIP_HAND_OVER", false);
    }
    ~HandOverConnection() { xcb_disconnect(connection); }
    HandOverConnection(const HandOverConnection &) = delete;
    HandOverConnection &operator=(const HandOverConnection &) = delete;

    bool usable() const { return !xcb_connection_has_error(connection) && clipboard && property; }
    const std::string &displayName() const { return display; }

    // Whether the X server says the clipboard is still this program's.
    bool ownsClipboard() { return isQtWindow(owner(clipboard)); }

    // The time of the program's own copy, as Qt took the clipboard with it;
    // nothing once another program owns the clipboard.
    std::optional<xcb_timestamp_t> copyTime()
    {
        if (!ownsClipboard())
            return std::nullopt;
        const xcb_atom_t timestamp = internAtom("TIMESTAMP", false);
        if (!timestamp || !convert(clipboard, timestamp, XCB_CURRENT_TIME, kOwnAnswerTimeoutMs))
            return std::nullopt;
        auto value = own(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, true, window, property, XCB_ATOM_INTEGER, 0, 1), nullptr));
        // Asked of whoever owned it then: only ours if it still is.
        if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) != 4 ||
            !ownsClipboard())
            return std::nullopt;
        const auto time =
            *static_cast<const xcb_timestamp_t *>(xcb_get_property_value(value.get()));
        return time == XCB_CURRENT_TIME ? std::nullopt : std::optional(time);
    }

    // Asks the clipboard manager, where one is announced, to save the
    // clipboard as of `time` (the SAVE_TARGETS convention) while Qt goes on
    // serving it; true only once the manager has asked Qt for the text and
    // then said it saved it. Stops waiting when another program takes the
    // clipboard.
    bool managerSaved(xcb_timestamp_t time)
    {
        // Never interned means no manager ever announced itself.
        const xcb_atom_t manager = internAtom("CLIPBOARD_MANAGER", true);
        if (!manager || !owner(manager))
            return false;
        const xcb_atom_t saveTargets = internAtom("SAVE_TARGETS", false);
        if (!saveTargets)
            return false;
        // Any form the text goes in, MULTIPLE's list of forms included.
        std::vector<xcb_atom_t> textTargets{XCB_ATOM_STRING};
        for (const std::string_view name : {"UTF8_STRING", "TEXT", "COMPOUND_TEXT", "text/plain",
                                            "text/plain;charset=utf-8", "MULTIPLE"}) {
            if (const xcb_atom_t atom = internAtom(name, false))
                textTargets.push_back(atom);
        }
        const TextRequestWatch watch(clipboard, std::move(textTargets));
        return convert(manager, saveTargets, time, kManagerTimeoutMs,
                       [this] { return !ownsClipboard(); }) &&
               watch.textAsked();
    }

private:
    xcb_atom_t internAtom(std::string_view name, bool onlyIfExists)
    {
        auto reply = own(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, onlyIfExists, name.size(), name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_window_t owner(xcb_atom_t selection)
    {
        auto reply = own(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr));
        return reply ? reply->owner : xcb_window_t{XCB_NONE};
    }

    bool isQtWindow(xcb_window_t window) const
    {
        return window != XCB_NONE && (window & ~qtMask) == qtBase;
    }

    // Asks the owner of `selection` for `target` into our window's property
    // and runs Qt's events (Qt answers for the program, and a manager reads
    // from it meanwhile) until the answer comes, `timeoutMs` pass, or
    // `giveUp` says so as the clipboard changes hands. True when the owner
    // answered with the property.
    bool convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time, int timeoutMs,
                 const std::function<bool()> &giveUp = {})
    {
        xcb_delete_property(connection, window, property);
        xcb_convert_selection(connection, window, selection, target, property, time);
        xcb_flush(connection);

        std::optional<bool> answer;
        bool finished = false;
        const auto readEvents = [&] {
            while (auto event = own(xcb_poll_for_event(connection))) {
                const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event.get());
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                    notify->requestor == window && notify->selection == selection)
                    answer = notify->property == property;
            }
            finished = finished || answer || xcb_connection_has_error(connection);
        };
        QSocketNotifier readable(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(&readable, &QSocketNotifier::activated, readEvents);
        bool gaveUp = false;
        QMetaObject::Connection clipboardChanges;
        if (giveUp) {
            clipboardChanges =
                QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [&] {
                    gaveUp = gaveUp || giveUp();
                    finished = finished || gaveUp;
                    readEvents();  // a reply wait may have queued it
                });
        }
        readEvents();
        runEventsUntil(finished, timeoutMs);
        QObject::disconnect(clipboardChanges);
        return !gaveUp && answer.value_or(false);
    }

    std::string display;
    xcb_connection_t *connection = nullptr;
    uint32_t qtBase = 0;
    uint32_t qtMask = 0;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

// Starts the keeper from the program's own folder, on the display the
// program runs on, with the text to take as of `time`; true once it owns
// the clipboard.
bool startKeeper(const std::string &display, xcb_timestamp_t time, const std::string &text)
{
    const std::filesystem::path program = pictoclip::ExecutablePath();
    if (program.empty())
        return false;
    const std::string header = pictoclip::FormatHandOverHeader({getpid(), time, text.size()});
    return pictoclip::StartKeeper((program.parent_path() / "pictoclip-keeper").string(),
                                  pictoclip::EnvironmentWith(environ, "DISPLAY", display),
                                  header + text, kKeeperTimeoutMs);
}

// Lets Qt see that it no longer owns the clipboard, so that it does not try
// its own hand-over as the application ends (which waits five seconds for a
// silent manager, and asks a manager to save whatever the clipboard then
// holds).
void awaitLoss(QClipboard *clipboard)
{
    QCoreApplication::processEvents();
    bool lost = !clipboard->ownsClipboard();
    const QMetaObject::Connection changes = QObject::connect(
        clipboard, &QClipboard::changed, [&] { lost = !clipboard->ownsClipboard(); });
    runEventsUntil(lost, kLossTimeoutMs);
    QObject::disconnect(changes);
}

}  // namespace

void handOverClipboard()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    // A clear of our ownership may still be queued: another program's copy
    // must not be taken back.
    QCoreApplication::processEvents();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The selected text of a field ends with the program anyway; owned, it
    // would start Qt's hand-over, which waits five seconds for a silent manager.
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
    if (!clipboard->ownsClipboard())
        return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    HandOverConnection connection(x11);
    if (!text.isEmpty() && connection.usable()) {
        if (const std::optional<xcb_timestamp_t> copied = connection.copyTime()) {
            // Just after our copy, so that Qt takes the keeper's or the
            // manager's claim as newer than its own copy (it ignores a clear
            // that is not); the server refuses the keeper's claim, and a
            // manager's made as of the request, once another program has
            // copied since. (Time wraps around after 49 days; 0 is "now".)
            const xcb_timestamp_t time = *copied + 1 == XCB_CURRENT_TIME ? 1 : *copied + 1;
            if (!connection.managerSaved(time) && connection.ownsClipboard())
                startKeeper(connection.displayName(), time, qt_text::toUtf8(text));
        }
    }
    if (connection.usable() && !connection.ownsClipboard())
        awaitLoss(clipboard);
}

void handOverClipboardAsTheWindowCloses()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        handOverClipboard();
}

}  // namespace desktop
