#include "settings/profile_encoding.h"
#include "tests/settings/settings_calls.h"
#include "tests/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace pictoclip {
namespace {

using test::PrintTo;
using namespace std::string_literals;

struct EncodingCase {
    const char *name;
    std::string bytes;
    std::string text;  // as the profile functions read it
};

class ProfileEncodingOf : public testing::TestWithParam<EncodingCase> {};

TEST_P(ProfileEncodingOf, DecodesAndComesBackByteForByte)
{
    const ProfileText decoded = DecodeProfileFile(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().text);
    // The decoded value goes in again as the second argument because the text alone does not tell
    // the file's form: Utf16OddLastByte loses its final '!' in the text, yet the byte must come
    // back.
    EXPECT_EQ(EncodeProfileFile(decoded.text, decoded), GetParam().bytes);
}

// The pair D83D DE00 joins into one four-byte character, while a lone surrogate gets three bytes
// of its own, D800 becoming ED A0 80, so that it can be restored.
INSTANTIATE_TEST_SUITE_P(
    ProfileEncoding, ProfileEncodingOf,
    testing::Values(
        EncodingCase{"EightBitAsItIs", "[Font]\r\nSize=\xA9\xFF\xFE\r\n",
                     "[Font]\r\nSize=\xA9\xFF\xFE\r\n"},
        EncodingCase{"Utf8BomAsItIs", "\xEF\xBB\xBF[Font]", "\xEF\xBB\xBF[Font]"},
        EncodingCase{"Utf16BomOnly", "\xFF\xFE", "\xEF\xBB\xBF"},
        EncodingCase{"Utf16Ascii", "\xFF\xFE[\0F\0]\0\r\0\n\0"s, "\xEF\xBB\xBF[F]\r\n"},
        EncodingCase{"Utf16NulUnit", "\xFF\xFEx\0\0\0y\0"s, "\xEF\xBB\xBFx\0y"s},
        EncodingCase{"Utf16TwoAndThreeBytes", "\xFF\xFE\xF6\x00\xE5\x5D"s,
                     "\xEF\xBB\xBF\xC3\xB6\xE5\xB7\xA5"},
        EncodingCase{"Utf16SurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s,
                     "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
        EncodingCase{"Utf16LoneHighSurrogate", "\xFF\xFE\x00\xD8x\0"s, "\xEF\xBB\xBF\xED\xA0\x80x"},
        EncodingCase{"Utf16LoneLowSurrogate", "\xFF\xFE\x00\xDC"s, "\xEF\xBB\xBF\xED\xB0\x80"},
        EncodingCase{"Utf16HighSurrogateAtEnd", "\xFF\xFEx\0\x00\xD8"s,
                     "\xEF\xBB\xBFx\xED\xA0\x80"},
        EncodingCase{"Utf16OddLastByte", "\xFF\xFEx\0!"s, "\xEF\xBB\xBFx"}),
    test::RowName());

TEST(ProfileEncoding, EditedTextGoesOutAsUtf16)
{
    // A file holding only the mark is enough to select UTF-16 for text added later.
    const ProfileText as = DecodeProfileFile("\xFF\xFE"s);
    EXPECT_EQ(EncodeProfileFile("\xEF\xBB\xBFK=\xC3\xB6\r\n", as), "\xFF\xFEK\0=\0\xF6\0\r\0\n\0"s);
}

}  // namespace
}  // namespace pictoclip
