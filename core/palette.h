#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/layout.h"

namespace pictoclip {

// One palette entry, standing on a cell of the grid (core/layout.h). The
// character height is in pixels at 120 pixels per inch, the cell height
// without internal leading.
struct SymbolTile {
    std::string_view controlName;
    char caption;  // one Windows-1252 byte; selects the glyph in the tile's font
    std::string_view fontFamily;
    int height;
    std::string_view htmlText;  // only the Symbol tile has one
    int row;
    int column;
    char32_t symbol;              // what the glyph stands for in Unicode
    std::string_view symbolName;  // its Unicode name, in readable case
};

// Where a tile stands on the palette panel.
constexpr layout::Rect TileRect(const SymbolTile &tile)
{
    return layout::TileCell(tile.row, tile.column);
}

// In creation order, which is also the order of the palette panel's children.
inline constexpr std::array<SymbolTile, 18> kPalette = {{
    {"st1", 'A', "Wingdings", 30, "", 0, 0, U'\u270C', "Victory hand"},
    {"st2", 'C', "Wingdings", 30, "", 0, 1, U'\U0001F44D', "Thumbs up sign"},
    {"st3", 'D', "Wingdings", 30, "", 0, 2, U'\U0001F44E', "Thumbs down sign"},
    {"StaticText1", 'I', "Wingdings", 30, "", 0, 3, U'\U0001F590',
     "Raised hand with fingers splayed"},
    {"StaticText2", 'N', "Wingdings", 30, "", 0, 4, U'\U0001F571', "Black skull and crossbones"},
    {"StaticText3", 'M', "Wingdings", 30, "", 0, 5, U'\U0001F4A3', "Bomb"},
    {"StaticText4", 'J', "Wingdings", 30, "", 1, 0, U'\u263A', "White smiling face"},
    {"StaticText5", 'K', "Wingdings", 30, "", 1, 1, U'\U0001F610', "Neutral face"},
    {"StaticText6", 'L', "Wingdings", 30, "", 1, 2, U'\u2639', "White frowning face"},
    {"StaticText7", '*', "Wingdings", 27, "", 2, 3, U'\U0001F582', "Back of envelope"},
    {"StaticText8", 'V', "Wingdings", 30, "", 2, 0, U'\u271E', "Shadowed white Latin cross"},
    {"StaticText9", 'O', "Wingdings", 30, "", 2, 4, U'\U0001F3F3', "Waving white flag"},
    {"StaticText10", '(', "Wingdings", 30, "", 2, 5, U'\U0001F57F', "Black touchtone telephone"},
    {"StaticText11", 's', "Webdings", 30, "", 1, 3, U'\u2753', "Black question mark ornament"},
    {"StaticText12", 'O', "Webdings", 30, "", 1, 5, U'\U0001F442', "Ear"},
    {"StaticText13", 'e', "Webdings", 30, "", 2, 1, U'\U0001F4E6', "Package"},
    {"StaticText14", 'h', "Webdings", 30, "", 2, 2, U'\U0001F691', "Ambulance"},
    {"StaticText15", '\xA9', "Symbol", 30, "&#169;", 1, 4, U'\u2665', "Black heart suit"},
}};

namespace palette_rules {

// Every tile stands on a cell of the grid of its own.
constexpr bool FillsTheGridOnce()
{
    bool taken[layout::kTileRows][layout::kTileColumns] = {};
    for (const SymbolTile &t : kPalette) {
        if (t.row < 0 || t.row >= layout::kTileRows || t.column < 0 ||
            t.column >= layout::kTileColumns || taken[t.row][t.column])
            return false;
        taken[t.row][t.column] = true;
    }
    return true;
}

// "StaticText" and `number` in decimal.
constexpr bool IsStaticText(std::string_view name, std::size_t number)
{
    constexpr std::string_view prefix = "StaticText";
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name[prefix.size()] == '0')
        return false;
    std::size_t value = 0;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::size_t(c - '0');
    }
    return value == number;
}

// st1 to st3, then StaticText1 to StaticText15, in creation order.
constexpr bool NamedInCreationOrder()
{
    constexpr std::string_view first[] = {"st1", "st2", "st3"};
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const std::string_view name = kPalette[i].controlName;
        if (i < 3 ? name != first[i] : !IsStaticText(name, i - 2))
            return false;
    }
    return true;
}

// The Symbol tile alone copies an HTML text instead of its caption byte.
constexpr bool OnlyTheSymbolTileHasHtmlText()
{
    for (const SymbolTile &t : kPalette) {
        const bool symbol = t.fontFamily == "Symbol";
        if (symbol != !t.htmlText.empty())
            return false;
        if (symbol && (t.caption != '\xA9' || t.htmlText != "&#169;"))
            return false;
        if (!symbol && t.fontFamily != "Wingdings" && t.fontFamily != "Webdings")
            return false;
    }
    return true;
}

// The envelope is drawn at 27 pixels, every other glyph at 30.
constexpr bool OnlyTheEnvelopeIsSmaller()
{
    for (const SymbolTile &t : kPalette) {
        if (t.height != (t.controlName == "StaticText7" ? 27 : 30))
            return false;
    }
    return true;
}

static_assert(FillsTheGridOnce());
static_assert(NamedInCreationOrder());
static_assert(OnlyTheSymbolTileHasHtmlText());
static_assert(OnlyTheEnvelopeIsSmaller());

}  // namespace palette_rules

}  // namespace pictoclip
