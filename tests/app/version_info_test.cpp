// The program's icon and version information, read back through Windows's
// own API from a test linked with the same resources.
#include <gtest/gtest.h>

#include <windows.h>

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

TEST(ProgramIcon, Is32By32With16ColoursAndAMask)
{
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{}, mask{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_EQ(mask.bmWidth, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);

    // The resource itself, as stored: one 16-colour image.
    HRSRC group = FindResourceW(nullptr, L"IDI_ICON1", RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto *directory = static_cast<const BYTE *>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory[4], 1);   // one image
    EXPECT_EQ(directory[6], 32);  // width
    EXPECT_EQ(directory[7], 32);  // height
    EXPECT_EQ(directory[8], 16);  // colours
    EXPECT_EQ(directory[12], 4);  // bits per pixel
}

}  // namespace
