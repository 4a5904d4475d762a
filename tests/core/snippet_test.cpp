/*
 * Compares the output of BuildSymbolHtml with literal strings, first for the real palette tiles
 * and then for unusual size texts and near-miss family names. Tiles come from the palette by
 * control name, except in the last test, which builds its own to reach families the palette lacks.
 */
#include "core/snippet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/palette.h"
#include "tests/core/expected_snippets.h"

namespace pictoclip {
namespace {

const SymbolTile &Tile(std::string_view name)
{
    const auto *const it = std::find_if(kPalette.begin(), kPalette.end(),
                                        [&](const SymbolTile &t) { return t.controlName == name; });
    // Throwing fails the test that asked with the name it wanted, rather than dereferencing the
    // end iterator.
    if (it == kPalette.end())
        throw std::logic_error("no tile " + std::string(name));
    return *it;
}

using test::ExpectedSnippet;

class SnippetPerTile : public testing::TestWithParam<ExpectedSnippet> {};

TEST_P(SnippetPerTile, NamesFamilyAndCharacterAtSize20)
{
    EXPECT_EQ(BuildSymbolHtml(Tile(GetParam().control), "20"), GetParam().snippet);
}

INSTANTIATE_TEST_SUITE_P(Snippet, SnippetPerTile, testing::ValuesIn(test::kExpectedSnippets),
                         [](const testing::TestParamInfo<ExpectedSnippet> &info) {
                             // GoogleTest needs an owned string here, and a string_view does not
                             // convert to one implicitly.
                             return std::string(info.param.control);
                         });

TEST(Snippet, WorkedExamplesHaveTheirLengths)
{
    // With "20", the text before the family takes 40 characters; then Wingdings 9, the closing
    // quote and bracket 2, the letter 1 and the end tag 7, making 59. Symbol is 3 shorter and its
    // reference 5 longer than one letter, hence 61.
    EXPECT_EQ(BuildSymbolHtml(Tile("st1"), "20").size(), 59u);
    EXPECT_EQ(BuildSymbolHtml(Tile("StaticText15"), "20").size(), 61u);
}

TEST(Snippet, SymbolTileNeverCopiesItsCaptionByte)
{
    EXPECT_EQ(BuildSymbolHtml(Tile("StaticText15"), "20").find('\xA9'), std::string::npos);
}

struct SizeCase {
    const char *name;
    // Owned rather than viewed, because the longest case is built at run time.
    std::string sizeText;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SnippetSizeText : public testing::TestWithParam<SizeCase> {};

TEST_P(SnippetSizeText, GoesInUnchanged)
{
    const std::string &size = GetParam().sizeText;
    // The expected text is joined from the raw size, so trimming "  12 " or limiting "150" would
    // fail here.
    EXPECT_EQ(BuildSymbolHtml(Tile("st1"), size),
              "<font style='font-size:" + size + "pt;font-family:Wingdings'>A</font>");
}

INSTANTIATE_TEST_SUITE_P(
    Snippet, SnippetSizeText,
    testing::Values(SizeCase{"Empty", ""}, SizeCase{"Letters", "abc"}, SizeCase{"Blanks", "  12 "},
                    SizeCase{"AboveRange", "150"}, SizeCase{"Zero", "0"}, SizeCase{"Quote", "1'2"},
                    SizeCase{"Utf8", "\xC3\xA9"}, SizeCase{"Long", std::string(5000, '9')}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

TEST(Snippet, SymbolComparisonIsExact)
{
    // Only the exact family name switches to the HTML text.
    for (const char *family : {"symbol", "SYMBOL", "Symbol ", "Symbols"}) {
        // The tile has HTML text although its family is not an exact match, so a loose comparison
        // would yield the reference instead of x.
        const SymbolTile tile{"t", 'x', family, 30, "&#169;", 0, 0, U'x', "x"};
        EXPECT_EQ(BuildSymbolHtml(tile, "1"),
                  std::string("<font style='font-size:1pt;font-family:") + family + "'>x</font>")
            << family;
    }
}

}  // namespace
}  // namespace pictoclip
