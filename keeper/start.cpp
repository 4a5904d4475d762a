#include "keeper/start.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

namespace pictoclip {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }

    int get() const { return fd; }
    void reset()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

private:
    int fd = -1;
};

// A pipe whose ends are closed on exec. (Even with the standard descriptors
// closed the child's dup2 onto them cannot clash: the input pipe, made
// first, holds the lowest numbers.)
bool makePipe(Descriptor &readEnd, Descriptor &writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = Descriptor(fds[0]);
    writeEnd = Descriptor(fds[1]);
    return true;
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits until `fd` is ready for `events` or its other end has gone; false
// once `deadline` has passed or poll fails.
bool awaitReady(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{fd, events, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Writes all of `data` to the non-blocking `fd` by `deadline`.
bool writeBy(int fd, std::string_view data, Clock::time_point deadline)
{
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            if (!awaitReady(fd, POLLOUT, deadline))
                return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;  // EPIPE among them: the keeper has gone
        }
    }
    return true;
}

// Whether the first byte read from `fd` by `deadline` is '1'.
bool readsOneBy(int fd, Clock::time_point deadline)
{
    for (;;) {
        if (!awaitReady(fd, POLLIN, deadline))
            return false;
        char byte = 0;
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1)
            return byte == '1';
        if (!(n < 0 && (errno == EINTR || errno == EAGAIN)))
            return false;
    }
}

// Holds SIGPIPE blocked on this thread (a write to a pipe raises it on the
// writing thread) and takes back one that the writes raised, so that a
// keeper that has gone makes a write fail with EPIPE instead of ending the
// program. One that was pending before is left as it was.
class PipeSignalBlock {
public:
    PipeSignalBlock()
    {
        blocked = sigemptyset(&pipeSignal) == 0 && sigaddset(&pipeSignal, SIGPIPE) == 0 &&
                  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous) == 0;
        sigset_t pending;
        if (blocked && sigpending(&pending) == 0)
            pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalBlock()
    {
        if (!blocked)
            return;
        sigset_t pending;
        if (!pendingBefore && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock &) = delete;
    PipeSignalBlock &operator=(const PipeSignalBlock &) = delete;

    bool active() const { return blocked; }

private:
    sigset_t pipeSignal;
    sigset_t previous;
    bool blocked = false;
    bool pendingBefore = false;
};

// The child's descriptors, folder, session and signals, as StartKeeper says.
class SpawnSetup {
public:
    SpawnSetup()
    {
        actionsMade = posix_spawn_file_actions_init(&actions) == 0;
        attributesMade = posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (actionsMade)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesMade)
            posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    bool prepare(int input, int output)
    {
        sigset_t none, all;
        return actionsMade && attributesMade &&
               posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
               posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
               posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                                0) == 0 &&
               // Whatever the program's launcher left open would be held
               // for the whole session.
               posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
               // Holds no folder busy, such as the one the program was started from.
               posix_spawn_file_actions_addchdir_np(&actions, "/") == 0 &&
               sigemptyset(&none) == 0 && sigfillset(&all) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool actionsMade = false;
    bool attributesMade = false;
};

}  // namespace

bool StartKeeper(const std::string &program, const std::vector<std::string> &environment,
                 std::string_view input, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Descriptor inputRead, inputWrite, readyRead, readyWrite;
    if (!makePipe(inputRead, inputWrite) || !makePipe(readyRead, readyWrite) ||
        !setNonBlocking(inputWrite.get()))
        return false;
    SpawnSetup setup;
    if (!setup.prepare(inputRead.get(), readyWrite.get()))
        return false;

    std::vector<char *> argv = {const_cast<char *>(program.c_str()), nullptr};
    std::vector<char *> envp;
    for (const std::string &entry : environment) envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    // Spawned, not forked: the program runs threads.
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                    envp.data()) != 0)
        return false;
    // Only the keeper holds these ends now, so that its end is seen here.
    inputRead.reset();
    readyWrite.reset();

    {
        const PipeSignalBlock block;
        if (!block.active() || !writeBy(inputWrite.get(), input, deadline))
            return false;
    }
    inputWrite.reset();
    return readsOneBy(readyRead.get(), deadline);
}

std::vector<std::string> EnvironmentWith(const char *const *environment, std::string_view name,
                                         std::string_view value)
{
    std::vector<std::string> entries;
    for (const char *const *entry = environment; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (!(text.starts_with(name) && text.size() > name.size() && text[name.size()] == '='))
            entries.emplace_back(text);
    }
    entries.push_back(std::string(name) + '=' + std::string(value));
    return entries;
}

}  // namespace pictoclip
