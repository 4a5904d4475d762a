#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/splice.h"

namespace pictoclip {

// A profile file's bytes as the profile text functions read them. A file
// that begins with the UTF-16LE byte-order mark, as Windows's profile
// functions read and write it, becomes UTF-8; every other file is taken byte
// for byte.
struct ProfileText {
    std::string text;
    bool utf16 = false;
    // An odd last byte of a UTF-16 file, which is no code unit: kept as it is.
    std::string oddByte;
};

bool IsUtf16ProfileFile(std::string_view bytes);

ProfileText DecodeProfileFile(std::string_view bytes);

// The splices of a UTF-16 file's bytes that `splices` of its decoded text
// come to: the text's unchanged parts are the file's own bytes. Each splice
// begins and ends between the text's characters. Code units that are no
// characters (unpaired surrogates) survive the decoding and the encoding.
std::vector<Splice> EncodeSplices(std::string_view text, std::span<const Splice> splices);

}  // namespace pictoclip
