#include "process/process.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace pictoclip {

fs::path ExecutablePath()
{
    return ReadLink("/proc/self/exe");
}

fs::path ReadLink(const fs::path &link)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // A result that fills the buffer may have been cut.
        if (static_cast<std::size_t>(n) < buffer.size())
            return fs::path(buffer.substr(0, static_cast<std::size_t>(n)));
        buffer.resize(buffer.size() * 2);
    }
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace pictoclip
