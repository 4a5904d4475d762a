/*
 * Fetches the launcher's show command from the startup information Windows keeps for this process.
 */
#include "app/show_request.h"

#include <windows.h>

static_assert(pictoclip::kShowMaximizedCommand == SW_SHOWMAXIMIZED);
static_assert(pictoclip::kShowMinimizedNoActivateCommand == SW_SHOWMINNOACTIVE);

namespace pictoclip {

std::optional<int> LauncherShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // wShowWindow means something only when this flag is set.
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        return startup.wShowWindow;
    return std::nullopt;
}

}  // namespace pictoclip
