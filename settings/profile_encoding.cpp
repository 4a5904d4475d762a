#include "settings/profile_encoding.h"

#include <cstdint>
#include <utility>

namespace pictoclip {
namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

void AppendUtf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void AppendUnit(std::string &out, std::uint32_t unit)
{
    out += char(unit & 0xFF);
    out += char(unit >> 8);
}

bool IsContinuation(std::string_view s, std::size_t i)
{
    return i < s.size() && (std::uint8_t(s[i]) & 0xC0) == 0x80;
}

}  // namespace

bool IsUtf16ProfileFile(std::string_view bytes)
{
    return bytes.starts_with(kUtf16LeBom);
}

ProfileText DecodeProfileFile(std::string file)
{
    if (!IsUtf16ProfileFile(file))
        return {std::move(file), false, {}};
    std::string_view bytes = file;
    ProfileText decoded{{}, true, {}};
    if (bytes.size() % 2 != 0) {
        decoded.oddByte = bytes.substr(bytes.size() - 1);
        bytes.remove_suffix(1);
    }
    decoded.text.reserve(bytes.size() + bytes.size() / 2);
    auto unitAt = [&](std::size_t i) {
        return std::uint32_t(std::uint8_t(bytes[i])) | std::uint32_t(std::uint8_t(bytes[i + 1]))
                                                           << 8;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 2 < bytes.size()) {
            const std::uint32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next < 0xE000) {
                AppendUtf8(decoded.text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate gets the three bytes its value would have.
        AppendUtf8(decoded.text, unit);
    }
    return decoded;
}

std::string EncodeProfileFile(std::string_view text, const ProfileText &as)
{
    if (!as.utf16)
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 2 + as.oddByte.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t lead = std::uint8_t(text[i]);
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
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            AppendUnit(out, c);
        }
        i += length;
    }
    out += as.oddByte;
    return out;
}

}  // namespace pictoclip
