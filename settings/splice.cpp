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

void ApplySplices(std::string &text, std::span<const Splice> splices)
{
    // From the last to the first, so that each place is still where it was.
    for (auto s = splices.rbegin(); s != splices.rend(); ++s)
        text.replace(s->at, s->length, s->text);
}

}  // namespace pictoclip
