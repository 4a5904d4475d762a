#include "settings/profile_file.h"

#include <system_error>
#include <utility>

#include "settings/integer_syntax.h"
#include "settings/profile_text.h"
#include "settings/settings_error.h"

namespace pictoclip {

ProfileFile::ProfileFile(std::filesystem::path path, WriteStepHook hook)
    : path_(std::move(path)), hook_(std::move(hook))
{
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key) const
{
    try {
        return ReadProfileString(ReadFileBytes(path_).value_or(""), section, key);
    } catch (const std::system_error &) {
        return {};
    }
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const
{
    return pictoclip::ReadInteger(ReadString(section, key), defaultValue);
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value)
{
    std::string content;
    try {
        content = ReadFileBytes(path_).value_or("");
    } catch (const std::system_error &) {
        // Writing over a file we cannot read would lose everything else in it.
        throw UnableToWrite(path_);
    }
    ReplaceFileContents(path_, WriteProfileString(content, section, key, value), hook_);
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

}  // namespace pictoclip
