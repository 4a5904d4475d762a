/*
 * Asks Windows for the running program's path, doubling the buffer until the result is shorter
 * than it, since a cut path fills it.
 */
#include "process/process.h"

#include <windows.h>

#include <string>

namespace fs = std::filesystem;

namespace pictoclip {

fs::path ExecutablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return fs::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace pictoclip
