#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pictoclip {

// A change to a text: `length` bytes at `at` give way to `text`. A save of a
// large file writes its old bytes between a few of these, with no copy of it
// made.
struct Splice {
    std::size_t at;
    std::size_t length;
    std::string text;
};

// The text that `splices` (in order, none overlapping) make of `old`, as the
// pieces it is written from: the old bytes between them and their texts.
std::vector<std::string_view> SplicedPieces(std::string_view old, std::span<const Splice> splices);

}  // namespace pictoclip
