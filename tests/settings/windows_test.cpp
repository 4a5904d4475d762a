// What only Windows's own API can show: drive letters and backslashes, wide
// file names, file attributes and files held open by another program.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process/process.h"
#include "settings/file_io.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "settings/settings_error.h"
#include "settings/windows_replace.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::PrintTo;

using test::ReadFile;
using test::ScopedTempDir;
using test::WriteFile;

std::string SaveMessage(const fs::path &file)
{
    try {
        SaveSettings(file, 10, 20, "30");
        return "(saved)";
    } catch (const SettingsError &e) {
        return e.what();
    }
}

TEST(WindowsPaths, SettingsFileSitsBesideTheExecutable)
{
    const struct {
        const wchar_t *executable;
        const wchar_t *expected;
    } cases[] = {
        {L"C:\\Program Files\\PictoClip\\PictoClip.exe",
         L"C:\\Program Files\\PictoClip\\pictoclip.ini"},
        {L"C:\\PictoClip.exe", L"C:\\pictoclip.ini"},
        {L"D:/Tools/Symbols/PictoClip.exe", L"D:\\Tools\\Symbols\\pictoclip.ini"},
        {L"\\\\server\\share\\PictoClip.exe", L"\\\\server\\share\\pictoclip.ini"},
        {L"C:\\Users\\J\u00fcrgen\\\u5de5\u5177\\PictoClip.exe",
         L"C:\\Users\\J\u00fcrgen\\\u5de5\u5177\\pictoclip.ini"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsPath(c.executable).make_preferred().wstring(), c.expected)
            << PathToUtf8(c.executable);
}

TEST(WindowsPaths, ExecutableHasADriveLetter)
{
    const fs::path exe = ExecutablePath();
    const std::wstring drive = exe.root_name().wstring();
    ASSERT_EQ(drive.size(), 2u) << PathToUtf8(exe);
    EXPECT_TRUE(iswalpha(drive[0]) && drive[1] == L':');
    EXPECT_EQ(exe.filename(), fs::path(L"settings_tests.exe"));
    EXPECT_EQ(SettingsPath(exe), exe.parent_path() / L"pictoclip.ini");
}

class WindowsFiles : public testing::Test {
protected:
    ScopedTempDir dir;
    // Spaces and letters outside the ANSI code page, only reachable through the wide API.
    fs::path folder = dir.path() / L"Symbol Tools \u00e9\u2713\u5de5";
    fs::path file = folder / L"pictoclip.ini";

    void SetUp() override { fs::create_directory(folder); }
    void TearDown() override { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); }
};

TEST_F(WindowsFiles, FirstSaveIsCrlfAndReadsBack)
{
    ASSERT_EQ(SaveMessage(file), "(saved)");
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=10\r\nTop=20\r\n[Font]\r\nSize=30\r\n");
    const Settings back = LoadSettings(file);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.size, 30);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(WindowsFiles, HandEditedCrlfFileKeepsEverythingElse)
{
    WriteFile(file,
              "; mine\r\n[Form]\r\nLeft=1\r\nTop=2\r\n[Other]\r\nKey=v\r\n[Font]\r\nSize=3\r\n");
    ASSERT_EQ(SaveMessage(file), "(saved)");
    EXPECT_EQ(ReadFile(file),
              "; mine\r\n[Form]\r\nLeft=10\r\nTop=20\r\n[Other]\r\nKey=v\r\n[Font]\r\nSize=30\r\n");
}

TEST_F(WindowsFiles, ReplaceKeepsTheFilesAttributes)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(SaveMessage(file), "(saved)");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(LoadSettings(file).left, 10);
}

TEST_F(WindowsFiles, ReadOnlyFileIsRefusedAndKept)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(SaveMessage(file), "Unable to write to " + PathToUtf8(file));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=1\r\n");
}

TEST_F(WindowsFiles, FileHeldOpenWithoutSharingIsRefusedAndKept)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    // As an editor that keeps the file open and shares nothing would.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string message = SaveMessage(file);
    CloseHandle(held);
    EXPECT_EQ(message, "Unable to write to " + PathToUtf8(file));
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=1\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(WindowsFiles, HardLinkedFileIsWrittenForEveryName)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n" + std::string(100, ';'));
    const fs::path other = folder / L"other name.ini";
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), file.c_str(), nullptr));
    ASSERT_EQ(SaveMessage(file), "(saved)");
    EXPECT_EQ(LoadSettings(other).left, 10);
    EXPECT_EQ(ReadFile(other), ReadFile(file));
}

// The files as ReplaceFileW's documentation says each failure leaves them,
// with the backup name the program passes.
struct ReplaceFailure {
    const char *name;     // the error ReplaceFileW gives for these files
    bool oldUnderBackup;  // the old file moved to the backup name
    bool targetBlocked;   // nothing can be moved to the target's name
    ReplaceOutcome expected;
    const char *target;  // content under the target's name afterwards
};

class RecoverFailedReplaceTest : public testing::TestWithParam<ReplaceFailure> {};

TEST_P(RecoverFailedReplaceTest, NeverLosesTheLastCopy)
{
    const ReplaceFailure &c = GetParam();
    ScopedTempDir dir;
    const fs::path target = dir / "pictoclip.ini";
    const fs::path replacement = dir / ".new.tmp";
    const fs::path backup = dir / ".old.tmp";
    WriteFile(c.oldUnderBackup ? backup : target, "old");
    WriteFile(replacement, "new");
    if (c.targetBlocked) {
        fs::create_directory(target);
        WriteFile(target / "in the way", "");
    }

    EXPECT_EQ(RecoverFailedReplace(target, replacement, backup), c.expected);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir.path()))
        left.push_back(PathToUtf8(entry.path().filename()));
    if (c.targetBlocked) {
        // Both contents are still there, each under its own name.
        EXPECT_EQ(ReadFile(backup), "old");
        EXPECT_EQ(ReadFile(replacement), "new");
    } else {
        EXPECT_EQ(ReadFile(target), c.target);
        EXPECT_EQ(left, std::vector<std::string>{"pictoclip.ini"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowsReplace, RecoverFailedReplaceTest,
    testing::Values(
        ReplaceFailure{"UnableToRemoveReplaced", false, false, ReplaceOutcome::OldKept, "old"},
        ReplaceFailure{"UnableToMoveReplacement", false, false, ReplaceOutcome::OldKept, "old"},
        ReplaceFailure{"UnableToMoveReplacement2", true, false, ReplaceOutcome::OldKept, "old"},
        ReplaceFailure{"UnableToMoveReplacement2Blocked", true, true, ReplaceOutcome::Failed, ""},
        ReplaceFailure{"SharingViolation", false, false, ReplaceOutcome::OldKept, "old"}),
    test::RowName());

// Without a backup name the first of these leaves only the new file, under
// its temporary name: it must take the target's place, not be deleted.
TEST(WindowsReplace, LoneReplacementTakesTheTargetsPlace)
{
    ScopedTempDir dir;
    const fs::path target = dir / "pictoclip.ini";
    const fs::path replacement = dir / ".new.tmp";
    WriteFile(replacement, "new");
    EXPECT_EQ(RecoverFailedReplace(target, replacement, dir / ".old.tmp"), ReplaceOutcome::Stored);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(fs::exists(replacement));
}

// Run as a child of TwoCopiesWritingOtherKeysLoseNothing.
TEST(WindowsLock, Writer)
{
    wchar_t file[MAX_PATH * 4] = {};
    wchar_t key[16] = {};
    if (!GetEnvironmentVariableW(L"PICTOCLIP_TEST_FILE", file, MAX_PATH * 4) ||
        !GetEnvironmentVariableW(L"PICTOCLIP_TEST_KEY", key, 16))
        GTEST_SKIP() << "only run by another test";
    ProfileFile ini{fs::path(file)};
    const std::string name = PathToUtf8(key);
    for (int i = 1; i <= 100; ++i) ini.WriteInteger("Form", name, i);
}

TEST_F(WindowsFiles, TwoCopiesWritingOtherKeysLoseNothing)
{
    WriteFile(file, "; mine\r\n[Form]\r\nLeft=0\r\nTop=0\r\n[Other]\r\nKey=v\r\n");
    wchar_t self[MAX_PATH * 4] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
    SetEnvironmentVariableW(L"PICTOCLIP_TEST_FILE", file.c_str());
    std::vector<PROCESS_INFORMATION> children;
    for (const wchar_t *key : {L"Left", L"Top"}) {
        SetEnvironmentVariableW(L"PICTOCLIP_TEST_KEY", key);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsLock.Writer";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &child));
        children.push_back(child);
    }
    SetEnvironmentVariableW(L"PICTOCLIP_TEST_FILE", nullptr);
    SetEnvironmentVariableW(L"PICTOCLIP_TEST_KEY", nullptr);
    for (const PROCESS_INFORMATION &child : children) {
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 120000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(child.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    EXPECT_EQ(ReadFile(file), "; mine\r\n[Form]\r\nLeft=100\r\nTop=100\r\n[Other]\r\nKey=v\r\n");
}

}  // namespace
}  // namespace pictoclip
