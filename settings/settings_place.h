#pragma once

#include <filesystem>

namespace pictoclip {

// Where the settings are read from and written to: the file beside the
// program, or, where the program may not write there, the user's own copy.
struct SettingsFiles {
    std::filesystem::path read;
    std::filesystem::path write;
    // The write goes to the user's own copy, whose folder a first save makes.
    bool userCopy = false;
};

// What decides where the settings live, as the system reports it.
struct SettingsFacts {
    std::filesystem::path beside;  // SettingsPath of the program; empty when unknown
    // The program lies under the system's own prefix (/usr, /opt, Program
    // Files), which no user's settings are written into.
    bool systemInstall = false;
    // The file beside the program may be written: its folder takes new
    // files, or the file is there and may be written where it stands.
    bool besideWritable = false;
    std::filesystem::path userCopy;  // empty when the user's folder is unknown
    bool userCopyExists = false;
};

// The rule: beside the program wherever that can be written; elsewhere the
// user's own copy, which is read once it exists, the file beside the program
// being read until then.
SettingsFiles ChooseSettingsFiles(const SettingsFacts &facts);

// The user's own copy on Linux: pictoclip/pictoclip.ini in
// $XDG_CONFIG_HOME, or in ~/.config where that is unset or not absolute;
// empty without an absolute home.
std::filesystem::path XdgUserCopy(const char *xdgConfigHome, const std::filesystem::path &home);

// The user's own copy on Windows: where Windows keeps the files of a program
// without a manifest that writes into a protected folder,
// %LOCALAPPDATA%\VirtualStore\<the folder without its drive>\pictoclip.ini.
std::filesystem::path VirtualStoreCopy(const std::filesystem::path &localAppData,
                                       const std::filesystem::path &beside);

// The settings files of the program at `executable`, with the facts read
// from this system and this user.
SettingsFiles LocateSettings(const std::filesystem::path &executable);

}  // namespace pictoclip
