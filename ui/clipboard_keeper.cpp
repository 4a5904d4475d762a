#include "ui/clipboard_keeper.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <string_view>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define PICTOCLIP_X11_KEEPER 1
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>

#include <filesystem>

#include "keeper/handover.h"
#include "process/process.h"
#endif

#include "ui/qt_text.h"

namespace clipboard_keeper {

#ifdef PICTOCLIP_X11_KEEPER

namespace {

// How long the ending program waits for the keeper to own the clipboard.
constexpr int kReadyTimeoutMs = 5000;
// How long a clipboard manager has to confirm that it saved the text.
constexpr int kManagerTimeoutMs = 1000;

xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists, name.size(), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// Asks the clipboard manager, if one is announced, to save the clipboard
// (the SAVE_TARGETS convention) while this process goes on serving it; true
// only once the manager has said it did. A refusal, silence or no manager
// is false. The request goes on a connection of our own so that its answer
// is ours to read, not Qt's.
bool managerSaved()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    bool saved = false;
    // Never interned means no manager ever announced itself.
    const xcb_atom_t manager = internAtom(connection, "CLIPBOARD_MANAGER", true);
    xcb_get_selection_owner_reply_t *owner =
        manager == XCB_ATOM_NONE
            ? nullptr
            : xcb_get_selection_owner_reply(connection,
                                            xcb_get_selection_owner(connection, manager), nullptr);
    if (owner && owner->owner != XCB_NONE) {
        const xcb_atom_t saveTargets = internAtom(connection, "SAVE_TARGETS", false);
        const xcb_atom_t property = internAtom(connection, "PICTOCLIP_SAVED", false);
        const xcb_window_t window = xcb_generate_id(connection);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_create_window(connection, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_convert_selection(connection, window, manager, saveTargets, property, XCB_CURRENT_TIME);
        xcb_flush(connection);
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        while (!answered && !clock.hasExpired(kManagerTimeoutMs) &&
               !xcb_connection_has_error(connection)) {
            // The manager reads the text from us meanwhile.
            QCoreApplication::processEvents();
            pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&wait, 1, 5);
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                    notify->requestor == window) {
                    answered = true;
                    saved = notify->property != XCB_NONE;
                }
                free(event);
            }
        }
        xcb_destroy_window(connection, window);
    }
    free(owner);
    xcb_disconnect(connection);
    return saved;
}

// Starts the keeper detached, in a session of its own, with the text on its
// standard input; true once it reports that it owns the clipboard. Spawned,
// not forked: this process runs threads.
bool startKeeper(const std::string &text)
{
    const std::filesystem::path program = pictoclip::ExecutablePath();
    if (program.empty())
        return false;
    const std::string keeper = (program.parent_path() / "pictoclip-keeper").string();
    int input[2], ready[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (pipe2(ready, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Holds no folder busy, such as the one the program was started from.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char *const argv[] = {const_cast<char *>(keeper.c_str()), nullptr};
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, keeper.c_str(), &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(ready[1]);

    // A keeper that dies early must not end this process by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    const std::string header = pictoclip::FormatHandOverHeader({getpid(), text.size()});
    bool owned = false;
    if (spawned && pictoclip::WriteAll(input[1], header) && pictoclip::WriteAll(input[1], text)) {
        close(input[1]);
        input[1] = -1;
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        owned =
            poll(&wait, 1, kReadyTimeoutMs) == 1 && read(ready[0], &byte, 1) == 1 && byte == '1';
    }
    if (input[1] >= 0)
        close(input[1]);
    close(ready[0]);
    return owned;
}

// Lets Qt see that it no longer owns the clipboard, so that it does not try
// its own hand-over (which waits five seconds for a silent manager).
void awaitLoss(QClipboard *clipboard)
{
    QElapsedTimer clock;
    clock.start();
    while (clipboard->ownsClipboard() && !clock.hasExpired(500)) {
        QCoreApplication::processEvents();
        usleep(2000);
    }
}

}  // namespace

void handOver()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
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
    if (text.isEmpty())
        return;
    if (managerSaved() || startKeeper(qt_text::toUtf8(text)))
        awaitLoss(clipboard);
}

#else

void handOver() {}

#endif

}  // namespace clipboard_keeper
