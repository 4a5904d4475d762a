#pragma once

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

    // The whole file as text for ReadProfileStrings: empty when it is
    // missing, nothing when it cannot be read, whatever the reason, memory
    // running out included. A file that another program holds is waited
    // for first, up to ten seconds.
    std::optional<std::string> ReadText() const;

    // Stores all of them in one write, or none and throws WriteRefusedError.
    // The file is read, edited and stored while no other copy of the program
    // writes it, so that no write of another copy is lost.
    void WriteStrings(std::span<const ProfileValue> values);

private:
    std::filesystem::path path_;
    LockWait whileWaiting_;
};

}  // namespace pictoclip
