// The program's icon, version information and manifest, read back through Windows's
// own API from a test linked with the same resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

class VersionInfo : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
        ASSERT_NE(size, 0u);
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
    }

    // The value, or "<absent>" when the field is not there at all.
    std::wstring Field(const std::wstring &name)
    {
        void *value = nullptr;
        UINT length = 0;
        const std::wstring key = L"\\StringFileInfo\\040904E4\\" + name;
        if (!VerQueryValueW(block.data(), key.c_str(), &value, &length))
            return L"<absent>";
        const auto *text = static_cast<const wchar_t *>(value);
        return length == 0 ? std::wstring() : std::wstring(text, wcsnlen(text, length));
    }

    std::vector<char> block;
};

TEST_F(VersionInfo, StringFields)
{
    EXPECT_EQ(Field(L"FileDescription"), L"Copy to clipboard the HTML code of a symbol");
    EXPECT_EQ(Field(L"FileVersion"), L"1.0.1.0");
    EXPECT_EQ(Field(L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(Field(L"CompanyName"), L"" PICTOCLIP_EXPECTED_MAKER);
    for (const wchar_t *empty : {L"InternalName", L"OriginalFilename", L"ProductName", L"Comments",
                                 L"LegalCopyright", L"LegalTrademarks"})
        EXPECT_EQ(Field(empty), L"") << empty;
}

TEST_F(VersionInfo, UsEnglishInWindows1252)
{
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x0409);
    EXPECT_EQ(translation->codePage, 1252);
}

TEST_F(VersionInfo, NumericVersionsAreBoth1_0_1_0)
{
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The 32 x 32 picture in 16 colours with its mask, and renderings for the
// other sizes Windows asks for, each loaded at its own size.
TEST(ProgramIcon, HoldsThePictureAndItsRenderings)
{
    // The resource itself, as stored.
    HRSRC group = FindResourceW(nullptr, L"IDI_ICON1", RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto *directory = static_cast<const BYTE *>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(directory, nullptr);
    const struct {
        int size, colours, bits;
    } expected[] = {{32, 16, 4}, {16, 0, 32}, {24, 0, 32}, {48, 0, 32}, {256, 0, 32}};
    ASSERT_EQ(directory[4], std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].size);
        const BYTE *entry = directory + 6 + 14 * i;
        EXPECT_EQ(entry[0], expected[i].size % 256);  // width, 0 for 256
        EXPECT_EQ(entry[1], expected[i].size % 256);  // height
        EXPECT_EQ(entry[2], expected[i].colours);
        EXPECT_EQ(entry[6], expected[i].bits);

        const int size = expected[i].size;
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1",
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{}, mask{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        EXPECT_EQ(mask.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// The manifest Windows reads as it starts the program.
std::string Manifest()
{
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!resource)
        return {};
    const auto *text = static_cast<const char *>(LockResource(LoadResource(nullptr, resource)));
    return std::string(text, SizeofResource(nullptr, resource));
}

// Written for Windows 10 and 11, asking for no more rights than its user's,
// and leaving the DPI awareness to Qt, which declares it as it starts.
TEST(Manifest, DeclaresWindows10And11AndLeavesDpiToQt)
{
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"),
              std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(manifest.find("gdiScaling"), std::string::npos);

    // Told so, Windows reports its own version as the system itself knows
    // it; to an older program Windows 10 and 11 say they are Windows 8.
    OSVERSIONINFOW told{}, actual{};
    told.dwOSVersionInfoSize = actual.dwOSVersionInfoSize = sizeof told;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&told));
#pragma GCC diagnostic pop
    using RtlGetVersion = LONG(WINAPI *)(OSVERSIONINFOW *);
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersion>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(rtlGetVersion, nullptr);
    ASSERT_EQ(rtlGetVersion(&actual), 0);
    EXPECT_EQ(told.dwMajorVersion, actual.dwMajorVersion);
    EXPECT_EQ(told.dwMinorVersion, actual.dwMinorVersion);
    EXPECT_EQ(told.dwBuildNumber, actual.dwBuildNumber);
}

}  // namespace
