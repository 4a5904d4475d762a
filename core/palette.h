#pragma once

#include <array>
#include <string_view>

namespace pictoclip {

// One palette entry. Geometry is in pixels at 120 pixels per inch; the
// character height is the cell height without internal leading.
struct SymbolTile {
    std::string_view controlName;
    char caption;  // one Windows-1252 byte; selects the glyph in the tile's font
    std::string_view fontFamily;
    int height;
    std::string_view htmlText;  // only the Symbol tile has one
    int left;
    int top;
    char32_t symbol;              // what the glyph stands for in Unicode
    std::string_view symbolName;  // its Unicode name, in readable case
};

inline constexpr int kTileWidth = 33;
inline constexpr int kTileHeight = 41;

// In creation order, which is also the order of the palette panel's children.
inline constexpr std::array<SymbolTile, 18> kPalette = {{
    {"st1", 'A', "Wingdings", 30, "", 8, 8, U'\u270C', "Victory hand"},
    {"st2", 'C', "Wingdings", 30, "", 48, 8, U'\U0001F44D', "Thumbs up sign"},
    {"st3", 'D', "Wingdings", 30, "", 88, 8, U'\U0001F44E', "Thumbs down sign"},
    {"StaticText1", 'I', "Wingdings", 30, "", 128, 8, U'\U0001F590',
     "Raised hand with fingers splayed"},
    {"StaticText2", 'N', "Wingdings", 30, "", 168, 8, U'\U0001F571', "Black skull and crossbones"},
    {"StaticText3", 'M', "Wingdings", 30, "", 208, 8, U'\U0001F4A3', "Bomb"},
    {"StaticText4", 'J', "Wingdings", 30, "", 8, 56, U'\u263A', "White smiling face"},
    {"StaticText5", 'K', "Wingdings", 30, "", 48, 56, U'\U0001F610', "Neutral face"},
    {"StaticText6", 'L', "Wingdings", 30, "", 88, 56, U'\u2639', "White frowning face"},
    {"StaticText7", '*', "Wingdings", 27, "", 128, 104, U'\U0001F582', "Back of envelope"},
    {"StaticText8", 'V', "Wingdings", 30, "", 8, 104, U'\u271E', "Shadowed white Latin cross"},
    {"StaticText9", 'O', "Wingdings", 30, "", 168, 104, U'\U0001F3F3', "Waving white flag"},
    {"StaticText10", '(', "Wingdings", 30, "", 208, 104, U'\U0001F57F',
     "Black touchtone telephone"},
    {"StaticText11", 's', "Webdings", 30, "", 128, 56, U'\u2753', "Black question mark ornament"},
    {"StaticText12", 'O', "Webdings", 30, "", 208, 56, U'\U0001F442', "Ear"},
    {"StaticText13", 'e', "Webdings", 30, "", 48, 104, U'\U0001F4E6', "Package"},
    {"StaticText14", 'h', "Webdings", 30, "", 88, 104, U'\U0001F691', "Ambulance"},
    {"StaticText15", '\xA9', "Symbol", 30, "&#169;", 168, 56, U'\u2665', "Black heart suit"},
}};

}  // namespace pictoclip
