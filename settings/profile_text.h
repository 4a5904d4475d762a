#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/splice.h"

namespace pictoclip {

// Longest value text a read returns; longer values are cut.
inline constexpr std::size_t kMaxProfileValue = 2047;

struct ProfileName {
    std::string_view section;
    std::string_view key;
};

// The value of each name in profile (INI) text, found in one pass over it,
// as a hand-edited file is read: names match without regard to case, the
// first section of a name and the first line of a key win, blanks around the
// value and one pair of surrounding quotes are dropped. Empty when the section
// or key is missing.
std::vector<std::string> ReadProfileStrings(std::string_view content,
                                            std::span<const ProfileName> names);

struct ProfileValue {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// The splices that set each value's key in its section of `content`, found
// in one pass over it, as setting them one after another would. Every other
// byte stays as it was; a missing section or key is added, new lines taking
// the text's own line end (CRLF in a text that has none). Names must differ
// (also when case is ignored), and no value may hold a line break or NUL.
std::vector<Splice> ProfileSplices(std::string_view content, std::span<const ProfileValue> values);

}  // namespace pictoclip
