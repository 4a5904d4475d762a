/*
 * Checks that spinnerPosition keeps the low 16 bits of a size and reads them as signed, for sizes
 * inside and outside the 16-bit range.
 */
#include "ui/up_down.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

struct SpinnerCase {
    std::int32_t size;
    std::int16_t position;
};

void PrintTo(const SpinnerCase &c, std::ostream *os)
{
    *os << c.size;
}

class SpinnerPositionOf : public testing::TestWithParam<SpinnerCase> {};

TEST_P(SpinnerPositionOf, KeepsLow16BitsSigned)
{
    EXPECT_EQ(spinnerPosition(GetParam().size), GetParam().position) << GetParam().size;
}

// 65556 is 65536 + 20 and -65516 is 20 - 65536, so both give 20; 32768 has only the sign bit set
// and gives -32768.
INSTANTIATE_TEST_SUITE_P(UpDown, SpinnerPositionOf,
                         testing::Values(SpinnerCase{20, 20}, SpinnerCase{65556, 20},
                                         SpinnerCase{100, 100}, SpinnerCase{-1, -1},
                                         SpinnerCase{32767, 32767}, SpinnerCase{32768, -32768},
                                         SpinnerCase{65535, -1}, SpinnerCase{-65516, 20},
                                         SpinnerCase{std::numeric_limits<std::int32_t>::min(), 0}));

}  // namespace
