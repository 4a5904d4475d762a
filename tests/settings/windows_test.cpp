// What only Windows's own API can show: drive letters and backslashes, wide
// file names, file attributes and files held open by another program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/process.h"
#include "settings/file_io.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "settings/settings_error.h"
#include "settings/windows_replace.h"
#include "tests/settings/settings_calls.h"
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
    return test::SaveOutcome([&] { SaveSettings(file, {10, 20, "30"}); });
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

// Where Windows itself keeps the files of a program without a manifest that
// writes into a protected folder, so that settings stored by one are found.
TEST(WindowsPaths, ProgramFilesKeepTheUsersCopyInTheVirtualStore)
{
    EXPECT_EQ(VirtualStoreCopy(L"C:\\Users\\ann\\AppData\\Local",
                               L"C:\\Program Files\\PictoClip\\pictoclip.ini"),
              fs::path(L"C:\\Users\\ann\\AppData\\Local\\VirtualStore\\Program "
                       L"Files\\PictoClip\\pictoclip.ini"));
    const fs::path programFiles = _wgetenv(L"ProgramFiles");
    const fs::path localAppData = _wgetenv(L"LOCALAPPDATA");
    ASSERT_FALSE(programFiles.empty());
    ASSERT_FALSE(localAppData.empty());
    const SettingsFiles files = LocateSettings(programFiles / L"PictoClip" / L"PictoClip.exe");
    EXPECT_TRUE(files.userCopy);
    EXPECT_EQ(files.write, localAppData / L"VirtualStore" / programFiles.relative_path() /
                               L"PictoClip" / L"pictoclip.ini");
    const ScopedTempDir dir;
    EXPECT_FALSE(LocateSettings(dir.path() / L"PictoClip.exe").userCopy);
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
    EXPECT_EQ(SaveMessage(file), test::Refused(file));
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
    EXPECT_EQ(message, test::Refused(file));
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=1\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// At the start, a file held for a few seconds by a program that shares
// nothing is waited for, and its values read.
TEST_F(WindowsFiles, FileHeldAtTheStartIsWaitedFor)
{
    WriteFile(file, "[Form]\r\nLeft=150\r\n");
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread letGo([held] {
        Sleep(4000);
        CloseHandle(held);
    });
    const Settings s = LoadSettings(file);
    letGo.join();
    EXPECT_FALSE(s.unread);
    EXPECT_EQ(s.left, 150);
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

// This test program started again to play a part in another test: one of
// the WindowsHelper tests, with the file and an event to end it by.
class Helper {
public:
    Helper(const wchar_t *part, const fs::path &file, const wchar_t *key = L"")
        : stop_(CreateEventW(&kInherited, TRUE, FALSE, nullptr)),
          ready_(CreateEventW(&kInherited, TRUE, FALSE, nullptr))
    {
        wchar_t self[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        SetEnvironmentVariableW(L"PICTOCLIP_TEST_FILE", file.c_str());
        SetEnvironmentVariableW(L"PICTOCLIP_TEST_KEY", key);
        SetEnvironmentVariableW(L"PICTOCLIP_TEST_STOP", std::to_wstring(Handle(stop_)).c_str());
        SetEnvironmentVariableW(L"PICTOCLIP_TEST_READY", std::to_wstring(Handle(ready_)).c_str());
        std::wstring command =
            L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsHelper." + part;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &child_);
        for (const wchar_t *name : {L"PICTOCLIP_TEST_FILE", L"PICTOCLIP_TEST_KEY",
                                    L"PICTOCLIP_TEST_STOP", L"PICTOCLIP_TEST_READY"})
            SetEnvironmentVariableW(name, nullptr);
    }
    ~Helper()
    {
        if (started_) {
            CloseHandle(child_.hThread);
            CloseHandle(child_.hProcess);
        }
        CloseHandle(stop_);
        CloseHandle(ready_);
    }

    // True once the helper says it is at work.
    bool Ready() { return started_ && WaitForSingleObject(ready_, 30000) == WAIT_OBJECT_0; }
    void Stop() { SetEvent(stop_); }
    // Its exit code, once it has ended; -1 when it did not.
    int Finished()
    {
        DWORD code = 0;
        if (!started_ || WaitForSingleObject(child_.hProcess, 120000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(child_.hProcess, &code))
            return -1;
        return static_cast<int>(code);
    }

private:
    static unsigned long long Handle(HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }
    static inline SECURITY_ATTRIBUTES kInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

    HANDLE stop_;
    HANDLE ready_;
    PROCESS_INFORMATION child_{};
    bool started_ = false;
};

// What a helper is given: the file, and the events to end it by and to say it is ready by.
struct HelperWork {
    fs::path file;
    std::string key;
    HANDLE stop = nullptr;
    HANDLE ready = nullptr;
};

std::optional<HelperWork> HelperWorkHere()
{
    wchar_t file[MAX_PATH * 4] = {};
    wchar_t key[16] = {};
    wchar_t stop[32] = {};
    wchar_t ready[32] = {};
    if (!GetEnvironmentVariableW(L"PICTOCLIP_TEST_FILE", file, MAX_PATH * 4) ||
        !GetEnvironmentVariableW(L"PICTOCLIP_TEST_STOP", stop, 32) ||
        !GetEnvironmentVariableW(L"PICTOCLIP_TEST_READY", ready, 32))
        return std::nullopt;
    GetEnvironmentVariableW(L"PICTOCLIP_TEST_KEY", key, 16);
    return HelperWork{fs::path(file), PathToUtf8(key), reinterpret_cast<HANDLE>(std::stoull(stop)),
                      reinterpret_cast<HANDLE>(std::stoull(ready))};
}

// Writes its key a hundred times.
TEST(WindowsHelper, Writer)
{
    const auto work = HelperWorkHere();
    if (!work)
        GTEST_SKIP() << "only run by another test";
    SetEvent(work->ready);
    ProfileFile ini(work->file);
    for (int i = 1; i <= 100; ++i) WriteKey(ini, "Form", work->key, i);
}

// As a virus scanner or a sync client does: holds the file, sharing
// nothing, for 30 ms after each change, until told to stop. Its exit code is
// how often it did.
TEST(WindowsHelper, HoldAfterEachChange)
{
    const auto work = HelperWorkHere();
    if (!work)
        GTEST_SKIP() << "only run by another test";
    FILETIME seen{};
    int holds = 0;
    while (WaitForSingleObject(work->stop, 0) != WAIT_OBJECT_0) {
        WIN32_FILE_ATTRIBUTE_DATA now{};
        if (GetFileAttributesExW(work->file.c_str(), GetFileExInfoStandard, &now) &&
            CompareFileTime(&now.ftLastWriteTime, &seen) != 0) {
            HANDLE held = CreateFileW(work->file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (held != INVALID_HANDLE_VALUE) {
                seen = now.ftLastWriteTime;
                SetEvent(work->ready);
                Sleep(30);
                CloseHandle(held);
                ++holds;
            }
        }
        Sleep(1);
    }
    std::exit(holds);
}

// Edits the file and, in the middle of that edit (holding the save lock),
// waits until told to stop.
TEST(WindowsHelper, HoldTheLock)
{
    const auto work = HelperWorkHere();
    if (!work)
        GTEST_SKIP() << "only run by another test";
    EditFileContents(work->file, [&](std::string_view) {
        SetEvent(work->ready);
        WaitForSingleObject(work->stop, 5000);
        return std::vector<Splice>{};
    });
}

TEST_F(WindowsFiles, TwoCopiesWritingOtherKeysLoseNothing)
{
    WriteFile(file, "; mine\r\n[Form]\r\nLeft=0\r\nTop=0\r\n[Other]\r\nKey=v\r\n");
    Helper left(L"Writer", file, L"Left");
    Helper top(L"Writer", file, L"Top");
    EXPECT_EQ(left.Finished(), 0);
    EXPECT_EQ(top.Finished(), 0);
    EXPECT_EQ(ReadFile(file), "; mine\r\n[Form]\r\nLeft=100\r\nTop=100\r\n[Other]\r\nKey=v\r\n");
}

// A virus scanner or a sync client that holds the file a moment after each
// change must not make the close fail: the save tries again for a while.
TEST_F(WindowsFiles, FileHeldAMomentAfterEachChangeIsWaitedFor)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    Helper scanner(L"HoldAfterEachChange", file);
    ASSERT_TRUE(scanner.Ready());
    std::vector<std::string> failed;
    for (int i = 0; i < 20; ++i) {
        const std::string outcome = test::SaveOutcome([&] { SaveSettings(file, {i, i, "12"}); });
        if (outcome != "(saved)")
            failed.push_back(std::to_string(i) + ": " + outcome);
        Sleep(5);  // the scanner sees the change and holds the file
    }
    scanner.Stop();
    EXPECT_GT(scanner.Finished(), 5);  // it held the file, over and over
    EXPECT_EQ(failed, std::vector<std::string>{});
    EXPECT_EQ(LoadSettings(file).left, 19);
}

// Two spellings of one folder, which the system takes for one, share one
// save lock, letters outside ASCII as well: the save waits for the other
// copy, calling back meanwhile.
TEST_F(WindowsFiles, SpellingsOfOneFolderShareTheLock)
{
    const fs::path folder = dir.path() / L"\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438";
    const fs::path other = dir.path() / L"\u041d\u0410\u0421\u0422\u0420\u041e\u0419\u041a\u0418";
    fs::create_directory(folder);
    ASSERT_TRUE(fs::exists(other / L"."));
    WriteFile(folder / L"pictoclip.ini", "[Form]\r\nLeft=1\r\n");
    Helper holder(L"HoldTheLock", folder / L"pictoclip.ini");
    ASSERT_TRUE(holder.Ready());
    int calls = 0;
    const std::string message = test::SaveOutcome([&] {
        SaveSettings(other / L"pictoclip.ini", {5, 6, "7"}, {}, [&] {
            if (++calls == 1)
                holder.Stop();
        });
    });
    EXPECT_EQ(holder.Finished(), 0);
    EXPECT_EQ(message, "(saved)");
    EXPECT_GE(calls, 1);
    EXPECT_EQ(LoadSettings(folder / L"pictoclip.ini").size, 7);
}

// A folder of 244 or 245 characters leaves just room for the file's own name
// under the system's 260-character limit for a path: the save's own files
// must fit there too.
TEST(WindowsPaths, LongestFolderStillSaves)
{
    ScopedTempDir dir;
    for (const std::size_t length : {244u, 245u}) {
        const std::wstring base = fs::absolute(dir.path()).make_preferred().wstring();
        ASSERT_LT(base.size() + 2, length);
        const fs::path folder = base + L"\\" + std::wstring(length - base.size() - 1, L'f');
        ASSERT_EQ(folder.wstring().size(), length);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
        const fs::path file = folder / L"pictoclip.ini";
        EXPECT_EQ(SaveMessage(file), "(saved)") << length;
        EXPECT_EQ(SaveMessage(file), "(saved)") << length;
        EXPECT_EQ(LoadSettings(file).top, 20) << length;
    }
}

}  // namespace
}  // namespace pictoclip
