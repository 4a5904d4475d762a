/*
 * Reads the show command from the Windows startup information, and reports none elsewhere.
 */
#include "app/show_request.h"

#ifdef _WIN32
#include <windows.h>

static_assert(pictoclip::kShowMaximizedCommand == SW_SHOWMAXIMIZED);
static_assert(pictoclip::kShowMinimizedNoActivateCommand == SW_SHOWMINNOACTIVE);
#endif

namespace pictoclip {

std::optional<int> LauncherShowCommand()
{
#ifdef _WIN32
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Without this flag wShowWindow carries no request, so nothing is returned.
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        return startup.wShowWindow;
#endif
    return std::nullopt;
}

}  // namespace pictoclip
