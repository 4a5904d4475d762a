#include "settings/splice.h"

namespace pictoclip {

std::vector<std::string_view> SplicedPieces(std::string_view old, std::span<const Splice> splices)
{
    std::vector<std::string_view> pieces;
    std::size_t done = 0;
    for (const Splice &s : splices) {
        pieces.push_back(old.substr(done, s.at - done));
        pieces.push_back(s.text);
        done = s.at + s.length;
    }
    pieces.push_back(old.substr(done));
    return pieces;
}

}  // namespace pictoclip
