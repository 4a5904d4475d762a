#include "settings/settings.h"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "settings/integer_syntax.h"
#include "settings/profile_file.h"
#include "settings/profile_text.h"
#include "settings/settings_error.h"

namespace fs = std::filesystem;

namespace pictoclip {

fs::path SettingsPath(const fs::path &executable)
{
    if (!executable.has_root_directory() || !executable.has_filename())
        return {};
    return executable.parent_path() / kSettingsFileName;
}

Settings LoadSettings(const fs::path &file)
{
    Settings s;
    if (file.empty())
        return s;
    try {
        static constexpr std::array<ProfileName, 3> names{
            {{"Form", "Left"}, {"Form", "Top"}, {"Font", "Size"}}};
        const std::optional<std::string> text = ProfileFile(file).ReadText();
        if (!text) {
            s.unread = true;
            return s;
        }
        const std::vector<std::string> values = ReadProfileStrings(*text, names);
        s.left = ReadInteger(values[0], kDefaultLeft);
        s.top = ReadInteger(values[1], kDefaultTop);
        s.size = ReadInteger(values[2], kDefaultSize);
    } catch (const std::bad_alloc &) {
        return Settings{.unread = true};
    }
    return s;
}

Settings LoadSettings(const SettingsFiles &files)
{
    return LoadSettings(files.read);
}

void SaveSettings(const SettingsFiles &files, const SettingsToSave &values, const Settings &loaded,
                  const LockWait &whileWaiting)
{
    if (files.userCopy && !files.write.empty()) {
        // Private, as the XDG folders are; a folder that cannot be made is
        // reported by the save that follows.
        std::error_code ec;
        const fs::path folder = files.write.parent_path();
        if (fs::create_directories(folder, ec))
            fs::permissions(folder, fs::perms::owner_all, ec);
    }
    SaveSettings(files.write, values, loaded, whileWaiting);
}

void SaveSettings(const fs::path &file, const SettingsToSave &values, const Settings &loaded,
                  const LockWait &whileWaiting)
{
    // With the program's own folder unknown there is nowhere the file may go.
    if (file.empty())
        throw WriteRefusedError(fs::path(kSettingsFileName));
    const std::optional<std::int32_t> size = TryParseInt(values.sizeText);
    // After an unread start a value the user left as it was is the default
    // that stood in for the stored one, which it must not replace.
    const auto toWrite = [&](std::int32_t value, std::int32_t atStart) {
        return !loaded.unread || value != atStart;
    };
    const std::string left = std::to_string(values.left);
    const std::string top = std::to_string(values.top);
    const std::string sizeValue = size ? std::to_string(*size) : std::string();
    std::vector<ProfileValue> writes;
    if (toWrite(values.left, loaded.left))
        writes.push_back({"Form", "Left", left});
    if (toWrite(values.top, loaded.top))
        writes.push_back({"Form", "Top", top});
    // A size that does not convert leaves the stored one as it is.
    if (size && toWrite(*size, loaded.size))
        writes.push_back({"Font", "Size", sizeValue});
    if (!writes.empty())
        ProfileFile(file, whileWaiting).WriteStrings(writes);
    if (!size)
        throw NotAnIntegerError(values.sizeText);
}

}  // namespace pictoclip
