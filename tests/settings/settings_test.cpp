#include "settings/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "process/process.h"
#include "settings/file_io.h"
#include "settings/settings_error.h"
#include "tests/settings/settings_calls.h"
#include "tests/settings/write_faults_fake.h"
#ifndef _WIN32
#include "tests/settings/other_copy.h"
#endif
#include "tests/test_util.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::PrintTo;
using test::ReadFile;
using test::ScopedTempDir;
using test::WriteFile;

TEST(SettingsPath, SitsBesideTheExecutable)
{
    EXPECT_EQ(SettingsPath("/opt/pictoclip/bin/PictoClip"),
              fs::path("/opt/pictoclip/bin/pictoclip.ini"));
    EXPECT_EQ(SettingsPath(fs::path(u8"/home/j\u00fcrgen/\u5de5\u5177/PictoClip")),
              fs::path(u8"/home/j\u00fcrgen/\u5de5\u5177/pictoclip.ini"));
}

TEST(SettingsPath, NoneWithoutTheExecutablesFullPath)
{
    // Four of these are relative or empty; "/" is absolute but names no file. Each must give an
    // empty path, which callers treat as having no settings file.
    for (const char *executable : {"", "PictoClip", "bin/PictoClip", "./PictoClip", "/"})
        EXPECT_EQ(SettingsPath(executable), fs::path()) << executable;
}

TEST(SettingsPath, UnknownFolderReadsDefaultsAndRefusesToWrite)
{
    const Settings s = LoadSettings(fs::path());
    EXPECT_EQ(s.left, 300);
    EXPECT_EQ(s.top, 300);
    EXPECT_EQ(s.size, 20);
    const SettingsToSave values{1, 2, "3"};
    EXPECT_EQ(test::SaveOutcome([&] { SaveSettings(fs::path(), values); }),
              test::Refused("pictoclip.ini"));
}

TEST(SettingsPath, ExecutableIsTheRunningTestBinary)
{
    const fs::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    // stem() drops the extension, so the same name matches with or without ".exe".
    EXPECT_EQ(exe.stem(), fs::path("settings_tests"));
    EXPECT_TRUE(fs::is_regular_file(exe));
}

#ifndef _WIN32
TEST(SettingsPath, LinkOfAnyLengthIsReadWhole)
{
    ScopedTempDir dir;
    // Each piece is 201 characters, so the loop stops after 15 of them at 3015. The target need
    // not exist, since a symbolic link only stores the text.
    std::string target;
    while (target.size() < 3000) target += "/" + std::string(200, 'd');
    fs::create_symlink(target, dir / "link");
    EXPECT_EQ(ReadLink(dir / "link"), fs::path(target));
    EXPECT_EQ(ReadLink(dir / "missing"), fs::path());
}

// Without /proc the program cannot tell where it lives: the settings must
// then go nowhere, least of all into the folder it was started from.
TEST(SettingsPath, WithoutProcNothingIsWrittenInTheCurrentFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may hide /proc";
    ScopedTempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            _exit(100);
        fs::current_path(dir.path());
        const fs::path file = SettingsPath(ExecutablePath());
        bool refused = false;
        try {
            SaveSettings(file, {1, 2, "3"});
        } catch (const SettingsError &) {
            refused = true;
        }
        _exit(refused && file.empty() && LoadSettings(file).size == 20 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        GTEST_SKIP() << "cannot make a mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
#endif

// One row of the load table. The expected values stand in the order left, top, size, and a
// dataFile takes precedence over content.
struct LoadCase {
    const char *name;
    std::string content;  // empty: no file at all
    Settings expected;
    const char *dataFile = nullptr;  // instead of the content, a hand-damaged file of tests/data
};

class LoadSettingsFrom : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsFrom, ReadsWhatConvertsOrDefaults)
{
    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
    if (GetParam().dataFile)
        file = fs::path(PICTOCLIP_TEST_DATA) / GetParam().dataFile;
    else if (!GetParam().content.empty())
        WriteFile(file, GetParam().content);
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.left, GetParam().expected.left);
    EXPECT_EQ(s.top, GetParam().expected.top);
    EXPECT_EQ(s.size, GetParam().expected.size);
}

// "0x1A" and "$1A" are both hexadecimal, 1 * 16 + 10 = 26. Text that converts only in part, such
// as "12abc" or "0x", gives the default 20 and not 12 or 0. Numbers that do convert are returned
// unclamped, even 65556 or a position of -5000, and a key counts only in its own section.
INSTANTIATE_TEST_SUITE_P(
    Settings, LoadSettingsFrom,
    testing::Values(
        LoadCase{"NoFile", "", {300, 300, 20}},
        LoadCase{
            "AllStored", "[Form]\r\nLeft=10\r\nTop=-20\r\n[Font]\r\nSize=24\r\n", {10, -20, 24}},
        LoadCase{"SizeZeroX", "[Font]\nSize=0x1A\n", {300, 300, 26}},
        LoadCase{"SizeDollar", "[Font]\nSize=$1A\n", {300, 300, 26}},
        LoadCase{"SizeTrailingLetters", "[Font]\nSize=12abc\n", {300, 300, 20}},
        LoadCase{"SizeZeroXAlone", "[Font]\nSize=0x\n", {300, 300, 20}},
        LoadCase{"SizeOutOfSpinnerRange", "[Font]\nSize=65556\n", {300, 300, 65556}},
        LoadCase{"OffScreenPosition", "[Form]\nLeft=-5000\nTop=99999\n", {-5000, 99999, 20}},
        LoadCase{"KeysInWrongSection", "[Font]\nLeft=1\nTop=2\n[Form]\nSize=3\n", {300, 300, 20}},
        LoadCase{"HandEditedFile", "", {120, 64, 26}, "hand_edited.ini"},
        LoadCase{"DamagedBinaryFile", "", {300, 300, 20}, "damaged_binary.ini"},
        LoadCase{"TruncatedFile", "", {-40, 300, 20}, "truncated.ini"}),
    test::RowName());

class SaveSettingsTest : public testing::Test {
protected:
    std::string SaveMessage(std::int32_t left, std::int32_t top, std::string_view size)
    {
        return test::SaveOutcome([&] { SaveSettings(file, {left, top, size}); });
    }

    ScopedTempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this one
    // uses dir.
    fs::path file = dir / "pictoclip.ini";
};

TEST_F(SaveSettingsTest, FirstSaveWritesBothSections)
{
    SaveSettings(file, {300, 300, "20"});
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n");
}

TEST_F(SaveSettingsTest, ValuesAreWrittenAsPlainDecimal)
{
    SaveSettings(file, {-8, std::numeric_limits<std::int32_t>::min(), " 0x1A"});
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=-8\r\nTop=-2147483648\r\n[Font]\r\nSize=26\r\n");
}

TEST_F(SaveSettingsTest, KeepsEverythingElseOfAHandEditedFile)
{
    const std::string before = ReadFile(fs::path(PICTOCLIP_TEST_DATA) / "hand_edited.ini");
    WriteFile(file, before);
    SaveSettings(file, {7, 8, "9"});
    std::string expected = before;
    auto replace = [&](std::string_view from, std::string_view to) {
        expected.replace(expected.find(from), from.size(), to);
    };
    replace("LEFT = '120'", "LEFT = 7");
    replace("Top=\"0x40\"   ", "Top=8");
    replace("size = $1A", "size = 9");
    EXPECT_EQ(ReadFile(file), expected);
}

TEST_F(SaveSettingsTest, DamagedFileLosesNothingButTheThreeValues)
{
    const std::string before = ReadFile(fs::path(PICTOCLIP_TEST_DATA) / "damaged_binary.ini");
    WriteFile(file, before);
    SaveSettings(file, {1, 2, "3"});
    // The only header the file really has is [Font]; the new [Form] section
    // takes the file's first line end, a lone CR.
    std::string expected = before;
    expected.replace(expected.find("12abc"), 5, "3");
    expected += "\r[Form]\rLeft=1\rTop=2\r";
    EXPECT_EQ(ReadFile(file), expected);
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.top, 2);
    EXPECT_EQ(s.size, 3);
}

TEST_F(SaveSettingsTest, BadSizeStoresPositionOnly)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\nTop=2\r\n[Font]\r\nSize=30\r\n");
    for (const char *size : {"", "abc", "20 ", " 2 0", "<b>20", "\xC3\xA9"}) {
        EXPECT_EQ(SaveMessage(50, 60, size), test::NotAnInteger(size));
        EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n[Font]\r\nSize=30\r\n");
    }
}

// A save is one write: it stores all three values, or, refused, none.
TEST_F(SaveSettingsTest, StoresAllThreeValuesInOneWriteOrNone)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\nTop=2\r\n[Font]\r\nSize=30\r\n");
    int writes = 0;
    {
        const test::ScopedWriteFaults count([&](WriteStep s) {
            writes += s == WriteStep::Write;
            return false;
        });
        EXPECT_EQ(SaveMessage(50, 60, "24"), "(saved)");
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n[Font]\r\nSize=24\r\n");
    {
        const test::ScopedWriteFaults full(test::FailAt(WriteStep::Write));
        EXPECT_EQ(SaveMessage(7, 8, "9"), test::Refused(fs::absolute(file)));
    }
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n[Font]\r\nSize=24\r\n");
}

TEST_F(SaveSettingsTest, UnwritableLocationStoresNothing)
{
    fs::create_directory(file);
    EXPECT_EQ(SaveMessage(1, 2, "3"), test::Refused(fs::absolute(file)));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));
}

TEST_F(SaveSettingsTest, HugeFileReadsAsDefaultsAndIsNotReplaced)
{
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Font]\r\nSize=30\r\n";
    }
    fs::resize_file(file, kMaxFileBytes + 1);  // sparse: no real disk used
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.size, 20);
    EXPECT_EQ(SaveMessage(1, 2, "3"), test::Refused(fs::absolute(file)));
    EXPECT_EQ(fs::file_size(file), kMaxFileBytes + 1);
}

// A file just under the limit: a save that would cross it is refused, so
// the next start still reads every value.
TEST_F(SaveSettingsTest, SaveNeverLeavesAFileTheNextLoadRefuses)
{
    std::string content = "[Form]\r\nLeft=1\r\nTop=2\r\n[Font]\r\nSize=30\r\n;";
    content.resize(kMaxFileBytes - 2, 'x');
    content += "\r\n";
    WriteFile(file, content);
    EXPECT_EQ(SaveMessage(12345, 2, "30"), test::Refused(fs::absolute(file)));
    EXPECT_EQ(fs::file_size(file), kMaxFileBytes);
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.size, 30);
    EXPECT_EQ(SaveMessage(9, 8, "30"), "(saved)");
    EXPECT_EQ(LoadSettings(file).top, 8);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A file of nothing but line ends, under a memory limit that a full copy
// or two of it fits in: the program starts, never aborts.
TEST_F(SaveSettingsTest, HugeFileOfLineEndsLoadsUnderAMemoryLimit)
{
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Font]\nSize=26\n";
        const std::string lineEnds(1 << 20, '\n');
        for (int i = 0; i < 63; ++i) out << lineEnds;
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::ifstream status("/proc/self/status");
        rlim_t used = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmSize:"))
                used = std::stoull(line.substr(7)) * 1024;
        }
        const rlim_t limit = used + (3u * kMaxFileBytes);
        const rlimit cap{limit, limit};
        if (used == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(100);
        const Settings s = LoadSettings(file);
        _exit(s.size == 26 && s.left == 300 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

#ifndef _WIN32
// failing_block_fs mounted on a folder of its own for as long as this lives:
// its pictoclip.ini holds values and fails to read in its second block, and
// its cut.ini, whose size says three blocks, ends after the first.
class FailingBlockFolder {
public:
    explicit FailingBlockFolder(fs::path folder) : folder_(std::move(folder))
    {
        fs::create_directory(folder_);
        struct stat before = {};
        stat(folder_.c_str(), &before);
        server_ = fork();
        if (server_ == 0) {
            execl(PICTOCLIP_FAILING_BLOCK_FS, PICTOCLIP_FAILING_BLOCK_FS, folder_.c_str(), nullptr);
            _exit(127);
        }
        // Mounted once the folder is another file system's root.
        for (int i = 0; i < 1000 && server_ > 0; ++i) {
            struct stat now = {};
            if (stat(folder_.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                break;
            }
            if (waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FailingBlockFolder()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);  // left by a server that was killed
    }
    FailingBlockFolder(const FailingBlockFolder &) = delete;
    FailingBlockFolder &operator=(const FailingBlockFolder &) = delete;

    bool mounted() const { return mounted_; }
    fs::path file(std::string_view name = "pictoclip.ini") const { return folder_ / name; }

private:
    fs::path folder_;
    pid_t server_ = -1;
    bool mounted_ = false;
};

// What a save in a child process says; a child still saving after a minute
// is taken for one that waits on the block for good.
std::string SaveInChild(const fs::path &file)
{
    int out[2];
    if (pipe(out) != 0)
        return "(no pipe)";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        alarm(60);
        const std::string said = test::SaveOutcome([&] { SaveSettings(file, {1, 2, "3"}); });
        (void)!write(out[1], said.data(), said.size());
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "(still saving after a minute)"
                                           : "(signal " + std::to_string(WTERMSIG(status)) + ")";
    return said;
}

class FailingDiskTest : public SaveSettingsTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root mounts the failing file system";
        folder = std::make_unique<FailingBlockFolder>(dir / "failing");
        if (!folder->mounted())
            GTEST_SKIP() << "no FUSE here (/dev/fuse)";
    }

    std::unique_ptr<FailingBlockFolder> folder;
};

// A block that cannot be read, under a file whose other blocks can: the
// start takes the defaults, and a close refuses at once rather than write
// over what it could not read, or wait on the block for good.
TEST_F(FailingDiskTest, UnreadableBlockLoadsDefaultsAndRefusesTheSaveAtOnce)
{
    const Settings s = LoadSettings(folder->file());
    EXPECT_EQ(s.left, 300);
    EXPECT_EQ(s.top, 300);
    EXPECT_EQ(s.size, 20);
    EXPECT_EQ(SaveInChild(folder->file()), test::Refused(fs::absolute(folder->file())));
}

// A file that ends before the size seen when it was opened, as one cut
// meanwhile: what is there is read, and nothing past its end is taken for
// bytes of it (a mapped file ends the program there).
TEST_F(FailingDiskTest, FileCutAfterItsSizeWasTakenIsReadToItsEnd)
{
    const fs::path cut = folder->file("cut.ini");
    const std::string bytes = ReadFileBytes(cut).value_or("(missing)");
    EXPECT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    const Settings s = LoadSettings(cut);
    EXPECT_EQ(s.left, 150);
    EXPECT_EQ(s.size, 12);
    // The folder takes no new file, nor a write where the file stands.
    EXPECT_EQ(SaveInChild(cut), test::Refused(fs::absolute(cut)));
}

// Another program holding a lease on `file`, in a child process, as Samba's
// oplocks do: a write lease keeps others from opening it at all, a read
// lease from opening it for writing, until it lets go after `holdFor`.
class LeaseHolder {
public:
    LeaseHolder(const fs::path &file, int lease, std::chrono::milliseconds holdFor)
    {
        int told[2];
        if (pipe(told) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(told[0]);
            // Told to let go, it keeps the lease until it is done.
            signal(SIGIO, SIG_IGN);
            const int fd = open(file.c_str(), lease == F_WRLCK ? O_RDWR : O_RDONLY);
            const char held = fd >= 0 && fcntl(fd, F_SETLEASE, lease) == 0 ? 'y' : 'n';
            (void)!write(told[1], &held, 1);
            std::this_thread::sleep_for(holdFor);
            _exit(0);
        }
        close(told[1]);
        char held = 'n';
        holding_ = child_ > 0 && read(told[0], &held, 1) == 1 && held == 'y';
        close(told[0]);
    }
    ~LeaseHolder()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    LeaseHolder(const LeaseHolder &) = delete;
    LeaseHolder &operator=(const LeaseHolder &) = delete;

    bool holding() const { return holding_; }

private:
    pid_t child_ = -1;
    bool holding_ = false;
};

constexpr char kStored[] = "[Form]\r\nLeft=150\r\nTop=120\r\n[Font]\r\nSize=12\r\n";

// A file held for a while at the start is waited for, and its values read.
TEST_F(SaveSettingsTest, FileHeldAtTheStartIsWaitedFor)
{
    WriteFile(file, kStored);
    const LeaseHolder holder(file, F_WRLCK, std::chrono::seconds(4));
    if (!holder.holding())
        GTEST_SKIP() << "no leases on this file system";
    const Settings s = LoadSettings(file);
    EXPECT_FALSE(s.unread);
    EXPECT_EQ(s.left, 150);
    EXPECT_EQ(s.top, 120);
    EXPECT_EQ(s.size, 12);
}

// A file held past the wait starts with the defaults, and a close then stores
// only what the user changed: never a default over a stored value.
TEST_F(SaveSettingsTest, FileHeldThroughTheStartKeepsWhatTheUserDidNotChange)
{
    WriteFile(file, kStored);
    const Settings s = [&] {
        const LeaseHolder holder(file, F_WRLCK, std::chrono::seconds(60));
        if (!holder.holding())
            return Settings{};
        return LoadSettings(file);
    }();
    if (!s.unread)
        GTEST_SKIP() << "no leases on this file system";
    EXPECT_EQ(s.left, 300);
    EXPECT_EQ(s.size, 20);
    SaveSettings(file, {s.left, s.top, "20"}, s);
    EXPECT_EQ(ReadFile(file), kStored);
    SaveSettings(file, {40, s.top, "20"}, s);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=40\r\nTop=120\r\n[Font]\r\nSize=12\r\n");
    EXPECT_THROW(SaveSettings(file, {41, s.top, "x"}, s), NotAnIntegerError);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=41\r\nTop=120\r\n[Font]\r\nSize=12\r\n");
}

// A file another program keeps open under a read lease cannot be written
// where it stands (it has another name here) until that one lets go: the
// save waits at most its ten seconds, calling back meanwhile, and refuses.
TEST_F(SaveSettingsTest, ReadLeaseNeverLetGoIsWaitedForBoundedly)
{
    WriteFile(file, kStored);
    fs::create_hard_link(file, dir / "other name.ini");
    const LeaseHolder holder(file, F_RDLCK, std::chrono::seconds(60));
    if (!holder.holding())
        GTEST_SKIP() << "no leases on this file system";
    int calls = 0;
    const SettingsToSave values{1, 2, "3"};
    const auto countCalls = [&] { ++calls; };
    const std::string message =
        test::SaveOutcome([&] { SaveSettings(file, values, Settings{}, countCalls); });
    EXPECT_EQ(message, test::Refused(fs::absolute(file)));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(ReadFile(file), kStored);
}

// While another copy of the program writes the file, a save waits for it
// and calls back meanwhile, so that the window can paint; it goes on once
// the other copy is done, with what that one stored kept.
TEST_F(SaveSettingsTest, WaitsForAnotherCopyAndCallsBackMeanwhile)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    test::OtherCopyEditing other(file, "; the other copy's\r\n");
    ASSERT_TRUE(other.Holding());
    int calls = 0;
    const std::string message = test::SaveOutcome([&] {
        SaveSettings(file, {5, 6, "7"}, {}, [&] {
            if (++calls == 3)
                other.LetGo();
        });
    });
    EXPECT_TRUE(other.Finished());
    EXPECT_EQ(message, "(saved)");
    EXPECT_GE(calls, 3);
    EXPECT_EQ(ReadFile(file),
              "[Form]\r\nLeft=5\r\n; the other copy's\r\nTop=6\r\n[Font]\r\nSize=7\r\n");
}
#endif

TEST_F(SaveSettingsTest, SavesAgainAfterTheCauseIsFixed)
{
    EXPECT_EQ(SaveMessage(1, 2, "x"), test::NotAnInteger("x"));
    EXPECT_EQ(SaveMessage(1, 2, "22"), "(saved)");
    EXPECT_EQ(LoadSettings(file).size, 22);
}

// UTF-16LE text as Windows's profile functions write it.
std::string Utf16(std::u16string_view text)
{
    // The byte order mark, then each unit with its low byte first: U+5DE5 becomes E5 5D. Units are
    // not checked, so an unpaired surrogate passes through.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

TEST_F(SaveSettingsTest, Utf16FileIsReadAndWrittenAsUtf16)
{
    // A comment in letters outside ASCII and one unpaired surrogate, kept as they are.
    const std::u16string before =
        u"; Gr\u00f6\u00dfe \u2713 "
        u"\xD800!\r\n[FORM]\r\nleft=10\r\nTop=20\r\n[Other]\r\nK=\u5de5\r\n";
    WriteFile(file, Utf16(before));
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.left, 10);
    EXPECT_EQ(s.top, 20);
    EXPECT_EQ(s.size, 20);

    SaveSettings(file, {-1, 2, "3"});
    EXPECT_EQ(ReadFile(file),
              Utf16(u"; Gr\u00f6\u00dfe \u2713 \xD800!\r\n[FORM]\r\nleft=-1\r\nTop=2\r\n[Other]\r\n"
                    u"K=\u5de5\r\n[Font]\r\nSize=3\r\n"));
    EXPECT_EQ(LoadSettings(file).size, 3);
}

TEST_F(SaveSettingsTest, FirstSaveOverAnEmptyUtf16File)
{
    WriteFile(file, "\xFF\xFE");
    SaveSettings(file, {1, 2, "3"});
    EXPECT_EQ(ReadFile(file), Utf16(u"[Form]\r\nLeft=1\r\nTop=2\r\n[Font]\r\nSize=3\r\n"));
}

}  // namespace
}  // namespace pictoclip
