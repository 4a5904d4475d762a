#include "settings/settings.h"

#include <array>
#include <new>
#include <optional>
#include <span>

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

void SaveSettings(const SettingsFiles &files, const Settings &loaded, std::int32_t left,
                  std::int32_t top, std::string_view sizeText, const LockWait &whileWaiting)
{
    if (files.userCopy && !files.write.empty()) {
        // Private, as the XDG folders are; a folder that cannot be made is
        // reported by the save that follows.
        std::error_code ec;
        const fs::path folder = files.write.parent_path();
        if (fs::create_directories(folder, ec))
            fs::permissions(folder, fs::perms::owner_all, ec);
    }
    SaveSettings(files.write, loaded, left, top, sizeText, whileWaiting);
}

void SaveSettings(const fs::path &file, std::int32_t left, std::int32_t top,
                  std::string_view sizeText, const LockWait &whileWaiting)
{
    SaveSettings(file, Settings{}, left, top, sizeText, whileWaiting);
}

void SaveSettings(const fs::path &file, const Settings &loaded, std::int32_t left, std::int32_t top,
                  std::string_view sizeText, const LockWait &whileWaiting)
{
    // With the program's own folder unknown there is nowhere the file may go.
    if (file.empty())
        throw SettingsError("Unable to write to " + std::string(kSettingsFileName));
    const std::optional<std::int32_t> size = TryParseInt(sizeText);
    const std::string leftText = std::to_string(left);
    const std::string topText = std::to_string(top);
    const std::string sizeValue = size ? std::to_string(*size) : std::string();
    std::vector<ProfileValue> values;
    if (!loaded.unread || left != loaded.left)
        values.push_back({"Form", "Left", leftText});
    if (!loaded.unread || top != loaded.top)
        values.push_back({"Form", "Top", topText});
    if (size && (!loaded.unread || *size != loaded.size))
        values.push_back({"Font", "Size", sizeValue});
    if (!values.empty())
        ProfileFile(file, whileWaiting).WriteStrings(values);
    if (!size)
        StrToInt(sizeText);  // throws the conversion's own error
}

}  // namespace pictoclip
