#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/lock_wait.h"
#include "settings/settings_place.h"

namespace pictoclip {

inline constexpr std::int32_t kDefaultLeft = 300;
inline constexpr std::int32_t kDefaultTop = 300;
inline constexpr std::int32_t kDefaultSize = 20;

struct Settings {
    std::int32_t left = kDefaultLeft;
    std::int32_t top = kDefaultTop;
    std::int32_t size = kDefaultSize;
    // The file is there but could not be read: the values are the defaults,
    // standing in for ones the file may still hold.
    bool unread = false;
};

inline constexpr std::string_view kSettingsFileName = "pictoclip.ini";

// "pictoclip.ini" in the folder of `executable` (see ExecutablePath); empty when that is not
// rooted, since a relative path would put the file wherever the program
// was started.
std::filesystem::path SettingsPath(const std::filesystem::path &executable);

// Never fails: what is missing, unreadable or does not convert takes its
// default, and so does everything for an empty path. A file that another
// program holds (a lease, a sharing violation) is waited for, up to ten
// seconds.
Settings LoadSettings(const std::filesystem::path &file);

// Writes Left, Top and Size in one write, which stores all three or none,
// and throws SettingsError when it fails. A size text that does not convert
// (strictly) leaves Size as it was: Left and Top are stored, then that error
// is thrown. An empty path is refused as an unwritable file is. While another
// copy of the program writes the file, the save waits for it, calling
// `whileWaiting` every few milliseconds.
void SaveSettings(const std::filesystem::path &file, std::int32_t left, std::int32_t top,
                  std::string_view sizeText, const LockWait &whileWaiting = {});

// SaveSettings after a start that loaded `loaded`: where that load could not
// read the file, only the values that differ from it are written, so that
// a stored value is never replaced by a default the user never saw.
void SaveSettings(const std::filesystem::path &file, const Settings &loaded, std::int32_t left,
                  std::int32_t top, std::string_view sizeText, const LockWait &whileWaiting = {});

// LoadSettings and SaveSettings of the files that LocateSettings chose; the
// first save of the user's own copy makes its folder.
Settings LoadSettings(const SettingsFiles &files);
void SaveSettings(const SettingsFiles &files, const Settings &loaded, std::int32_t left,
                  std::int32_t top, std::string_view sizeText, const LockWait &whileWaiting = {});

}  // namespace pictoclip
