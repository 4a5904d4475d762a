#pragma once

#include <string>
#include <string_view>

namespace pictoclip {

struct SymbolTile;

// The HTML font element for `tile` at `sizeText` points. The size text goes in
// exactly as given: the user may type anything there.
std::string BuildSymbolHtml(const SymbolTile &tile, std::string_view sizeText);

}  // namespace pictoclip
