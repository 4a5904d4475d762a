#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/settings.h"
#include "settings/settings_place.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

// Under the prefixes that the system's packages and administrators install
// into: a user's settings do not belong there, whoever runs the program.
bool UnderSystemPrefix(const fs::path &executable)
{
    const fs::path program = executable.lexically_normal();
    for (const fs::path prefix : {"/usr", "/opt"}) {
        const fs::path inside = program.lexically_relative(prefix);
        if (!inside.empty() && *inside.begin() != "..")
            return true;
    }
    return false;
}

bool MayWrite(const fs::path &path, int mode)
{
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

fs::path Home()
{
    if (const char *home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return home;
    if (const passwd *user = getpwuid(geteuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

}  // namespace

SettingsFiles LocateSettings(const fs::path &executable)
{
    SettingsFacts facts;
    facts.beside = SettingsPath(executable);
    if (facts.beside.empty())
        return {};
    facts.systemInstall = UnderSystemPrefix(executable);
    std::error_code ec;
    facts.besideWritable = MayWrite(facts.beside.parent_path(), W_OK | X_OK) ||
                           (fs::exists(facts.beside, ec) && MayWrite(facts.beside, W_OK));
    facts.userCopy = XdgUserCopy(std::getenv("XDG_CONFIG_HOME"), Home());
    facts.userCopyExists = !facts.userCopy.empty() && fs::exists(facts.userCopy, ec);
    return ChooseSettingsFiles(facts);
}

}  // namespace pictoclip
