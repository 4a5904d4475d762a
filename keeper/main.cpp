// The clipboard keeper: started by PictoClip as it closes, it serves the
// snippet that PictoClip handed it until another program copies something or
// the X session ends. It links only libxcb, to stay small for that long.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "keeper/handover.h"
#include "keeper/x11_clipboard.h"
#include "process/process.h"

namespace {

// How long the keeper waits for the starter's text.
constexpr int kReadTimeoutMs = 2000;

bool isPipe(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Points `fd` at /dev/null, so that whoever holds its other end sees its end.
void detach(int fd)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    }
}

}  // namespace

int main(int argc, char *[])
{
    // Whatever the starter's launcher left open (pipes that wait for their
    // end, a shell's descriptors) would be held for the whole session.
    if (close_range(3, ~0u, 0) != 0) {
        for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) close(int(fd));
    }
    signal(SIGPIPE, SIG_IGN);

    // Only PictoClip starts it, with the text on a pipe: anywhere else it
    // would wait on a terminal, or keep whatever it was fed.
    std::optional<pictoclip::HandOver> handOver;
    if (argc == 1 && isPipe(STDIN_FILENO) && isPipe(STDOUT_FILENO))
        handOver = pictoclip::ReadHandOver(STDIN_FILENO, getppid(), kReadTimeoutMs);
    if (!handOver) {
        std::fputs("pictoclip-keeper: started only by PictoClip as it closes, not by hand\n",
                   stderr);
        return 2;
    }
    detach(STDIN_FILENO);
    if (handOver->text.empty())
        return 1;
    return pictoclip::ServeClipboard(handOver->text, handOver->time, [] {
        const bool told = pictoclip::WriteAll(STDOUT_FILENO, "1");
        detach(STDOUT_FILENO);
        return told;
    });
}
