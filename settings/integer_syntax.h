#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pictoclip {

// Leading spaces, an optional sign, then decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; nothing after the digits. Decimal must
// fit in 32 signed bits; hexadecimal is a 32-bit pattern of at most eight
// significant digits.
std::optional<std::int32_t> TryParseInt(std::string_view text);

// How a stored value is read: a leading "0x"/"0X" of a longer text becomes
// "$" first, and anything that does not convert gives `defaultValue`.
std::int32_t ReadInteger(std::string_view text, std::int32_t defaultValue);

}  // namespace pictoclip
