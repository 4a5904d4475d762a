/*
 * Writes and reads the message that carries the clipboard text between two processes: a header
 * line, then as many bytes as it announces. The reader collects bytes until a newline appears,
 * parses the header up to there and checks its sender, and only then knows how much text to wait
 * for. The formatter and the parser share the magic prefix and field order, so they must change
 * together.
 */
#include "keeper/handover.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace pictoclip {

namespace {

constexpr std::string_view kMagic = "pictoclip-keeper 2 ";
// The magic and three decimal numbers fit well inside this.
constexpr std::size_t kMaxHeaderBytes = 64;

// Parses the decimal digits at the start of `text` up to `end`; advances past them.
template <typename Number>
bool ParseNumber(std::string_view &text, char end, Number &value)
{
    const char *first = text.data();
    const char *last = text.data() + text.size();
    // from_chars would take a minus sign for a signed type, so the first character must be a
    // digit.
    if (first == last || *first < '0' || *first > '9')
        return false;
    const auto [next, error] = std::from_chars(first, last, value);
    if (error != std::errc() || next == last || *next != end)
        return false;
    text.remove_prefix(static_cast<std::size_t>(next - first) + 1);
    return true;
}

}  // namespace

std::string FormatHandOverHeader(const HandOverHeader &header)
{
    return std::string(kMagic) + std::to_string(header.senderPid) + ' ' +
           std::to_string(header.time) + ' ' + std::to_string(header.length) + '\n';
}

std::optional<HandOverHeader> ParseHandOverHeader(std::string_view line)
{
    if (line.size() > kMaxHeaderBytes || !line.starts_with(kMagic))
        return std::nullopt;
    line.remove_prefix(kMagic.size());
    HandOverHeader header;
    if (!ParseNumber(line, ' ', header.senderPid) || !ParseNumber(line, ' ', header.time) ||
        !ParseNumber(line, '\n', header.length) || !line.empty() || header.senderPid <= 0 ||
        header.time == 0 || header.length > kMaxKeptBytes)
        return std::nullopt;
    return header;
}

std::optional<HandOver> ReadHandOver(int fd, long expectedSender, int timeoutMs)
{
    std::string bytes;
    std::optional<HandOverHeader> header;
    std::size_t headerSize = 0;
    char buffer[65536];
    for (;;) {
        if (header && bytes.size() >= headerSize + header->length)
            break;
        // The timeout starts afresh on each turn: it limits each silence, not the whole transfer.
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1)
            return std::nullopt;
        // Never 0, as a read of 0 bytes would look like the end of input. With a 28-byte header
        // and 100 bytes of text, a first read of 64 leaves 64 wanted.
        const std::size_t wanted =
            header ? headerSize + header->length - bytes.size() : kMaxHeaderBytes - bytes.size();
        const ssize_t n = read(fd, buffer, std::min(wanted, sizeof buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (!header) {
            const std::size_t end = bytes.find('\n');
            if (end == std::string::npos) {
                if (bytes.size() >= kMaxHeaderBytes)
                    return std::nullopt;
                continue;
            }
            headerSize = end + 1;
            header = ParseHandOverHeader(std::string_view(bytes).substr(0, headerSize));
            if (!header || header->senderPid != expectedSender)
                return std::nullopt;
        }
    }
    // The read that completed the header may have brought bytes beyond the text; substr drops
    // them.
    return HandOver{header->time, bytes.substr(headerSize, header->length)};
}

}  // namespace pictoclip
