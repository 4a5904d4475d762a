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

// The value of `key` in `section` of profile (INI) text, as a hand-edited file
// is read: names match without regard to case, the first section of a name and
// the first line of a key win, blanks around the value and one pair of
// surrounding quotes are dropped. Empty when the section or key is missing.
std::string ReadProfileString(std::string_view content, std::string_view section,
                              std::string_view key);

struct ProfileName {
    std::string_view section;
    std::string_view key;
};

// ReadProfileString for each name, found in one pass over the text.
std::vector<std::string> ReadProfileStrings(std::string_view content,
                                            std::span<const ProfileName> names);

// `content` with `key` in `section` set to `value`. Every other byte stays as
// it was; the section and key are added when missing, new lines taking the
// text's own line end (CRLF in a text that has none). `value` must not hold a
// line break or NUL byte.
std::string WriteProfileString(std::string_view content, std::string_view section,
                               std::string_view key, std::string_view value);

struct ProfileValue {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// What setting each value in `content` changes, found in one pass over it:
// the result WriteProfileString would give for each in turn. Names must
// differ (also when case is ignored).
std::vector<Splice> ProfileSplices(std::string_view content, std::span<const ProfileValue> values);

// Sets each value in `content` itself, as ProfileSplices says.
void WriteProfileStrings(std::string &content, std::span<const ProfileValue> values);

}  // namespace pictoclip
