#include "settings/integer_syntax.h"

#include <algorithm>
#include <string>

namespace pictoclip {
namespace {

// Value of a hexadecimal digit, or -1.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at the start of `s`, or 0.
std::size_t HexPrefixLength(std::string_view s)
{
    if (s.starts_with("0x") || s.starts_with("0X"))
        return 2;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X'))
        return 1;
    return 0;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        if (value != 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Magnitude of a decimal number, as long as it stays within `limit`.
std::optional<std::uint32_t> ParseDecimal(std::string_view digits, std::uint32_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::int32_t> TryParseInt(std::string_view text)
{
    // Only the space character is skipped: a tab makes the text invalid.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::optional<std::uint32_t> magnitude;
    if (const std::size_t prefix = HexPrefixLength(text); prefix > 0) {
        magnitude = ParseHex(text.substr(prefix));
    } else {
        const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
        magnitude = ParseDecimal(text, limit);
    }
    if (!magnitude)
        return std::nullopt;

    // Unsigned negation wraps, so -$80000000 and -2147483648 both land on INT32_MIN.
    const std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<std::int32_t>(bits);
}

std::int32_t ReadInteger(std::string_view text, std::int32_t defaultValue)
{
    // "0x" alone is left as it is, so it stays a prefix without digits and
    // falls back to the default.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        std::string rewritten = "$";
        rewritten += text.substr(2);
        return TryParseInt(rewritten).value_or(defaultValue);
    }
    return TryParseInt(text).value_or(defaultValue);
}

}  // namespace pictoclip
