#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/file_io.h"
#include "settings/profile_text.h"

namespace pictoclip {

// One settings file. Every write reaches the disk before it returns, and
// stores all it was given or nothing.
class ProfileFile {
public:
    // A write that waits for another copy of the program calls `whileWaiting`
    // every few milliseconds meanwhile.
    explicit ProfileFile(std::filesystem::path path, LockWait whileWaiting = {});

    // The whole file as text for ReadProfileString: empty when it is
    // missing, nothing when it cannot be read, whatever the reason, memory
    // running out included. A file that another program holds is waited
    // for first, up to ten seconds.
    std::optional<std::string> ReadText() const;

    // Empty when the file, section or key is missing, or the file unreadable.
    std::string ReadString(std::string_view section, std::string_view key) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

    // Throws SettingsError "Unable to write to <path>" and leaves the file as it
    // was. The file is read, edited and stored while no other copy of the
    // program writes it, so that no write of another copy is lost.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // All of them in one write, which stores all or none.
    void WriteStrings(std::span<const ProfileValue> values);

private:
    std::filesystem::path path_;
    LockWait whileWaiting_;
};

}  // namespace pictoclip
