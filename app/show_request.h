#pragma once

#include <optional>

namespace pictoclip {

// How the launcher asked the main window to be shown.
enum class ShowRequest {
    Normal,
    Maximized,
    MinimizedWithoutActivation,
};

// Windows's show commands that mean something here (SW_SHOWMAXIMIZED and
// SW_SHOWMINNOACTIVE); any other command, or none, shows the window normally.
inline constexpr int kShowMaximizedCommand = 3;
inline constexpr int kShowMinimizedNoActivateCommand = 7;

constexpr ShowRequest ShowRequestFromCommand(std::optional<int> showCommand)
{
    if (showCommand == kShowMaximizedCommand)
        return ShowRequest::Maximized;
    if (showCommand == kShowMinimizedNoActivateCommand)
        return ShowRequest::MinimizedWithoutActivation;
    return ShowRequest::Normal;
}

// The show command this process was started with, where the launcher gave one
// (only Windows launchers do).
std::optional<int> LauncherShowCommand();

inline ShowRequest LauncherShowRequest()
{
    return ShowRequestFromCommand(LauncherShowCommand());
}

}  // namespace pictoclip
