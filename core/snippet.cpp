#include "core/snippet.h"

#include "core/palette.h"

namespace pictoclip {

std::string BuildSymbolHtml(const SymbolTile &tile, std::string_view sizeText)
{
    std::string html = "<font style='font-size:";
    html += sizeText;
    html += "pt;font-family:";
    html += tile.fontFamily;
    html += "'>";
    // The Symbol font's caption byte is not the character a browser would
    // draw without that font's own encoding, so that tile copies an entity.
    if (tile.fontFamily == "Symbol")
        html += tile.htmlText;
    else
        html += tile.caption;
    html += "</font>";
    return html;
}

}  // namespace pictoclip
