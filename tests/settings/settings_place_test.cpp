#include "settings/settings_place.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "tests/test_util.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "tests/settings/unprivileged.h"
#endif

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::PrintTo;
using test::ReadFile;
using test::ScopedTempDir;
using test::WriteFile;

struct ChoiceCase {
    const char *name;
    SettingsFacts facts;
    SettingsFiles expected;
};

const fs::path kBeside = "/apps/pictoclip/pictoclip.ini";
const fs::path kUserCopy = "/home/ann/.config/pictoclip/pictoclip.ini";

class ChooseSettings : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseSettings, BesideTheProgramWhereverThatCanBeWritten)
{
    const SettingsFiles chosen = ChooseSettingsFiles(GetParam().facts);
    EXPECT_EQ(chosen.read, GetParam().expected.read);
    EXPECT_EQ(chosen.write, GetParam().expected.write);
    EXPECT_EQ(chosen.userCopy, GetParam().expected.userCopy);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsPlace, ChooseSettings,
    testing::Values(
        ChoiceCase{"WritableFolder", {kBeside, false, true, kUserCopy, false}, {kBeside, kBeside}},
        // A copy the user once had is not taken over a folder that can be written.
        ChoiceCase{"WritableFolderBesideAUserCopy",
                   {kBeside, false, true, kUserCopy, true},
                   {kBeside, kBeside}},
        ChoiceCase{"ReadOnlyFolderFirstStart",
                   {kBeside, false, false, kUserCopy, false},
                   {kBeside, kUserCopy, true}},
        ChoiceCase{"ReadOnlyFolderOnceSaved",
                   {kBeside, false, false, kUserCopy, true},
                   {kUserCopy, kUserCopy, true}},
        // Root may write under /usr, but a user's settings are not put there.
        ChoiceCase{"SystemInstallWritable",
                   {kBeside, true, true, kUserCopy, false},
                   {kBeside, kUserCopy, true}},
        // With no folder of the user's to go to, the close says where it failed.
        ChoiceCase{"ReadOnlyFolderNoHome", {kBeside, false, false, {}, false}, {kBeside, kBeside}},
        ChoiceCase{"ProgramFolderUnknown", {{}, false, true, kUserCopy, true}, {}}),
    test::RowName());

#ifndef _WIN32
struct XdgCase {
    const char *name;
    const char *xdgConfigHome;
    const char *home;
    const char *expected;
};

class XdgUserCopyOf : public testing::TestWithParam<XdgCase> {};

TEST_P(XdgUserCopyOf, ConfigFolderWhereXdgPutsIt)
{
    EXPECT_EQ(XdgUserCopy(GetParam().xdgConfigHome, GetParam().home),
              fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    SettingsPlace, XdgUserCopyOf,
    testing::Values(
        XdgCase{"Set", "/home/ann/cfg", "/home/ann", "/home/ann/cfg/pictoclip/pictoclip.ini"},
        XdgCase{"Unset", nullptr, "/home/ann", "/home/ann/.config/pictoclip/pictoclip.ini"},
        XdgCase{"Empty", "", "/home/ann", "/home/ann/.config/pictoclip/pictoclip.ini"},
        // A relative value is ignored, as the XDG base-directory rules say.
        XdgCase{"Relative", "cfg", "/home/ann", "/home/ann/.config/pictoclip/pictoclip.ini"},
        XdgCase{"NoHome", nullptr, "", ""}, XdgCase{"RelativeHome", nullptr, "ann", ""}),
    test::RowName());

// An environment variable set for as long as this lives.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    std::optional<std::string> old_;
};

// Unpacked into a folder its user cannot write: the stored settings are read
// from beside the program until the first close writes the user's own copy,
// which is read from then on; nothing is written beside the program.
TEST(SettingsPlace, ReadOnlyFolderKeepsTheUsersOwnCopy)
{
    const ScopedTempDir dir;
    const fs::path app = dir / "app";
    fs::create_directory(app);
    WriteFile(app / "pictoclip.ini", "[Form]\r\nLeft=150\r\n");
    fs::create_directory(dir / "config");
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((dir / "config").c_str(), 65534, 65534), 0);
    }
    // As a read-only install is: neither the folder nor the file may be written.
    for (const fs::path &path : {app / "pictoclip.ini", app})
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    const int result = test::RunUnprivileged([&] {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        const fs::path userCopy = dir / "config" / "pictoclip" / "pictoclip.ini";
        const SettingsFiles first = LocateSettings(app / "PictoClip");
        if (first.read != app / "pictoclip.ini" || first.write != userCopy || !first.userCopy)
            return 1;
        const Settings stored = LoadSettings(first);
        if (stored.left != 150)
            return 2;
        SaveSettings(first, {160, 170, "24"}, stored);
        const SettingsFiles later = LocateSettings(app / "PictoClip");
        if (later.read != userCopy || LoadSettings(later).left != 160)
            return 3;
        struct stat st = {};
        if (stat(userCopy.parent_path().c_str(), &st) != 0 || (st.st_mode & 0777) != 0700)
            return 4;
        return 0;
    });
    fs::permissions(app, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(app / "pictoclip.ini"), "[Form]\r\nLeft=150\r\n");
}

// Installed under the system's prefix, the program keeps its settings in the
// user's own copy even for root, who could write there.
TEST(SettingsPlace, SystemInstallNeverWritesBesideTheProgram)
{
    const ScopedTempDir dir;
    const ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    for (const char *program : {"/usr/lib/x86_64-linux-gnu/pictoclip/PictoClip",
                                "/usr/local/lib/pictoclip/PictoClip", "/opt/pictoclip/PictoClip"}) {
        const SettingsFiles files = LocateSettings(program);
        EXPECT_EQ(files.write, dir / "config" / "pictoclip" / "pictoclip.ini") << program;
        EXPECT_TRUE(files.userCopy) << program;
    }
    // A folder only named like one is not the system's.
    fs::create_directory(dir / "usr");
    const SettingsFiles own = LocateSettings(dir / "usr" / "PictoClip");
    EXPECT_FALSE(own.userCopy);
}
#endif

}  // namespace
}  // namespace pictoclip
