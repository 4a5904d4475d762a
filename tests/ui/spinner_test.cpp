#include "ui/widgets/up_down.h"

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
    EXPECT_EQ(up_down::position(GetParam().size), GetParam().position) << GetParam().size;
}

// 65556 is 65536 + 20 and -65516 is 20 - 65536, so both give 20; 32768 has only the sign bit set
// and gives -32768.
INSTANTIATE_TEST_SUITE_P(UpDown, SpinnerPositionOf,
                         testing::Values(SpinnerCase{20, 20}, SpinnerCase{65556, 20},
                                         SpinnerCase{100, 100}, SpinnerCase{-1, -1},
                                         SpinnerCase{32767, 32767}, SpinnerCase{32768, -32768},
                                         SpinnerCase{65535, -1}, SpinnerCase{-65516, 20},
                                         SpinnerCase{std::numeric_limits<std::int32_t>::min(), 0}));

// The arrow a half of the spinner carries, by the half's size in screen
// pixels: odd and in proportion, and never taller than the half has room.
struct ArrowCase {
    int width;
    int height;
    up_down::ArrowSize arrow;
};

void PrintTo(const ArrowCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height;
}

class SpinnerArrow : public testing::TestWithParam<ArrowCase> {};

TEST_P(SpinnerArrow, FollowsTheHalfsSize)
{
    const up_down::ArrowSize arrow = up_down::arrowSize(GetParam().width, GetParam().height);
    EXPECT_EQ(arrow, GetParam().arrow) << "got " << arrow.base << "x" << arrow.rows << " for a "
                                       << GetParam().width << "x" << GetParam().height << " half";
    EXPECT_EQ(arrow.base % 2, 1);
    EXPECT_EQ(arrow.rows, (arrow.base + 1) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    UpDown, SpinnerArrow,
    testing::Values(ArrowCase{14, 8, {5, 3}},    // 96 dpi
                    ArrowCase{19, 11, {7, 4}},   // 120 dpi
                    ArrowCase{29, 17, {11, 6}},  // 192 dpi
                    ArrowCase{4, 30, {3, 2}},    // never thinner than three pixels
                    ArrowCase{40, 7, {5, 3}},    // a flat half: as high as it has room
                    ArrowCase{40, 3, {3, 2}}));  // no room at all: the smallest arrow

}  // namespace
