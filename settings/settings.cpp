#include "settings/settings.h"

#include <system_error>

#include "settings/integer_syntax.h"
#include "settings/profile_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {

fs::path ExecutablePath()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return fs::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
#endif
}

fs::path SettingsPath(const fs::path &executable)
{
    return executable.parent_path() / "pictoclip.ini";
}

Settings LoadSettings(const fs::path &file)
{
    const ProfileFile ini(file);
    Settings s;
    s.left = ini.ReadInteger("Form", "Left", kDefaultLeft);
    s.top = ini.ReadInteger("Form", "Top", kDefaultTop);
    s.size = ini.ReadInteger("Font", "Size", kDefaultSize);
    return s;
}

void SaveSettings(const fs::path &file, std::int32_t left, std::int32_t top,
                  std::string_view sizeText, const WriteStepHook &hook)
{
    ProfileFile ini(file, hook);
    ini.WriteInteger("Form", "Left", left);
    ini.WriteInteger("Form", "Top", top);
    ini.WriteInteger("Font", "Size", StrToInt(sizeText));
}

std::int16_t SpinnerPosition(std::int32_t size)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(size));
}

}  // namespace pictoclip
