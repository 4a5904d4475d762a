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

#include <cstring>

#include "settings/file_io.h"
#include "settings/settings.h"
#endif

#include "ui/qt_text.h"

namespace clipboard_keeper {

#ifdef PICTOCLIP_X11_KEEPER

namespace {

// Far above any snippet; a keeper never holds more.
constexpr std::size_t kMaxText = 16u << 20;
// How long the ending program waits for the keeper to own the clipboard.
constexpr int kReadyTimeoutMs = 5000;

bool clipboardManagerRuns()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    static constexpr std::string_view name = "CLIPBOARD_MANAGER";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, name.size(), name.data()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t manager = atom->atom;
    free(atom);
    if (manager == XCB_ATOM_NONE)
        return false;  // never interned, so no manager ever announced itself
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr);
    const bool runs = owner && owner->owner != XCB_NONE;
    free(owner);
    return runs;
}

// Starts the keeper detached, in a session of its own, with the text on its
// standard input; true once it reports that it owns the clipboard. Spawned,
// not forked: this process runs threads.
bool startKeeper(const std::string &text)
{
    const std::string exe = pictoclip::ExecutablePath().string();
    if (exe.empty())
        return false;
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

    char *const argv[] = {const_cast<char *>(exe.c_str()), const_cast<char *>(kMarker), nullptr};
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(ready[1]);

    // A keeper that dies early must not end this process by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    bool owned = false;
    if (spawned && pictoclip::WriteAll(input[1], text)) {
        close(input[1]);
        input[1] = -1;
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        owned = poll(&wait, 1, kReadyTimeoutMs) == 1 && read(ready[0], &byte, 1) == 1 &&
                byte == '1';
    }
    if (input[1] >= 0)
        close(input[1]);
    close(ready[0]);
    return owned;
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxText)
            return {};
        bytes.append(buffer, static_cast<std::size_t>(n));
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
    if (!clipboard->ownsClipboard() || clipboardManagerRuns())
        return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (!text.isEmpty())
        startKeeper(qt_text::toUtf8(text));
}

int run(int argc, char *argv[])
{
    const std::string text = readAll(STDIN_FILENO);
    if (text.empty())
        return 1;
    // Only X11 needs keeping; and a keeper is no part of the user's session.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("SESSION_MANAGER");
    QGuiApplication app(argc, argv);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(qt_text::fromUtf8(text), QClipboard::Clipboard);
    if (!clipboard->ownsClipboard())
        return 1;
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    // Tell the starter, then let go of the pipe so it sees the end too.
    const bool told = pictoclip::WriteAll(STDOUT_FILENO, "1");
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return told ? app.exec() : 1;
}

#else

void handOver() {}

int run(int, char *[])
{
    return 1;
}

#endif

}  // namespace clipboard_keeper
