/*
 * Walks the compiled-in palette table and checks what its entries must have in common: grid
 * position, name order, font family, HTML text and height. Most checks pass the control name
 * along, so that a failure inside a loop tells which tile broke the rule.
 */
#include "core/palette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace pictoclip {
namespace {

TEST(Palette, TilesFillTheThreeBySixGridOnce)
{
    std::set<std::pair<int, int>> cells;
    for (const SymbolTile &t : kPalette) {
        // Checked before dividing, since integer division would round a misplaced tile into a
        // cell: left 50 leaves remainder 2, while left 48 gives column 1 exactly.
        ASSERT_EQ((t.left - 8) % 40, 0) << t.controlName;
        ASSERT_EQ((t.top - 8) % 48, 0) << t.controlName;
        const int column = (t.left - 8) / 40;
        const int row = (t.top - 8) / 48;
        EXPECT_TRUE(column >= 0 && column < 6 && row >= 0 && row < 3) << t.controlName;
        cells.insert({row, column});
    }
    // Two tiles in one cell would collapse into one set entry and make the count fall short.
    EXPECT_EQ(cells.size(), kPalette.size());
}

TEST(Palette, ControlNamesAreUniqueAndInCreationOrder)
{
    std::vector<std::string> expected = {"st1", "st2", "st3"};
    for (int i = 1; i <= 15; ++i) expected.push_back("StaticText" + std::to_string(i));
    // Fatal on a mismatch, because the loop below uses the palette's index on this list too.
    ASSERT_EQ(expected.size(), kPalette.size());
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        EXPECT_EQ(kPalette[i].controlName, expected[i]);
}

TEST(Palette, OnlyTheSymbolTileHasHtmlText)
{
    for (const SymbolTile &t : kPalette) {
        if (t.fontFamily == "Symbol") {
            // Byte 0xA9 is 169, the same number as in the HTML reference.
            EXPECT_EQ(t.caption, '\xA9');
            EXPECT_EQ(t.htmlText, "&#169;");
        } else {
            EXPECT_TRUE(t.htmlText.empty()) << t.controlName;
            EXPECT_TRUE(t.fontFamily == "Wingdings" || t.fontFamily == "Webdings") << t.controlName;
        }
    }
}

TEST(Palette, EnvelopeTileIsTheOneSmallerGlyph)
{
    for (const SymbolTile &t : kPalette)
        EXPECT_EQ(t.height, t.controlName == "StaticText7" ? 27 : 30) << t.controlName;
}

}  // namespace
}  // namespace pictoclip
