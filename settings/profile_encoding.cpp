#include "settings/profile_encoding.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace pictoclip {
namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// Output gathered in a small buffer and handed to the string a block at a
// time: a byte at a time, a string's growth checks cost more than the work.
class Chunks {
public:
    explicit Chunks(std::string &to) : to_(to) {}

    void Put(std::initializer_list<char> bytes)
    {
        // Making room first keeps the list whole in the buffer. A list has to fit in an empty
        // buffer; the longest one put here has 16 bytes.
        if (used_ + bytes.size() > sizeof buffer_)
            Flush();
        for (const char b : bytes) buffer_[used_++] = b;
    }
    void PutUtf8(std::uint32_t c)
    {
        // 20AC takes the third branch and gives E2 82 AC. Surrogate values are not turned away
        // there, so a lone D800 becomes ED A0 80.
        if (c < 0x80)
            Put({char(c)});
        else if (c < 0x800)
            Put({char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))});
        else if (c < 0x10000)
            Put({char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))});
        else
            Put({char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                 char(0x80 | (c & 0x3F))});
    }
    void PutUnit(std::uint32_t unit) { Put({char(unit & 0xFF), char(unit >> 8)}); }
    // No destructor does this: whoever fills a Chunks must call it last, or the bytes still in the
    // buffer never reach the string.
    void Flush()
    {
        to_.append(buffer_, used_);
        used_ = 0;
    }

private:
    std::string &to_;
    char buffer_[4096];
    std::size_t used_ = 0;
};

bool IsContinuation(std::string_view s, std::size_t i)
{
    // The bounds test comes first, so a sequence cut off by the end of the text counts as
    // incomplete and nothing past it is read.
    return i < s.size() && (std::uint8_t(s[i]) & 0xC0) == 0x80;
}

// Counts the bytes Chunks would be given.
struct Counter {
    std::size_t bytes = 0;
    void Put(std::initializer_list<char> b) { bytes += b.size(); }
    void PutUnit(std::uint32_t) { bytes += 2; }
};

// Puts the UTF-16LE code units of `text` to `out` (Chunks or Counter): each
// sequence the decoder makes becomes what it was made of again.
template <typename Out>
void EncodeUtf16(std::string_view text, Out &out)
{
    for (std::size_t i = 0; i < text.size();) {
        // Eight ASCII bytes at a time, the common case.
        while (i + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            // A set top bit means a byte that is not ASCII; the code below then takes one
            // character and the outer loop comes back here.
            if (word & 0x8080808080808080ull)
                break;
            // Each byte becomes a unit with a zero high byte. Finding text[i] at the low end of
            // `word` relies on a little-endian machine.
            out.Put({char(word), 0, char(word >> 8), 0, char(word >> 16), 0, char(word >> 24), 0,
                     char(word >> 32), 0, char(word >> 40), 0, char(word >> 48), 0,
                     char(word >> 56), 0});
            i += 8;
        }
        if (i >= text.size())
            break;
        const std::uint8_t lead = std::uint8_t(text[i]);
        // A byte that starts no complete sequence keeps this value and length 1: an E9 at the very
        // end goes out as the unit 00E9.
        std::uint32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xF0 && IsContinuation(text, i + 1) && IsContinuation(text, i + 2) &&
            IsContinuation(text, i + 3)) {
            c = (lead & 0x07u) << 18 | (std::uint8_t(text[i + 1]) & 0x3Fu) << 12 |
                (std::uint8_t(text[i + 2]) & 0x3Fu) << 6 | (std::uint8_t(text[i + 3]) & 0x3Fu);
            length = 4;
        } else if (lead >= 0xE0 && IsContinuation(text, i + 1) && IsContinuation(text, i + 2)) {
            c = (lead & 0x0Fu) << 12 | (std::uint8_t(text[i + 1]) & 0x3Fu) << 6 |
                (std::uint8_t(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (lead >= 0xC0 && IsContinuation(text, i + 1)) {
            c = (lead & 0x1Fu) << 6 | (std::uint8_t(text[i + 1]) & 0x3Fu);
            length = 2;
        }
        // Anything else is no sequence the decoder made, and goes out as one unit.
        if (c >= 0x10000) {
            // For 1F600 the difference is F600: its upper ten bits, 3D, give D83D and its lower
            // ten, 200, give DE00.
            out.PutUnit(0xD800 + ((c - 0x10000) >> 10));
            out.PutUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out.PutUnit(c);
        }
        i += length;
    }
}

}  // namespace

bool IsUtf16ProfileFile(std::string_view bytes)
{
    return bytes.starts_with(kUtf16LeBom);
}

ProfileText DecodeProfileFile(std::string_view bytes)
{
    if (!IsUtf16ProfileFile(bytes))
        return {std::string(bytes), false, {}};
    ProfileText decoded{{}, true, {}};
    if (bytes.size() % 2 != 0) {
        decoded.oddByte.assign(1, bytes.back());
        bytes.remove_suffix(1);
    }
    decoded.text.reserve(bytes.size() + bytes.size() / 2);
    auto unitAt = [&](std::size_t i) {
        return std::uint32_t(std::uint8_t(bytes[i])) | std::uint32_t(std::uint8_t(bytes[i + 1]))
                                                           << 8;
    };
    Chunks out(decoded.text);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Four code units of ASCII at a time, the common case.
        while (i + 8 <= bytes.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0xFF80FF80FF80FF80ull)
                break;
            out.Put({char(word), char(word >> 16), char(word >> 32), char(word >> 48)});
            i += 8;
        }
        if (i >= bytes.size())
            break;
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 2 < bytes.size()) {
            const std::uint32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next < 0xE000) {
                out.PutUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate gets the three bytes its value would have.
        out.PutUtf8(unit);
    }
    out.Flush();
    return decoded;
}

std::vector<Splice> EncodeSplices(std::string_view text, std::span<const Splice> splices)
{
    std::vector<Splice> bytes;
    std::size_t textDone = 0;
    std::size_t bytesDone = 0;
    for (const Splice &s : splices) {
        Counter before;
        // Counts only from the end of the previous splice. The splices must therefore ascend
        // without overlapping, as this unsigned difference would wrap otherwise.
        EncodeUtf16(text.substr(textDone, s.at - textDone), before);
        Counter replaced;
        EncodeUtf16(text.substr(s.at, s.length), replaced);
        std::string encoded;
        Chunks out(encoded);
        EncodeUtf16(s.text, out);
        out.Flush();
        // Positions refer to the file before any edit, so the new text's size does not move later
        // ones. With the mark, "k=" and a two-byte letter as text, a splice at 5 of length 2
        // becomes one at 6 of length 2.
        bytes.push_back({bytesDone + before.bytes, replaced.bytes, std::move(encoded)});
        textDone = s.at + s.length;
        bytesDone += before.bytes + replaced.bytes;
    }
    return bytes;
}

}  // namespace pictoclip
