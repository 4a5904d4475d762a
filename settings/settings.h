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

// What a close stores: the main window's place and the size field's text,
// which the save converts.
struct SettingsToSave {
    std::int32_t left = kDefaultLeft;
    std::int32_t top = kDefaultTop;
    std::string_view sizeText;
};

// Writes Left, Top and Size in one write, which stores all three or none,
// and throws WriteRefusedError when it fails; an empty path is refused so.
// A size text that does not convert (strictly) leaves Size as it was: Left
// and Top are stored, then NotAnIntegerError is thrown. After a start that
// could not read the file (`loaded.unread`), only the values that differ
// from `loaded` are written, so that a stored value is never replaced by a
// default the user never saw. While another copy of the program writes the
// file, the save waits for it, calling `whileWaiting` every few
// milliseconds.
void SaveSettings(const std::filesystem::path &file, const SettingsToSave &values,
                  const Settings &loaded = {}, const LockWait &whileWaiting = {});

// LoadSettings and SaveSettings of the files that LocateSettings chose; the
// first save of the user's own copy makes its folder.
Settings LoadSettings(const SettingsFiles &files);
void SaveSettings(const SettingsFiles &files, const SettingsToSave &values, const Settings &loaded,
                  const LockWait &whileWaiting = {});

}  // namespace pictoclip
