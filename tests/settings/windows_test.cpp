// What only Windows's own API can show: drive letters and backslashes, wide
// file names, file attributes and files held open by another program.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "settings/file_io.h"
#include "settings/settings.h"
#include "settings/settings_error.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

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
        {L"C:\\Program Files\\PictoClip\\PictoClip.exe", L"C:\\Program Files\\PictoClip\\pictoclip.ini"},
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
    WriteFile(file, "; mine\r\n[Form]\r\nLeft=1\r\nTop=2\r\n[Other]\r\nKey=v\r\n[Font]\r\nSize=3\r\n");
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

}  // namespace
}  // namespace pictoclip
