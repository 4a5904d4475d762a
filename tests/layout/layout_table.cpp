// Prints the windows' design rectangles, for the shell tests: one line per
// window and per control they click or look at, "KIND NAME LEFT TOP WIDTH
// HEIGHT", in pixels at 120 pixels per inch in its window's client area.
// KIND is window, control or tile (the tiles in the palette's order).
// usage: layout_table [FILE]   (to standard output without one)

#include <cstdio>
#include <string_view>

#include "core/layout.h"
#include "core/palette.h"

namespace {

using pictoclip::layout::Rect;

std::FILE *out = stdout;

void Print(const char *kind, std::string_view name, const Rect &r)
{
    std::fprintf(out, "%s %.*s %d %d %d %d\n", kind, int(name.size()), name.data(), r.left, r.top,
                 r.width, r.height);
}

// A control's rectangle in the client area of the window that holds `parent`.
Rect In(const Rect &parent, const Rect &control)
{
    return {parent.left + control.left, parent.top + control.top, control.width, control.height};
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        out = std::fopen(argv[1], "w");
        if (!out) {
            std::perror(argv[1]);
            return 1;
        }
    }
    namespace layout = pictoclip::layout;
    Print("window", "fmMain", layout::kMainWindow);
    Print("control", "Panel1", layout::kPalettePanel);
    for (const pictoclip::SymbolTile &tile : pictoclip::kPalette) {
        Print("tile", tile.controlName, In(layout::kPalettePanel, pictoclip::TileRect(tile)));
    }
    Print("control", "btnHelp", In(layout::kBottomPanel, layout::kHelpButton));
    Print("control", "eFontSize", In(layout::kBottomPanel, layout::kSizeField));
    Print("control", "UpDownSize", In(layout::kBottomPanel, layout::kSpinner));
    Print("control", "btnCopy", In(layout::kBottomPanel, layout::kCopyButton));
    Print("window", "fmHelp", layout::kAboutWindow);
    Print("control", "BitBtn1", In(layout::kAboutPanel, layout::kAboutCloseButton));
    return std::fclose(out) == 0 ? 0 : 1;
}
