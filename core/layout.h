#pragma once

// The windows' design rectangles: pixels at 120 pixels per inch, each in its
// parent's client area, scaled to the screen by the windows. The shell tests
// read them from the table that tests/layout/layout_table prints.

namespace pictoclip::layout {

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

// The main window's client area, its two panels, and the controls of the
// bottom one.
inline constexpr Rect kMainWindow{0, 0, 248, 195};
inline constexpr Rect kPalettePanel{0, 0, 248, 155};
inline constexpr Rect kBottomPanel{0, 155, 248, 40};
inline constexpr Rect kHelpButton{4, 4, 25, 33};
inline constexpr Rect kSizeField{96, 8, 25, 24};
inline constexpr Rect kSpinner{121, 8, 20, 24};
inline constexpr Rect kCopyButton{152, 4, 91, 33};

// The palette panel's grid of tiles: 3 rows of 6, 40 pixels apart across and
// 48 down.
inline constexpr int kTileRows = 3;
inline constexpr int kTileColumns = 6;
constexpr Rect TileCell(int row, int column)
{
    return {8 + 40 * column, 8 + 48 * row, 33, 41};
}

// About: the usage notes beside a panel that holds the close button.
inline constexpr Rect kAboutWindow{0, 0, 471, 315};
inline constexpr Rect kAboutNotes{0, 0, 309, 315};
inline constexpr Rect kAboutPanel{309, 0, 162, 315};
inline constexpr Rect kAboutCloseButton{112, 272, 41, 33};

}  // namespace pictoclip::layout
