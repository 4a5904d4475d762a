#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/file_io.h"

namespace pictoclip {

// One settings file, read and written a key at a time: every write reaches
// the disk before it returns, so a later failure keeps the earlier keys.
class ProfileFile {
public:
    explicit ProfileFile(std::filesystem::path path, WriteStepHook hook = {});

    // Empty when the file, section or key is missing, or the file unreadable.
    std::string ReadString(std::string_view section, std::string_view key) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

    // Throws SettingsError "Unable to write to <path>" and leaves the file as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

private:
    std::filesystem::path path_;
    WriteStepHook hook_;
};

}  // namespace pictoclip
