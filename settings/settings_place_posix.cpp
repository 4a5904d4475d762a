#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/settings_place.h"
#include "settings/settings_place_platform.h"

namespace fs = std::filesystem;

namespace pictoclip::settings_place {
namespace {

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

// Under the prefixes that the system's packages and administrators install
// into: a user's settings do not belong there, whoever runs the program.
bool IsSystemInstall(const fs::path &executable)
{
    const fs::path program = executable.lexically_normal();
    for (const fs::path prefix : {"/usr", "/opt"}) {
        const fs::path inside = program.lexically_relative(prefix);
        if (!inside.empty() && *inside.begin() != "..")
            return true;
    }
    return false;
}

bool MayWriteBeside(const fs::path &beside)
{
    std::error_code ec;
    return MayWrite(beside.parent_path(), W_OK | X_OK) ||
           (fs::exists(beside, ec) && MayWrite(beside, W_OK));
}

fs::path UserCopy(const fs::path &)
{
    return XdgUserCopy(std::getenv("XDG_CONFIG_HOME"), Home());
}

}  // namespace pictoclip::settings_place
