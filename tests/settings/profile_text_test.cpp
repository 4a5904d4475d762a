#include "settings/profile_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/settings/settings_calls.h"
#include "tests/test_util.h"

namespace pictoclip {
namespace {

using test::PrintTo;
using namespace std::string_literals;

// integer_syntax_test.cpp has a different struct of this name; the unnamed namespace keeps the two
// apart.
struct ReadCase {
    const char *name;
    std::string content;
    std::string expected;  // value of [Font] Size
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsFontSize)
{
    // Section and key are the same for each row, so the content alone decides the result.
    EXPECT_EQ(ReadProfileString(GetParam().content, "Font", "Size"), GetParam().expected);
}

// The first matching section and the first matching key line in it decide, even when that line is
// a bare key; later duplicates are not consulted. A header lacking its closing bracket is an
// ordinary line, so it neither opens a section nor ends the current one. Blanks are trimmed before
// one pair of matching quotes is removed, which is why " 26 " in quotes keeps its blanks. Values
// stop at a NUL and are cut to 2047 bytes. A missing name and an empty value read alike, as empty
// text.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, ProfileRead,
    testing::Values(ReadCase{"Plain", "[Font]\r\nSize=26\r\n", "26"},
                    ReadCase{"MissingSection", "[Form]\r\nSize=26\r\n", ""},
                    ReadCase{"MissingKey", "[Font]\r\nName=x\r\n", ""},
                    ReadCase{"EmptyText", "", ""},
                    ReadCase{"KeyBeforeAnySection", "Size=1\r\n[Font]\r\n", ""},
                    ReadCase{"NamesIgnoreCase", "[fONT]\r\nsIZE=26\r\n", "26"},
                    ReadCase{"OtherSectionsAround", "[Form]\nSize=1\n[Font]\nSize=2\n[X]\nSize=3\n",
                             "2"},
                    ReadCase{"KeyInLaterSectionOnly", "[Font]\nName=a\n[Other]\nSize=5\n", ""},
                    ReadCase{"OnlyFirstSectionSearched", "[Font]\nName=a\n[Font]\nSize=5\n", ""},
                    ReadCase{"FirstKeyLineWins", "[Font]\nSize=1\nSize=2\n", "1"},
                    ReadCase{"BareKeyLineWinsWithEmptyText", "[Font]\nSize\nSize=2\n", ""},
                    ReadCase{"ValueAfterFirstEquals", "[Font]\nSize==26\n", "=26"},
                    ReadCase{"BlanksTrimmed", "[Font]\n \tSize \t= \t26 \t\n", "26"},
                    ReadCase{"NoInlineComments", "[Font]\nSize=26 ; x\n", "26 ; x"},
                    ReadCase{"SemicolonCommentNeverMatches", "[Font]\n;Size=1\nSize=2\n", "2"},
                    ReadCase{"HashCommentNeverMatches", "[Font]\n#Size=1\nSize=2\n", "2"},
                    ReadCase{"IndentedCommentNeverMatches", "[Font]\n  ;Size=1\nSize=2\n", "2"},
                    ReadCase{"DoubleQuotesRemoved", "[Font]\nSize=\"26\"\n", "26"},
                    ReadCase{"SingleQuotesRemoved", "[Font]\nSize='26'\n", "26"},
                    ReadCase{"OnlyOuterQuotes", "[Font]\nSize=\"'26'\"\n", "'26'"},
                    ReadCase{"MismatchedQuotesKept", "[Font]\nSize=\"26'\n", "\"26'"},
                    ReadCase{"LoneQuoteKept", "[Font]\nSize=\"\n", "\""},
                    ReadCase{"EmptyQuotes", "[Font]\nSize=\"\"\n", ""},
                    ReadCase{"BlanksInsideQuotesKept", "[Font]\nSize=\" 26 \"\n", " 26 "},
                    ReadCase{"BlanksInSectionHeader", "[ Font ]\nSize=26\n", "26"},
                    ReadCase{"UnclosedHeaderIsNoHeader", "[Font\nSize=26\n", ""},
                    ReadCase{"UnclosedHeaderDoesNotEndSection", "[Font]\n[Form\nSize=26\n", "26"},
                    ReadCase{"TextAfterHeaderIgnored", "[Font] ; fonts\nSize=26\n", "26"},
                    ReadCase{"LfLineEnds", "[Font]\nSize=26\n", "26"},
                    ReadCase{"LoneCrLineEnds", "[Font]\rSize=26\r", "26"},
                    ReadCase{"MixedLineEnds", "[Form]\r\nLeft=1\r[Font]\nSize=26\r\n", "26"},
                    ReadCase{"NoFinalLineEnd", "[Font]\r\nSize=26", "26"},
                    ReadCase{"NulEndsValue",
                             "[Font]\nSize=26\0"
                             "99\n"s,
                             "26"},
                    ReadCase{"Utf8BomSkipped", "\xEF\xBB\xBF[Font]\r\nSize=26\r\n", "26"},
                    ReadCase{"BlankLinesInSection", "[Font]\n\n  \nSize=26\n", "26"},
                    ReadCase{"LongValueCut", "[Font]\nSize=" + std::string(3000, '7') + "\n",
                             std::string(2047, '7')}),
    test::RowName());

// Names read together, in one pass, read as each read alone, whatever the
// order of their sections and the length of their lines.
TEST(ProfileText, ManyNamesReadAsEachAlone)
{
    const std::string longLine = "; " + std::string(100, '-') + "\r\n";
    // Font comes first, and Top stands before Left, the reverse of the order asked for below. The
    // [Form] header is followed by a long comment on its own line, so text after a header is
    // covered here too.
    const std::string content = "[Font]\r\n" + longLine + "Size=" + std::string(60, '7') + "\r\n" +
                                longLine + "[Form] " + longLine + longLine +
                                "Top=" + std::string(50, '2') + "\r\n" + longLine + "Left = 1\r\n";
    // The last name is not in the content, so a missing name must still take up its place in the
    // result.
    const ProfileName names[] = {{"Form", "Left"}, {"Form", "Top"}, {"Font", "Size"}, {"X", "Y"}};
    const std::vector<std::string> together = ReadProfileStrings(content, names);
    // Stops the test on a wrong count, since the loop below indexes all four results.
    ASSERT_EQ(together.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(together[i], ReadProfileString(content, names[i].section, names[i].key)) << i;
    // The comparison above would also pass if both functions returned the same wrong text, so the
    // values that exist are spelt out as well.
    EXPECT_EQ(together[0], "1");
    EXPECT_EQ(together[1], std::string(50, '2'));
    EXPECT_EQ(together[2], std::string(60, '7'));
}

struct WriteCase {
    const char *name;
    // A std::string because one row has a NUL in its content, which must survive the write.
    std::string content;
    const char *section;
    const char *key;
    std::string expected;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, SetsValueKeepingEverythingElse)
{
    const WriteCase &c = GetParam();
    // Each row writes 24, so expected differs from content only by that value and whatever lines
    // had to be added for it.
    const std::string written = WriteProfileString(c.content, c.section, c.key, "24");
    EXPECT_EQ(written, c.expected);
    // Reading back proves that the write went to the line a read finds first, not to a later
    // duplicate.
    EXPECT_EQ(ReadProfileString(written, c.section, c.key), "24");
}

// A replaced value runs to the end of its line, trailing blanks and comment included, while the
// key's spelling and the blanks before the value stay: "  sIZE = 20  " becomes "  sIZE = 24". A
// new key goes after the last non-blank line of the first matching section, so blank lines before
// the next header stay there. A new section goes at the end, after completing an unfinished last
// line. Added lines use the file's own line end, or CR LF when it has none. The 2047-byte limit on
// reading does not apply: all 3000 digits are replaced.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, ProfileWrite,
    testing::Values(
        WriteCase{"NewFileUsesCrLf", "", "Form", "Left", "[Form]\r\nLeft=24\r\n"},
        WriteCase{"ReplacesInPlace", "[Font]\r\nSize=20\r\n", "Font", "Size",
                  "[Font]\r\nSize=24\r\n"},
        WriteCase{"KeepsSpellingAndBlanks", "[fONT]\n  sIZE = 20  \n", "Font", "Size",
                  "[fONT]\n  sIZE = 24\n"},
        WriteCase{"ReplacesQuotedValue", "[Font]\nSize=\"20\"\n", "Font", "Size",
                  "[Font]\nSize=24\n"},
        WriteCase{"ReplacesValueWithComment", "[Font]\nSize=20 ; x\n", "Font", "Size",
                  "[Font]\nSize=24\n"},
        WriteCase{"BareKeyGetsValue", "[Font]\n Size \nSize=1\n", "Font", "Size",
                  "[Font]\n Size=24\nSize=1\n"},
        WriteCase{"EmptyValueFilled", "[Font]\nSize=\n", "Font", "Size", "[Font]\nSize=24\n"},
        WriteCase{"OnlyFirstKeyLine", "[Font]\nSize=1\nSize=2\n", "Font", "Size",
                  "[Font]\nSize=24\nSize=2\n"},
        WriteCase{"OnlyFirstSection", "[Font]\nA=1\n[Font]\nSize=2\n", "Font", "Size",
                  "[Font]\nA=1\nSize=24\n[Font]\nSize=2\n"},
        WriteCase{"NewKeyAfterLastNonBlankLine", "[Font]\nA=1\n\n\n[Form]\nLeft=1\n", "Font",
                  "Size", "[Font]\nA=1\nSize=24\n\n\n[Form]\nLeft=1\n"},
        WriteCase{"NewKeyAfterComment", "[Font]\nA=1\n; end\n\n", "Font", "Size",
                  "[Font]\nA=1\n; end\nSize=24\n\n"},
        WriteCase{"NewKeyUnderHeader", "[Font]\r\n\r\n[Form]\r\n", "Font", "Size",
                  "[Font]\r\nSize=24\r\n\r\n[Form]\r\n"},
        WriteCase{"NewKeyWithoutFinalLineEnd", "[Font]\r\nA=1", "Font", "Size",
                  "[Font]\r\nA=1\r\nSize=24\r\n"},
        WriteCase{"NewKeyTakesFilesLineEnd", "[Font]\nA=1\n", "Font", "Size",
                  "[Font]\nA=1\nSize=24\n"},
        WriteCase{"NewKeyTakesLoneCr", "[Font]\rA=1\r", "Font", "Size", "[Font]\rA=1\rSize=24\r"},
        WriteCase{"CommentedKeyNotReplaced", "[Font]\n;Size=1\n", "Font", "Size",
                  "[Font]\n;Size=1\nSize=24\n"},
        WriteCase{"NewSectionAtEnd", "[Form]\nLeft=1\n", "Font", "Size",
                  "[Form]\nLeft=1\n[Font]\nSize=24\n"},
        WriteCase{"NewSectionOnItsOwnLine", "[Form]\nLeft=1", "Font", "Size",
                  "[Form]\nLeft=1\n[Font]\nSize=24\n"},
        WriteCase{"NewSectionAfterUnclosedHeader", "; c\r\n[Font", "Font", "Size",
                  "; c\r\n[Font\r\n[Font]\r\nSize=24\r\n"},
        WriteCase{"SingleLineWithoutEndGetsCrLf", "; only", "Font", "Size",
                  "; only\r\n[Font]\r\nSize=24\r\n"},
        WriteCase{"BomKept", "\xEF\xBB\xBF[Font]\nSize=1\n", "Font", "Size",
                  "\xEF\xBB\xBF[Font]\nSize=24\n"},
        WriteCase{"BomOnlyFile", "\xEF\xBB\xBF", "Font", "Size",
                  "\xEF\xBB\xBF[Font]\r\nSize=24\r\n"},
        WriteCase{"LongValueReplacedWhole", "[Font]\nSize=" + std::string(3000, '7') + "\n[X]\n",
                  "Font", "Size", "[Font]\nSize=24\n[X]\n"},
        WriteCase{"NulAndBinaryElsewhereKept", "[Bin]\n\0\xFF\x01=\n[Font]\nSize=1\n"s, "Font",
                  "Size", "[Bin]\n\0\xFF\x01=\n[Font]\nSize=24\n"s}),
    test::RowName());

// Holds only the starting text; the values and their orders are fixed in the test body.
struct ManyCase {
    const char *name;
    std::string content;
};

class ProfileWriteMany : public testing::TestWithParam<ManyCase> {};

// Several values written in one pass give the text that writing each in turn
// gives, whichever order they come in: the same lines in the same places.
TEST_P(ProfileWriteMany, IsEachWrittenInTurn)
{
    // FORM in the last entry must land in the same section as Form, and the Font entry between
    // them means that values of one section do not always arrive side by side.
    const ProfileValue values[] = {{"Form", "Left", "5"},
                                   {"Form", "Top", "-6"},
                                   {"Font", "Size", "7"},
                                   {"FORM", "Width", "8"}};
    // Has to start sorted: next_permutation returns false after the last ordering, so starting
    // here covers all 24.
    int order[] = {0, 1, 2, 3};
    do {
        // Both texts start afresh from the row's content in each round, so no ordering sees the
        // result of another.
        std::string inTurn = GetParam().content;
        std::vector<ProfileValue> ordered;
        for (const int i : order) {
            // Each write works on the text left by the one before, so a section added for Left is
            // already there when Top is written.
            inTurn = WriteProfileString(inTurn, values[i].section, values[i].key, values[i].value);
            ordered.push_back(values[i]);
        }
        std::string atOnce = GetParam().content;
        // Changes its first argument in place, unlike WriteProfileString, whose result is
        // returned.
        WriteProfileStrings(atOnce, ordered);
        // The order decides where missing keys go, so the expected text is rebuilt for each one. A
        // failure prints the indexes, such as 2013 for Size, Left, Top, Width.
        EXPECT_EQ(atOnce, inTurn) << order[0] << order[1] << order[2] << order[3];
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

// In SectionTwice, Left exists only in the second [Form], so it is added to the first one and the
// old 9 stays. Rows lacking a final line end check that it is added once, not once per value.
INSTANTIATE_TEST_SUITE_P(
    ProfileText, ProfileWriteMany,
    testing::Values(ManyCase{"Empty", ""}, ManyCase{"BomOnly", "\xEF\xBB\xBF"},
                    ManyCase{"AllThere",
                             "[Form]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\n[Font]\r\nSize=4\r\n"},
                    ManyCase{"SomeMissing", "; c\n[font]\nName=x\n\n[Form]\nLeft=1\n"},
                    ManyCase{"LastLineWithoutEnd", "[Form]\r\nLeft=1"},
                    ManyCase{"HeaderWithoutEnd", "[Form]"}, ManyCase{"TextWithoutEnd", "; only"},
                    ManyCase{"BareKeysAndBlanks", "[Form]\n Left \n  Top =  \n[Other]\nSize=1\n"},
                    ManyCase{"LoneCr", "[Font]\rSize=1\r[X]\r"},
                    ManyCase{"SectionTwice", "[Form]\nA=1\n[Font]\n[Form]\nLeft=9\n"}),
    test::RowName());

TEST(ProfileText, FirstSaveOfDefaultsHasExactBytes)
{
    std::string file;
    // The first write creates the section, and the second must find it and add Top beneath Left
    // instead of opening another [Form].
    file = WriteProfileString(file, "Form", "Left", "300");
    file = WriteProfileString(file, "Form", "Top", "300");
    file = WriteProfileString(file, "Font", "Size", "20");
    EXPECT_EQ(file, "[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n");
}

TEST(ProfileText, WriteLeavesOtherKeysReadingTheSame)
{
    // The text mixes a comment, a quoted value, a blank line and a last line without an end, all
    // of which follow or precede the edited value.
    const std::string file =
        "; settings\r\n[Form]\r\nLeft=1\r\nTop = '2'\r\n\r\n[Other]\r\nSize=9\r\n[Font]\r\nSize=3";
    // -5 is one byte longer than the 1 it replaces, so everything after it shifts and must still
    // be found.
    const std::string written = WriteProfileString(file, "Form", "Left", "-5");
    EXPECT_EQ(ReadProfileString(written, "Form", "Top"), "2");
    EXPECT_EQ(ReadProfileString(written, "Other", "Size"), "9");
    EXPECT_EQ(ReadProfileString(written, "Font", "Size"), "3");
    EXPECT_EQ(ReadProfileString(written, "Form", "Left"), "-5");
}

}  // namespace
}  // namespace pictoclip
