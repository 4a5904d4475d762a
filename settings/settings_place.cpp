#include "settings/settings_place.h"

namespace fs = std::filesystem;

namespace pictoclip {

SettingsFiles ChooseSettingsFiles(const SettingsFacts &facts)
{
    if (facts.beside.empty())
        return {};
    if ((!facts.systemInstall && facts.besideWritable) || facts.userCopy.empty())
        return {facts.beside, facts.beside, false};
    return {facts.userCopyExists ? facts.userCopy : facts.beside, facts.userCopy, true};
}

fs::path XdgUserCopy(const char *xdgConfigHome, const fs::path &home)
{
    fs::path config = xdgConfigHome ? fs::path(xdgConfigHome) : fs::path();
    if (!config.is_absolute()) {
        if (!home.is_absolute())
            return {};
        config = home / ".config";
    }
    return config / "pictoclip" / "pictoclip.ini";
}

fs::path VirtualStoreCopy(const fs::path &localAppData, const fs::path &beside)
{
    if (!localAppData.is_absolute() || !beside.is_absolute())
        return {};
    return localAppData / "VirtualStore" / beside.relative_path();
}

}  // namespace pictoclip
