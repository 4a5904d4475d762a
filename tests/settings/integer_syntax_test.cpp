#include "settings/integer_syntax.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "tests/test_util.h"

namespace pictoclip {
namespace {

using test::PrintTo;
using namespace std::string_literals;

struct ParseCase {
    const char *name;
    // A std::string rather than a char pointer, so that a row can carry a NUL in the middle of its
    // text.
    std::string text;
    std::optional<std::int32_t> expected;
};

class IntegerSyntax : public testing::TestWithParam<ParseCase> {};

TEST_P(IntegerSyntax, Converts)
{
    EXPECT_EQ(TryParseInt(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Spaces are skipped in front but refused behind, and one sign at most may touch the digits. The
// range ends are exact: 2147483647 converts and 2147483648 does not. The EmbeddedNul literal is
// split because \0 followed directly by 2 would be read as the single octal escape \02.
INSTANTIATE_TEST_SUITE_P(
    Decimal, IntegerSyntax,
    testing::Values(
        ParseCase{"Plain", "12", 12}, ParseCase{"Zero", "0", 0},
        ParseCase{"LeadingSpaces", "   12", 12},
        ParseCase{"LeadingZeros", "000000000000000000012", 12}, ParseCase{"Plus", "+7", 7},
        ParseCase{"Minus", "-7", -7}, ParseCase{"MinusZero", "-0", 0},
        ParseCase{"SpacesThenSign", "  -3", -3}, ParseCase{"Max", "2147483647", kMax},
        ParseCase{"Min", "-2147483648", kMin}, ParseCase{"AboveMax", "2147483648", std::nullopt},
        ParseCase{"BelowMin", "-2147483649", std::nullopt},
        ParseCase{"FarAboveMax", "99999999999999999999", std::nullopt},
        ParseCase{"TrailingSpace", "12 ", std::nullopt},
        ParseCase{"TrailingLetters", "12abc", std::nullopt},
        ParseCase{"LeadingTab", "\t5", std::nullopt},
        ParseCase{"SpaceAfterSign", "- 5", std::nullopt},
        ParseCase{"TwoSigns", "+-5", std::nullopt}, ParseCase{"SignOnly", "-", std::nullopt},
        ParseCase{"Empty", "", std::nullopt}, ParseCase{"SpacesOnly", "   ", std::nullopt},
        ParseCase{"Decimals", "1.5", std::nullopt}, ParseCase{"Grouping", "1,000", std::nullopt},
        ParseCase{"EmbeddedNul",
                  "1\0"
                  "2"s,
                  std::nullopt},
        ParseCase{"FullWidthDigit", "\xEF\xBC\x91", std::nullopt}),
    test::RowName());

// Up to eight digits, not counting leading zeros, give a 32-bit pattern, so $FFFFFFFF is -1 and a
// minus sign makes it 1. Negating $80000000 wraps round to the same minimum. A ninth digit is
// refused, not cut off.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, IntegerSyntax,
    testing::Values(
        ParseCase{"Dollar", "$1A", 26}, ParseCase{"LowerX", "x1a", 26},
        ParseCase{"UpperX", "X1A", 26}, ParseCase{"ZeroX", "0x1A", 26},
        ParseCase{"ZeroUpperX", "0X1a", 26}, ParseCase{"MinusDollar", "-$1A", -26},
        ParseCase{"PlusZeroX", "+0x10", 16}, ParseCase{"SpacesThenHex", "  $F", 15},
        ParseCase{"AllOnesIsMinusOne", "$FFFFFFFF", -1}, ParseCase{"MinusAllOnes", "-$FFFFFFFF", 1},
        ParseCase{"HighBit", "$80000000", kMin}, ParseCase{"MinusHighBit", "-$80000000", kMin},
        ParseCase{"EightDigits", "$7FFFFFFF", kMax},
        ParseCase{"LeadingZerosDoNotCount", "$000000000012345678", 0x12345678},
        ParseCase{"NineDigits", "$100000000", std::nullopt},
        ParseCase{"DollarOnly", "$", std::nullopt}, ParseCase{"ZeroXOnly", "0x", std::nullopt},
        ParseCase{"XOnly", "x", std::nullopt}, ParseCase{"NotHex", "$1G", std::nullopt},
        ParseCase{"DoublePrefix", "$$1", std::nullopt},
        ParseCase{"ZeroZeroX", "00x1", std::nullopt},
        ParseCase{"SignAfterPrefix", "$-1", std::nullopt},
        ParseCase{"TrailingSpace", "$1 ", std::nullopt},
        ParseCase{"SpaceAfterPrefix", "$ 1", std::nullopt}),
    test::RowName());

struct ReadCase {
    const char *name;
    const char *text;
    std::int32_t expected;
};

class ReadIntegerText : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadIntegerText, RewritesZeroXAndFallsBack)
{
    // 20 is the default handed in, so a row expecting 20 is one whose text was refused.
    EXPECT_EQ(ReadInteger(GetParam().text, 20), GetParam().expected);
}

// 0x-1 and 0x$1 must not become numbers once the prefix is dealt with, just as $-1 and $$1 are
// refused above. 65556 is 65536 + 20, so a result cut to 16 bits would look like the default.
INSTANTIATE_TEST_SUITE_P(ReadInteger, ReadIntegerText,
                         testing::Values(ReadCase{"ZeroX", "0x1A", 26},
                                         ReadCase{"Dollar", "$1A", 26},
                                         ReadCase{"ZeroXAloneIsDefault", "0x", 20},
                                         ReadCase{"ZeroXThenSignIsDefault", "0x-1", 20},
                                         ReadCase{"ZeroXThenPrefixIsDefault", "0x$1", 20},
                                         ReadCase{"TrailingLetters", "12abc", 20},
                                         ReadCase{"Empty", "", 20}, ReadCase{"Negative", "-5", -5},
                                         ReadCase{"SpaceThenZeroX", " 0x1A", 26},
                                         ReadCase{"Large", "65556", 65556}),
                         test::RowName());

}  // namespace
}  // namespace pictoclip
