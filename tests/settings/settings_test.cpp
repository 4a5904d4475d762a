#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "settings/settings_error.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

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

TEST(SettingsPath, ExecutableIsTheRunningTestBinary)
{
    const fs::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.stem(), fs::path("settings_tests"));
    EXPECT_TRUE(fs::is_regular_file(exe));
}

struct LoadCase {
    const char *name;
    std::string content;  // empty: no file at all
    Settings expected;
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadSettingsFrom : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsFrom, ReadsOrDefaults)
{
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    if (!GetParam().content.empty())
        WriteFile(file, GetParam().content);
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.left, GetParam().expected.left);
    EXPECT_EQ(s.top, GetParam().expected.top);
    EXPECT_EQ(s.size, GetParam().expected.size);
}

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
        LoadCase{"KeysInWrongSection", "[Font]\nLeft=1\nTop=2\n[Form]\nSize=3\n", {300, 300, 20}}),
    [](const auto &info) { return std::string(info.param.name); });

struct DataFileCase {
    const char *file;
    Settings expected;
};

void PrintTo(const DataFileCase &c, std::ostream *os)
{
    *os << c.file;
}

class LoadSettingsFromDataFile : public testing::TestWithParam<DataFileCase> {};

TEST_P(LoadSettingsFromDataFile, ReadsWhatConverts)
{
    const Settings s = LoadSettings(fs::path(PICTOCLIP_TEST_DATA) / GetParam().file);
    EXPECT_EQ(s.left, GetParam().expected.left);
    EXPECT_EQ(s.top, GetParam().expected.top);
    EXPECT_EQ(s.size, GetParam().expected.size);
}

INSTANTIATE_TEST_SUITE_P(Settings, LoadSettingsFromDataFile,
                         testing::Values(DataFileCase{"hand_edited.ini", {120, 64, 26}},
                                         DataFileCase{"damaged_binary.ini", {300, 300, 20}},
                                         DataFileCase{"truncated.ini", {-40, 300, 20}}),
                         [](const auto &info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

class SaveSettingsTest : public testing::Test {
protected:
    std::string SaveMessage(std::int32_t left, std::int32_t top, std::string_view size,
                            const WriteStepHook &hook = {})
    {
        try {
            SaveSettings(file, left, top, size, hook);
        } catch (const SettingsError &e) {
            return e.what();
        }
        return "(saved)";
    }

    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
};

TEST_F(SaveSettingsTest, FirstSaveWritesBothSections)
{
    SaveSettings(file, 300, 300, "20");
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n");
}

TEST_F(SaveSettingsTest, ValuesAreWrittenAsPlainDecimal)
{
    SaveSettings(file, -8, std::numeric_limits<std::int32_t>::min(), " 0x1A");
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=-8\r\nTop=-2147483648\r\n[Font]\r\nSize=26\r\n");
}

TEST_F(SaveSettingsTest, KeepsEverythingElseOfAHandEditedFile)
{
    const std::string before = ReadFile(fs::path(PICTOCLIP_TEST_DATA) / "hand_edited.ini");
    WriteFile(file, before);
    SaveSettings(file, 7, 8, "9");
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
    SaveSettings(file, 1, 2, "3");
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
    for (const char *size : {"", "abc", "20 ", "<b>20"}) {
        EXPECT_EQ(SaveMessage(50, 60, size),
                  "'" + std::string(size) + "' is not a valid integer value");
        EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n[Font]\r\nSize=30\r\n");
    }
}

TEST_F(SaveSettingsTest, RefusedWriteKeepsEarlierKeysOnly)
{
    WriteFile(file, "[Form]\r\nLeft=1\r\nTop=2\r\n[Font]\r\nSize=30\r\n");
    // The second key's write is the second rename.
    int renames = 0;
    const auto failSecondWrite = [&](WriteStep s) {
        return s == WriteStep::Rename && ++renames == 2;
    };
    EXPECT_EQ(SaveMessage(50, 60, "24", failSecondWrite),
              "Unable to write to " + PathToUtf8(fs::absolute(file)));
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=2\r\n[Font]\r\nSize=30\r\n");
}

TEST_F(SaveSettingsTest, UnwritableLocationStoresNothing)
{
    fs::create_directory(file);
    EXPECT_EQ(SaveMessage(1, 2, "3"), "Unable to write to " + PathToUtf8(fs::absolute(file)));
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
    EXPECT_EQ(SaveMessage(1, 2, "3"), "Unable to write to " + PathToUtf8(fs::absolute(file)));
    EXPECT_EQ(fs::file_size(file), kMaxFileBytes + 1);
}

TEST_F(SaveSettingsTest, SavesAgainAfterTheCauseIsFixed)
{
    EXPECT_EQ(SaveMessage(1, 2, "x"), "'x' is not a valid integer value");
    EXPECT_EQ(SaveMessage(1, 2, "22"), "(saved)");
    EXPECT_EQ(LoadSettings(file).size, 22);
}

struct SpinnerCase {
    std::int32_t size;
    std::int16_t position;
};

void PrintTo(const SpinnerCase &c, std::ostream *os)
{
    *os << c.size;
}

class SpinnerPositionOf : public testing::TestWithParam<SpinnerCase> {};

TEST_P(SpinnerPositionOf, KeepsLow16BitsSigned)
{
    EXPECT_EQ(SpinnerPosition(GetParam().size), GetParam().position) << GetParam().size;
}

INSTANTIATE_TEST_SUITE_P(Settings, SpinnerPositionOf,
                         testing::Values(SpinnerCase{20, 20}, SpinnerCase{65556, 20},
                                         SpinnerCase{100, 100}, SpinnerCase{-1, -1},
                                         SpinnerCase{32767, 32767}, SpinnerCase{32768, -32768},
                                         SpinnerCase{65535, -1}, SpinnerCase{-65516, 20},
                                         SpinnerCase{std::numeric_limits<std::int32_t>::min(), 0}));

}  // namespace
}  // namespace pictoclip
