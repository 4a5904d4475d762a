/*
 * Finds the running program's path on Windows or through /proc, and on POSIX systems also reads
 * links and writes whole buffers. Both path lookups retry with a larger buffer until the result
 * surely fits.
 */
#include "process/process.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {

fs::path ExecutablePath()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        // A cut path returns the full buffer size, so only a smaller count is complete: 260
        // characters in a buffer of 260 means another try with 520.
        if (n < buffer.size())
            return fs::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
#else
    return ReadLink("/proc/self/exe");
#endif
}

#ifndef _WIN32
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
        // Zero counts as failure too, since retrying without progress might never end.
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
#endif

}  // namespace pictoclip
