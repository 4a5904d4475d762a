#include "settings/settings_place.h"

#include "settings/settings.h"
#include "settings/settings_place_platform.h"

namespace fs = std::filesystem;

namespace pictoclip {

SettingsFiles LocateSettings(const fs::path &executable)
{
    SettingsFacts facts;
    facts.beside = SettingsPath(executable);
    if (facts.beside.empty())
        return {};
    facts.systemInstall = settings_place::IsSystemInstall(executable);
    facts.besideWritable = settings_place::MayWriteBeside(facts.beside);
    facts.userCopy = settings_place::UserCopy(facts.beside);
    std::error_code ec;
    facts.userCopyExists = !facts.userCopy.empty() && fs::exists(facts.userCopy, ec);
    return ChooseSettingsFiles(facts);
}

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
