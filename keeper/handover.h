#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What PictoClip writes on its keeper's standard input: one header line that
// names the writer's process, the X server time at which the keeper is to
// take the clipboard and the text's length, then the text (UTF-8).
// Standard C++ and POSIX only.
namespace pictoclip {

// Far above any snippet; a keeper never holds more.
inline constexpr std::size_t kMaxKeptBytes = 16u << 20;

struct HandOverHeader {
    long senderPid = 0;
    // An X timestamp, never 0 (CurrentTime): the server refuses the keeper
    // the clipboard once another program has taken it after this time.
    std::uint32_t time = 0;
    std::size_t length = 0;

    bool operator==(const HandOverHeader &) const = default;
};

std::string FormatHandOverHeader(const HandOverHeader &header);

// The header that `line` holds, its final '\n' included; nothing for any
// other text, a time of 0 or a length over kMaxKeptBytes among them.
std::optional<HandOverHeader> ParseHandOverHeader(std::string_view line);

struct HandOver {
    std::uint32_t time = 0;
    std::string text;
};

// Reads a hand-over from `fd`: its time and text, or nothing when the header
// is not one, names another sender than `expectedSender`, or the text is cut
// short. Gives up after `timeoutMs` without data, so that it never waits
// forever.
std::optional<HandOver> ReadHandOver(int fd, long expectedSender, int timeoutMs);

}  // namespace pictoclip
