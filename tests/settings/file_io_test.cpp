#include "settings/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/profile_file.h"
#include "settings/profile_text.h"
#include "settings/settings_error.h"
#include "tests/settings/settings_calls.h"
#include "tests/settings/write_faults_fake.h"
#ifndef _WIN32
#include "tests/settings/unprivileged.h"
#endif
#include "tests/test_util.h"

#ifndef _WIN32
#include <acl/libacl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::FailAt;
using test::PrintTo;
using test::ReadFile;
using test::ScopedTempDir;
using test::ScopedWriteFaults;
#ifndef _WIN32
using test::RunUnprivileged;
#endif
using test::WriteFile;

std::string Message(const std::function<void()> &write)
{
    return test::SaveOutcome(write);
}

std::string Refusal(const fs::path &file)
{
    return test::Refused(fs::absolute(file));
}

std::vector<std::string> FolderEntries(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string StepName(const testing::TestParamInfo<WriteStep> &info)
{
    switch (info.param) {
        case WriteStep::Lock:
            return "Lock";
        case WriteStep::CreateTemporary:
            return "CreateTemporary";
        case WriteStep::Write:
            return "Write";
        case WriteStep::CopyAttributes:
            return "CopyAttributes";
        case WriteStep::Flush:
            return "Flush";
        case WriteStep::Close:
            return "Close";
        case WriteStep::Rename:
            return "Rename";
        case WriteStep::OpenInPlace:
            return "OpenInPlace";
        case WriteStep::WriteInPlace:
            return "WriteInPlace";
        case WriteStep::TruncateInPlace:
            return "TruncateInPlace";
    }
    return "Unknown";
}

class ReplaceFileTest : public testing::Test {
protected:
    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
};

TEST_F(ReplaceFileTest, CreatesMissingFile)
{
    ReplaceFileContents(file, "[Form]\r\n");
    EXPECT_EQ(ReadFile(file), "[Form]\r\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"pictoclip.ini"});
}

TEST_F(ReplaceFileTest, ReplacesWholeContent)
{
    WriteFile(file, std::string(10000, 'x'));
    ReplaceFileContents(file, "short");
    EXPECT_EQ(ReadFile(file), "short");
}

TEST_F(ReplaceFileTest, NonAsciiFolder)
{
    const fs::path folder = dir.path() / fs::path(u8"Einstellungen \u00e4\u4e2d");
    fs::create_directory(folder);
    ReplaceFileContents(folder / "pictoclip.ini", "x");
    EXPECT_EQ(ReadFile(folder / "pictoclip.ini"), "x");
}

TEST_F(ReplaceFileTest, DirectoryInPlaceOfFileIsRefused)
{
    fs::create_directory(file);
    EXPECT_EQ(Message([&] { ReplaceFileContents(file, "x"); }), Refusal(file));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ReplaceFileTest, MissingFolderIsRefused)
{
    const fs::path inMissing = dir / "missing" / "pictoclip.ini";
    EXPECT_EQ(Message([&] { ReplaceFileContents(inMissing, "x"); }), Refusal(inMissing));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(ReplaceFileTest, RelativePathNamedInFullWhenRefused)
{
    // Relative to a current folder of our own: on Windows the temporary
    // folder may be on another drive, with no relative path to it.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const fs::path relative = fs::path("missing") / "pictoclip.ini";
    const std::string message = Message([&] { ReplaceFileContents(relative, "x"); });
    fs::current_path(previous);
    EXPECT_EQ(message, test::Refused(dir / "missing" / "pictoclip.ini"));
}

class ReplaceFileFailingStep : public testing::TestWithParam<WriteStep> {};

TEST_P(ReplaceFileFailingStep, LeavesOldFileAndNoLitter)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    WriteFile(file, "[Form]\nLeft=1\n");
    const WriteStep failing = GetParam();
    EXPECT_EQ(Message([&] {
                  const ScopedWriteFaults faults(FailAt(failing));
                  ReplaceFileContents(file, "[Form]\nLeft=2\n");
              }),
              Refusal(file));
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=1\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"pictoclip.ini"});
}

TEST_P(ReplaceFileFailingStep, NewFileIsWholeOrAbsent)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    const WriteStep failing = GetParam();
    const std::string message = Message([&] {
        const ScopedWriteFaults faults(FailAt(failing));
        ReplaceFileContents(file, "x");
    });
    // A new file has no old one's attributes to take.
    if (failing == WriteStep::CopyAttributes) {
        EXPECT_EQ(message, "(saved)");
        EXPECT_EQ(ReadFile(file), "x");
    } else {
        EXPECT_EQ(message, Refusal(file));
        EXPECT_TRUE(FolderEntries(dir.path()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FileIo, ReplaceFileFailingStep,
                         testing::Values(WriteStep::Lock, WriteStep::CreateTemporary,
                                         WriteStep::Write, WriteStep::CopyAttributes,
                                         WriteStep::Flush, WriteStep::Close, WriteStep::Rename),
                         StepName);

// The files a save makes beside the file are no longer than its own name, so
// that a folder that just leaves room for that name under the system's limit
// for a path (260 characters on Windows) leaves room for them too.
TEST_F(ReplaceFileTest, FilesBesideItAreNoLongerThanItsName)
{
    WriteFile(file, "[Form]\nLeft=1\n");
    std::size_t longest = 0;
    {
        const ScopedWriteFaults look([&](WriteStep) {
            for (const auto &entry : fs::directory_iterator(dir.path()))
                longest = std::max(longest, entry.path().filename().native().size());
            return false;
        });
        ReplaceFileContents(file, "[Form]\nLeft=2\n");
    }
    EXPECT_EQ(longest, fs::path("pictoclip.ini").native().size());
}

#ifndef _WIN32

// Ends the process with code 7 just before the step, as a crash there would.
std::function<bool(WriteStep)> CrashAt(WriteStep step)
{
    return [step](WriteStep s) {
        if (s == step)
            _exit(7);
        return false;
    };
}

class ReplaceFileCrashDeathTest : public testing::TestWithParam<WriteStep> {};

TEST_P(ReplaceFileCrashDeathTest, OldFileSurvivesCrashBeforeAnyStep)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    const std::string old = "[Form]\nLeft=1\n" + std::string(100000, ';') + "\n";
    WriteFile(file, old);
    const WriteStep crashAt = GetParam();
    EXPECT_EXIT(
        {
            const ScopedWriteFaults crash(CrashAt(crashAt));
            ReplaceFileContents(file, std::string(200000, 'n'));
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(ReadFile(file), old);
}

INSTANTIATE_TEST_SUITE_P(FileIo, ReplaceFileCrashDeathTest,
                         testing::Values(WriteStep::CreateTemporary, WriteStep::Write,
                                         WriteStep::CopyAttributes, WriteStep::Flush,
                                         WriteStep::Close, WriteStep::Rename),
                         StepName);

class InPlaceCrashDeathTest : public testing::TestWithParam<WriteStep> {};

// A second name makes the write happen in place; a crash at any step must
// leave the old bytes or the new values, never the new values with a piece
// of the old tail.
TEST_P(InPlaceCrashDeathTest, LeavesOldOrNewValues)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    const std::string old = "[Form]\nLeft=1\n[Font]\nSize=30\n; " + std::string(1000, 'o') + "\n";
    const std::string next = "[Form]\nLeft=2\n";
    WriteFile(file, old);
    fs::create_hard_link(file, dir / "other name.ini");
    const WriteStep crashAt = GetParam();
    EXPECT_EXIT(
        {
            const ScopedWriteFaults crash(CrashAt(crashAt));
            ReplaceFileContents(file, next);
        },
        testing::ExitedWithCode(7), "");
    const std::string left = ReadFile(file);
    if (crashAt == WriteStep::Flush || crashAt == WriteStep::TruncateInPlace) {
        EXPECT_EQ(left.substr(0, next.size()), next);
        EXPECT_EQ(left.size(), old.size());
        EXPECT_EQ(left.find_first_not_of(' ', next.size()), std::string::npos);
        EXPECT_EQ(ReadProfileString(left, "Form", "Left"), "2");
        EXPECT_EQ(ReadProfileString(left, "Font", "Size"), "");
    } else {
        EXPECT_EQ(left, old);
    }
}

INSTANTIATE_TEST_SUITE_P(FileIo, InPlaceCrashDeathTest,
                         testing::Values(WriteStep::Lock, WriteStep::OpenInPlace,
                                         WriteStep::WriteInPlace, WriteStep::Flush,
                                         WriteStep::TruncateInPlace),
                         StepName);

// The blanks that pad a UTF-16 file must be UTF-16 too, or the padded file
// would read as something else.
TEST(InPlaceCrash, Utf16FileIsPaddedInItsOwnCodeUnits)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    auto utf16 = [](std::string_view ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii) bytes += {c, '\0'};
        return bytes;
    };
    WriteFile(file, utf16("[Form]\r\nLeft=123456789\r\n; a comment to make it long\r\n"));
    fs::create_hard_link(file, dir / "other name.ini");
    EXPECT_EXIT(
        {
            const ScopedWriteFaults crash(CrashAt(WriteStep::TruncateInPlace));
            WriteKey(ProfileFile(file), "Form", "Left", 5);
        },
        testing::ExitedWithCode(7), "");
    // The old file, shorter by the value's eight characters, then eight spaces.
    EXPECT_EQ(ReadFile(file), utf16("[Form]\r\nLeft=5\r\n; a comment to make it long\r\n        "));
    EXPECT_EQ(ReadKey(ProfileFile(file), "Form", "Left"), "5");
}

TEST_F(ReplaceFileTest, HardLinkedFileIsWrittenForEveryName)
{
    WriteFile(file, "[Form]\nLeft=1\n" + std::string(100, ';'));
    fs::create_hard_link(file, dir / "backup.ini");
    ReplaceFileContents(file, "[Form]\nLeft=2\n");
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
    EXPECT_EQ(ReadFile(dir / "backup.ini"), "[Form]\nLeft=2\n");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
}

TEST_F(ReplaceFileTest, NameNearTheLengthLimit)
{
    const fs::path longName = dir / (std::string(250, 'n') + ".ini");
    WriteFile(longName, "old");
    ReplaceFileContents(longName, "new");
    EXPECT_EQ(ReadFile(longName), "new");
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u);
}

TEST_F(ReplaceFileTest, ContentOverTheReadLimitIsRefused)
{
    WriteFile(file, "old");
    EXPECT_EQ(Message([&] { ReplaceFileContents(file, std::string(kMaxFileBytes + 1, ' ')); }),
              Refusal(file));
    EXPECT_EQ(ReadFile(file), "old");
}

TEST_F(ReplaceFileTest, FailedStepsLeaveNoOpenFiles)
{
    auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    WriteFile(file, "old");
    const auto before = openFiles();
    for (WriteStep step : {WriteStep::CreateTemporary, WriteStep::Write, WriteStep::CopyAttributes,
                           WriteStep::Flush, WriteStep::Close, WriteStep::Rename}) {
        Message([&] {
            const ScopedWriteFaults faults(FailAt(step));
            ReplaceFileContents(file, "new");
        });
    }
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(ReadFile(file), "old");
}

TEST_F(ReplaceFileTest, KeepsPermissions)
{
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    ReplaceFileContents(file, "new");
    struct stat st = {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Whatever step a save stops at, nothing in the folder is readable by more
// users than the file was.
TEST_F(ReplaceFileTest, PrivateFileStaysPrivateAtEveryStep)
{
    WriteFile(file, "[Form]\nLeft=1\n");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    const mode_t mask = umask(022);
    std::vector<std::string> widened;
    {
        const ScopedWriteFaults look([&](WriteStep step) {
            for (const auto &entry : fs::directory_iterator(dir.path())) {
                struct stat st = {};
                if (stat(entry.path().c_str(), &st) == 0 && (st.st_mode & 077) != 0)
                    widened.push_back(StepName({step, 0}) + ": " +
                                      PathToUtf8(entry.path().filename()));
            }
            return false;
        });
        ReplaceFileContents(file, "[Form]\nLeft=2\n");
    }
    umask(mask);
    EXPECT_EQ(widened, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
}

TEST_F(ReplaceFileTest, KeepsAclAndExtendedAttributes)
{
    WriteFile(file, "old");
    // The owning group denied, a named user allowed: the mode's group bits
    // show the mask, not the group's own entry.
    const std::string acl = "user::rw-\nuser:nobody:rw-\ngroup::---\nmask::rw-\nother::---\n";
    acl_t set = acl_from_text(acl.c_str());
    ASSERT_NE(set, nullptr);
    if (acl_set_file(file.c_str(), ACL_TYPE_ACCESS, set) != 0) {
        acl_free(set);
        GTEST_SKIP() << "no ACLs on this file system";
    }
    acl_free(set);
    if (setxattr(file.c_str(), "user.origin", "hand-made", 9, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";

    ReplaceFileContents(file, "new");
    EXPECT_EQ(ReadFile(file), "new");
    acl_t got = acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(got, nullptr);
    char *text = acl_to_text(got, nullptr);
    EXPECT_EQ(std::string(text), acl);
    acl_free(text);
    acl_free(got);
    char value[32] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.origin", value, sizeof value), 9);
    EXPECT_STREQ(value, "hand-made");
}

TEST_F(ReplaceFileTest, BindMountedFileIsWrittenWhereItIs)
{
    WriteFile(file, "[Form]\nLeft=1\n");
    const fs::path source = dir / "elsewhere.ini";
    WriteFile(source, "[Form]\nLeft=1\n");
    if (geteuid() != 0 || mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount a file here";
    const std::string message = Message([&] { ReplaceFileContents(file, "[Form]\nLeft=2\n"); });
    const std::string seen = ReadFile(file);
    umount2(file.c_str(), MNT_DETACH);
    EXPECT_EQ(message, "(saved)");
    EXPECT_EQ(seen, "[Form]\nLeft=2\n");
    EXPECT_EQ(ReadFile(source), "[Form]\nLeft=2\n");
}

TEST_F(ReplaceFileTest, NewFileFollowsUmask)
{
    const mode_t mask = umask(027);
    ReplaceFileContents(file, "new");
    umask(mask);
    struct stat st = {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplaceFileTest, KeepsOwnerWhereAllowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    WriteFile(file, "old");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ReplaceFileContents(file, "new");
    struct stat st = {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(ReadFile(file), "new");
}

TEST_F(ReplaceFileTest, SymbolicLinkIsFollowedAndKept)
{
    fs::create_directory(dir / "real");
    WriteFile(dir / "real" / "settings.ini", "old");
    fs::create_symlink("real/settings.ini", dir / "hop");
    fs::create_symlink("hop", file);
    ReplaceFileContents(file, "new");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(dir / "hop"));
    EXPECT_EQ(ReadFile(dir / "real" / "settings.ini"), "new");
}

TEST_F(ReplaceFileTest, DanglingLinkCreatesItsTarget)
{
    fs::create_symlink("elsewhere.ini", file);
    ReplaceFileContents(file, "new");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadFile(dir / "elsewhere.ini"), "new");
}

TEST_F(ReplaceFileTest, LinkLoopIsRefused)
{
    fs::create_symlink("pictoclip.ini", file);
    EXPECT_EQ(Message([&] { ReplaceFileContents(file, "x"); }), Refusal(file));
}

// Past the 40 links the system follows in one name, the file cannot be
// opened, so the start reads nothing; the save says so too, and turns no
// link of the chain into a file.
TEST_F(ReplaceFileTest, ChainLongerThanTheSystemFollowsIsRefused)
{
    WriteFile(dir / "real.ini", "old");
    for (const int links : {40, 45}) {
        fs::path next = "real.ini";
        for (int i = links - 1; i > 0; --i) {
            const fs::path hop = dir / ("hop" + std::to_string(links) + "-" + std::to_string(i));
            fs::create_symlink(next, hop);
            next = hop.filename();
        }
        const fs::path name = dir / ("name" + std::to_string(links) + ".ini");
        fs::create_symlink(next, name);
        const bool opens = [&] {
            try {
                return ReadFileBytes(name).has_value();
            } catch (const std::system_error &) {
                return false;
            }
        }();
        const std::string said = Message([&] { ReplaceFileContents(name, "new"); });
        if (links == 40) {
            EXPECT_TRUE(opens);
            EXPECT_EQ(said, "(saved)");
            EXPECT_EQ(ReadFile(dir / "real.ini"), "new");
        } else {
            EXPECT_FALSE(opens);
            EXPECT_EQ(said, Refusal(name));
        }
        for (const auto &entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() != "real.ini") {
                EXPECT_TRUE(fs::is_symlink(entry.symlink_status())) << entry.path();
            }
        }
    }
}

// A link that takes the file's name while a save is under way: the save
// writes the file the link now leads to, and keeps the link.
TEST_F(ReplaceFileTest, LinkMadeDuringTheSaveIsFollowed)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    WriteFile(dir / "elsewhere.ini", "[Form]\r\nLeft=2\r\n");
    bool linked = false;
    {
        const test::ScopedWriteFaults linkFirst([&](WriteStep step) {
            if (step == WriteStep::Close && !linked) {
                linked = true;
                fs::create_symlink("elsewhere.ini", dir / "link");
                fs::rename(dir / "link", file);
            }
            return false;
        });
        EditFileContents(file, [](std::string_view bytes) {
            return std::vector<Splice>{{bytes.size(), 0, "Top=3\r\n"}};
        });
    }
    EXPECT_TRUE(linked);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadFile(dir / "elsewhere.ini"), "[Form]\r\nLeft=2\r\nTop=3\r\n");
}

TEST_F(ReplaceFileTest, ConcurrentWritersEachLeaveAWholeFile)
{
    std::vector<pid_t> children;
    for (char c = 'a'; c < 'a' + 6; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 20; ++i) ReplaceFileContents(file, std::string(50000, c));
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string content = ReadFile(file);
    ASSERT_EQ(content.size(), 50000u);
    EXPECT_EQ(content, std::string(50000, content[0]));
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"pictoclip.ini"});
}

// One folder seen through two bindfs mounts at once, as one network share is
// seen from two machines: a lock taken through one is not seen through the
// other, and each mount fetches the file's bytes itself.
class TwoMounts {
public:
    TwoMounts(const fs::path &folder, const fs::path &first, const fs::path &second)
    {
        for (const fs::path &at : {first, second}) {
            fs::create_directory(at);
            if (!Mount(folder, at))
                return;
            mounts_.push_back(at);
        }
    }
    ~TwoMounts()
    {
        for (const fs::path &at : mounts_) umount2(at.c_str(), MNT_DETACH);
    }
    TwoMounts(const TwoMounts &) = delete;
    TwoMounts &operator=(const TwoMounts &) = delete;

    bool mounted() const { return mounts_.size() == 2; }

private:
    static bool Mount(const fs::path &folder, const fs::path &at)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("bindfs", "bindfs", folder.c_str(), at.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        struct stat inside = {};
        struct stat outside = {};
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0 && stat(at.c_str(), &inside) == 0 &&
               stat(at.parent_path().c_str(), &outside) == 0 && inside.st_dev != outside.st_dev;
    }

    std::vector<fs::path> mounts_;
};

// Two copies saving different keys through the two mounts, where no lock
// keeps them apart: one's value may be lost, but what is left is always a
// whole version of the file, never a mixture of two.
TEST(SharedFolder, WritersThroughTwoMountsNeverLeaveAMixture)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root mounts bindfs here";
    const ScopedTempDir dir;
    fs::create_directory(dir / "share");
    const TwoMounts mounts(dir / "share", dir / "one", dir / "two");
    if (!mounts.mounted())
        GTEST_SKIP() << "no bindfs or no FUSE here";
    // Values in two sections, a few pages apart.
    const std::string comment(6000, 'x');
    auto version = [&](int a, int b) {
        return "[A]\r\nk=" + std::to_string(a) + "\r\n;" + comment +
               "\r\n[B]\r\nk=" + std::to_string(b) + "\r\n";
    };
    constexpr int kSaves = 10;
    for (int round = 0; round < 20; ++round) {
        WriteFile(dir / "share" / "pictoclip.ini", version(0, 0));
        std::vector<pid_t> writers;
        for (const auto &[mount, section] : {std::pair("one", "A"), std::pair("two", "B")}) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ProfileFile saved(dir / mount / "pictoclip.ini");
                for (int i = 1; i <= kSaves; ++i) {
                    try {
                        WriteKey(saved, section, "k", std::to_string(i));
                    } catch (const SettingsError &) {
                        _exit(1);
                    }
                }
                _exit(0);
            }
            writers.push_back(pid);
        }
        for (const pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string left = ReadFile(dir / "share" / "pictoclip.ini");
        bool whole = false;
        for (int a = 0; a <= kSaves && !whole; ++a) {
            for (int b = 0; b <= kSaves && !whole; ++b) whole = left == version(a, b);
        }
        EXPECT_TRUE(whole) << "round " << round << ": " << left.substr(0, 40) << "..."
                           << left.substr(left.size() - std::min<std::size_t>(left.size(), 20));
    }
}

class UnprivilegedTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = dir / "folder";
        fs::create_directory(folder);
        file = folder / "pictoclip.ini";
        WriteFile(file, "[Form]\nLeft=1\n");
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
    }
    // What the file is after a save of "[Form]\nLeft=2\n" as an ordinary user,
    // which must not fail.
    struct stat SavedUnprivileged()
    {
        const fs::path f = file;
        EXPECT_EQ(RunUnprivileged([f] {
                      ReplaceFileContents(f, "[Form]\nLeft=2\n");
                      return 0;
                  }),
                  0);
        EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
        struct stat st = {};
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        return st;
    }

    ScopedTempDir dir;
    fs::path folder;
    fs::path file;
};

struct SaverCase {
    const char *name;
    bool nobody;  // else the test's own user: root, as in CI, who may write any file
};

class ReadOnlyFileTest : public UnprivilegedTest, public testing::WithParamInterface<SaverCase> {};

// A file with no write bit is written by no one, not even by root.
TEST_P(ReadOnlyFileTest, IsNeverWritten)
{
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const fs::path f = file;
    auto save = [f] { return Message([&] { ReplaceFileContents(f, "x"); }) == Refusal(f) ? 0 : 1; };
    EXPECT_EQ(GetParam().nobody ? RunUnprivileged(save) : save(), 0);
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=1\n");
}

INSTANTIATE_TEST_SUITE_P(FileIo, ReadOnlyFileTest,
                         testing::Values(SaverCase{"ByNobody", true},
                                         SaverCase{"ByTheTestsUser", false}),
                         test::RowName());

TEST_F(UnprivilegedTest, ReadOnlyFolderWithWritableFileIsWrittenInPlace)
{
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const fs::path f = file;
    EXPECT_EQ(RunUnprivileged([f] {
                  ReplaceFileContents(f, "[Form]\nLeft=22\n");
                  return 0;
              }),
              0);
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=22\n");
}

TEST_F(UnprivilegedTest, ReadOnlyFolderWithoutFileIsRefused)
{
    fs::remove(file);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const fs::path f = file;
    EXPECT_EQ(RunUnprivileged([f] {
                  return Message([&] { ReplaceFileContents(f, "x"); }) == Refusal(f) ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UnprivilegedTest, FailedInPlaceWritePutsOldBytesBack)
{
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const fs::path f = file;
    // Longer content, then shorter, which is cut to its length at the end.
    for (const char *content : {"[Form]\nLeft=12345\n", "[Form]\n"}) {
        for (WriteStep step : {WriteStep::OpenInPlace, WriteStep::WriteInPlace, WriteStep::Flush,
                               WriteStep::TruncateInPlace}) {
            if (step == WriteStep::TruncateInPlace && std::string_view(content).size() > 14)
                continue;
            EXPECT_EQ(RunUnprivileged([f, step, content] {
                          const std::string message = Message([&] {
                              const ScopedWriteFaults faults(FailAt(step));
                              ReplaceFileContents(f, content);
                          });
                          return message == Refusal(f) ? 0 : 1;
                      }),
                      0)
                << int(step) << " " << content;
            EXPECT_EQ(ReadFile(file), "[Form]\nLeft=1\n") << int(step) << " " << content;
        }
    }
}

// A folder anyone may write with the sticky bit (as /tmp) lets no one else
// replace a file there, but a file open to all may still be written.
TEST_F(UnprivilegedTest, OthersWritableFileInStickyFolderIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    const fs::path f = file;
    EXPECT_EQ(RunUnprivileged([f] {
                  return Message([&] { ReplaceFileContents(f, "[Form]\nLeft=2\n"); }) == "(saved)"
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
    struct stat st = {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// A new file could not keep the owner or group, so the file is written in
// place rather than handed to another group.
TEST_F(UnprivilegedTest, FileOfAnotherGroupKeepsItsGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file of another group";
    ASSERT_EQ(chown(file.c_str(), 65534, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0660), 0);
    const struct stat st = SavedUnprivileged();
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(UnprivilegedTest, UnreadableFileIsNotOverwritten)
{
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    const fs::path f = file;
    EXPECT_EQ(RunUnprivileged([f] {
                  ProfileFile ini(f);
                  const std::string message = Message([&] { WriteKey(ini, "Form", "Top", 5); });
                  return ReadKey(ini, "Form", "Left").empty() && message == Refusal(f) ? 0 : 1;
              }),
              0);
    // Readable again, for a test run by an ordinary user.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=1\n");
}

// Under a file-size limit (ulimit -f) smaller than the new content, the
// system refuses the write past it with SIGXFSZ, which ends a program that
// does not expect it: the save must be refused as any other, the old content
// kept and no temporary file left.
class FileSizeLimitTest : public testing::TestWithParam<bool> {};

TEST_P(FileSizeLimitTest, WritePastTheLimitIsRefused)
{
    const bool inPlace = GetParam();
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    const std::string old = "[Form]\nLeft=1\n" + std::string(3000, ';') + "\n";
    WriteFile(file, old);
    if (inPlace)
        fs::create_hard_link(file, dir / "other.ini");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit cap{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0)
            _exit(100);
        const std::string message = Message(
            [&] { ReplaceFileContents(file, "[Form]\nLeft=2\n" + std::string(6000, 'x')); });
        _exit(message == Refusal(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FolderEntries(dir.path()).size(), inPlace ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(FileIo, FileSizeLimitTest, testing::Bool(),
                         [](const auto &info) { return info.param ? "InPlace" : "Replaced"; });

// Runs `writer` in two child processes at once, as copies 0 and 1; true when
// both end well.
bool InTwoCopies(const std::function<void(int copy)> &writer)
{
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = fork();
        if (children[copy] == 0) {
            writer(copy);
            _exit(0);
        }
    }
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

struct FolderCase {
    const char *name;
    mode_t mode;
};

// Two copies of the program writing one file, in a folder of the mode given
// (its owner's own: run as "nobody" under root, which ignores modes).
class TwoCopiesTest : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override
    {
        folder = dir / "folder";
        fs::create_directory(folder);
        file = folder / "pictoclip.ini";
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
    }
    void TearDown() override { chmod(folder.c_str(), 0700); }

    // Runs `body` unprivileged with the folder in its mode; true when it returned 0.
    bool InFolder(const std::function<int()> &body)
    {
        if (fs::exists(file) && geteuid() == 0) {
            EXPECT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(chmod(folder.c_str(), GetParam().mode), 0);
        const int code = RunUnprivileged(body);
        chmod(folder.c_str(), 0700);
        return code == 0;
    }

    ScopedTempDir dir;
    fs::path folder;
    fs::path file;
};

// Each read, edit and store happens while no other copy writes, so that
// neither copy's last write is lost.
TEST_P(TwoCopiesTest, WritingOtherKeysLoseNothing)
{
    WriteFile(file, "; mine\n[Form]\nLeft=0\nTop=0\n[Other]\nKey=v\n");
    const fs::path f = file;
    EXPECT_TRUE(InFolder([f] {
        return InTwoCopies([f](int copy) {
            ProfileFile ini(f);
            for (int i = 1; i <= 300; ++i) WriteKey(ini, "Form", copy ? "Top" : "Left", i);
        })
                   ? 0
                   : 1;
    }));
    EXPECT_EQ(ReadFile(file), "; mine\n[Form]\nLeft=300\nTop=300\n[Other]\nKey=v\n");
}

// Two first saves that both found no file: the one that creates it second
// must not replace what the first stored.
TEST_P(TwoCopiesTest, FirstSavesAtOnceLoseNothing)
{
    int ready[2][2];
    ASSERT_EQ(pipe(ready[0]), 0);
    ASSERT_EQ(pipe(ready[1]), 0);
    const fs::path f = file;
    EXPECT_TRUE(InFolder([f, &ready] {
        return InTwoCopies([f, &ready](int copy) {
            // Each copy waits at its first rename until the other has
            // got there too (or a while has passed: a lock may keep it).
            bool met = false;
            const ScopedWriteFaults meet([&](WriteStep step) {
                if (step == WriteStep::Rename && !met) {
                    met = true;
                    (void)!write(ready[copy][1], "x", 1);
                    pollfd other{ready[1 - copy][0], POLLIN, 0};
                    poll(&other, 1, 2000);
                }
                return false;
            });
            WriteKey(ProfileFile(f), "Form", copy ? "Top" : "Left", copy + 1);
        })
                   ? 0
                   : 1;
    }));
    const std::string content = ReadFile(file);
    EXPECT_EQ(ReadProfileString(content, "Form", "Left"), "1") << content;
    EXPECT_EQ(ReadProfileString(content, "Form", "Top"), "2") << content;
    for (const auto &end : ready) {
        close(end[0]);
        close(end[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(FileIo, TwoCopiesTest,
                         testing::Values(FolderCase{"ReadableFolder", 0700},
                                         // Search and write, but no listing.
                                         FolderCase{"FolderWithoutRead", 0300}),
                         test::RowName());

struct ModeCase {
    const char *name;
    mode_t mode;
    bool inPlace;  // a second name keeps the file where it stands
};

// The whole mode survives a save by the file's owner, set-user-ID,
// set-group-ID and sticky bits included, replaced or written in place
// (where the system drops set-id bits on every write of a file).
class ModeBitsTest : public UnprivilegedTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeBitsTest, AreKeptBySaves)
{
    if (GetParam().inPlace)
        fs::create_hard_link(file, folder / "other.ini");
    ASSERT_EQ(chmod(file.c_str(), GetParam().mode), 0);
    EXPECT_EQ(SavedUnprivileged().st_mode & 07777, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(FileIo, ModeBitsTest,
                         testing::Values(ModeCase{"SetIds", 06755, false},
                                         ModeCase{"SetGroupId", 02755, false},
                                         ModeCase{"Sticky", 01644, false},
                                         ModeCase{"SetIdsInPlace", 06755, true},
                                         ModeCase{"SetGroupIdInPlace", 02755, true},
                                         ModeCase{"StickyInPlace", 01644, true}),
                         test::RowName());

struct AttributeCase {
    const char *name;
    const char *attribute;
    bool savedByNobody;  // else by the test's own user
    bool setByRoot;      // only root may set it
};

// Every extended attribute a file has is still there after a save, whether
// a new file could take it (and does) or not (and the file is written in
// place): also those that the system's list of attributes to copy leaves out.
class ExtendedAttributeTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(ExtendedAttributeTest, IsKeptBySaves)
{
    const AttributeCase &c = GetParam();
    if (c.setByRoot && geteuid() != 0)
        GTEST_SKIP() << "only root may set " << c.attribute;
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    WriteFile(file, "[Form]\nLeft=1\n");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    if (setxattr(file.c_str(), c.attribute, "kept", 4, 0) != 0)
        GTEST_SKIP() << "no " << c.attribute << " on this file system";
    auto save = [&file] {
        const std::string message = Message([&] { ReplaceFileContents(file, "[Form]\nLeft=2\n"); });
        return message == "(saved)" ? 0 : 1;
    };
    EXPECT_EQ(c.savedByNobody ? RunUnprivileged(save) : save(), 0);
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
    char value[8] = {};
    EXPECT_EQ(getxattr(file.c_str(), c.attribute, value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    FileIo, ExtendedAttributeTest,
    testing::Values(AttributeCase{"User", "user.origin", false, false},
                    // Left out by /etc/xattr.conf, which copying tools follow.
                    AttributeCase{"LeftOutByTheSystemsList", "user.Beagle.origin", false, false},
                    // Seen by a root save, and taken by its new file.
                    AttributeCase{"Trusted", "trusted.origin", false, true},
                    // Seen by the saving user, but no new file of theirs may take it.
                    AttributeCase{"SecurityOfAnotherUser", "security.origin", true, true}),
    test::RowName());

// A real full disk: a 64 KiB tmpfs, which only root may mount.
class TinyFilesystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        mountPoint = dir / "tiny";
        fs::create_directory(mountPoint);
        if (geteuid() != 0 ||
            mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
            GTEST_SKIP() << "cannot mount a small filesystem here";
        mounted = true;
        file = mountPoint / "pictoclip.ini";
    }
    void TearDown() override
    {
        if (mounted)
            umount2(mountPoint.c_str(), MNT_DETACH);
    }

    ScopedTempDir dir;
    fs::path mountPoint;
    fs::path file;
    bool mounted = false;
};

TEST_F(TinyFilesystemTest, FullDiskLeavesOldFileAndNoLitter)
{
    const std::string old = "[Form]\nLeft=1\n" + std::string(20000, ';');
    WriteFile(file, old);
    EXPECT_EQ(Message([&] { ReplaceFileContents(file, std::string(60000, 'n')); }), Refusal(file));
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FolderEntries(mountPoint), std::vector<std::string>{"pictoclip.ini"});

    ReplaceFileContents(file, "[Form]\nLeft=2\n");
    EXPECT_EQ(ReadFile(file), "[Form]\nLeft=2\n");
}

TEST_F(TinyFilesystemTest, FullDiskInPlacePutsOldBytesBack)
{
    const std::string old = "[Form]\nLeft=1\n" + std::string(20000, ';');
    WriteFile(file, old);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(mountPoint.c_str(), 0555), 0);
    const fs::path f = file;
    EXPECT_EQ(RunUnprivileged([f] {
                  return Message([&] { ReplaceFileContents(f, std::string(80000, 'n')); }) ==
                                 Refusal(f)
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(ReadFile(file), old);
}

#endif

}  // namespace
}  // namespace pictoclip
