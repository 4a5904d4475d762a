#pragma once

// What LocateSettings asks of the system, one implementation per system
// (settings_place_posix.cpp, settings_place_win.cpp).

#include <filesystem>

namespace pictoclip::settings_place {

// The program lies under the system's own prefix (/usr, /opt, Program Files).
bool IsSystemInstall(const std::filesystem::path &executable);

// The file `beside` may be written by this user: it is there and may be
// written where it stands, or its folder takes new files.
bool MayWriteBeside(const std::filesystem::path &beside);

// The user's own copy for the program whose settings file beside it is
// `beside`; empty where the user's folder is unknown.
std::filesystem::path UserCopy(const std::filesystem::path &beside);

}  // namespace pictoclip::settings_place
