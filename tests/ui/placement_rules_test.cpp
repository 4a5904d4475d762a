#include "ui/desktop/placement_rules.h"

#include <gtest/gtest.h>

#include <ostream>

#include "ui/desktop/desktop.h"

namespace {

using namespace std::chrono_literals;
using placement_rules::Lesson;
using placement_rules::Look;
using std::nullopt;

// Asked for the frame at (300, 300) unless a row says otherwise.
constexpr QPoint kPlaced(300, 300);

struct LessonCase {
    const char *name;
    Anchor anchor;
    Look look;
    Lesson::Kind kind;
    QPoint offset;
};

void PrintTo(const LessonCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameOffset : public testing::TestWithParam<LessonCase> {};

TEST_P(FrameOffset, IsLearnedFromWhereTheClientLanded)
{
    const LessonCase &c = GetParam();
    const Lesson lesson = placement_rules::learn(c.anchor, c.look);
    EXPECT_EQ(lesson.kind, c.kind);
    if (c.kind == Lesson::Offset) {
        EXPECT_EQ(lesson.offset, c.offset);
    }
}

const LessonCase kLessons[] = {
    {"FramedAsAnnounced",  // openbox, icewm, xfwm4, metacity
     Anchor::Frame,
     {kPlaced, {301, 320}, QPoint(1, 20), true, QPoint(300, 300)},
     Lesson::AsAnnounced,
     {}},
    {"NoExtentsTheClientLandsInTheFrame",  // weston 10
     Anchor::Frame,
     {kPlaced, {301, 331}, nullopt, false, nullopt},
     Lesson::Offset,
     {1, 31}},
    {"NoExtentsTheWindowPutFarOff",  // weston 10, a window it placed itself
     Anchor::Frame,
     {kPlaced, {554, 445}, nullopt, false, nullopt},
     Lesson::Nothing,
     {}},
    {"ExtentsCountAShadowTheVisibleFrameStandsAsAsked",  // weston 14
     Anchor::Frame,
     {kPlaced, {310, 337}, QPoint(32, 57), true, QPoint(278, 280)},
     Lesson::Offset,
     {10, 37}},
    {"ExtentsCountAShadowNotFramedYet",  // weston 14, before it frames the window
     Anchor::Frame,
     {kPlaced, {310, 337}, QPoint(32, 57), true, QPoint(300, 300)},
     Lesson::Nothing,
     {}},
    {"KeptOnTheScreen",  // fluxbox, xfwm4, metacity, mutter: asked at (-20, -10)
     Anchor::Frame,
     {{-20, -10}, {1, 20}, QPoint(1, 20), true, QPoint(0, 0)},
     Lesson::Nothing,
     {}},
    {"MovedUpAndLeft",
     Anchor::Frame,
     {kPlaced, {250, 250}, nullopt, false, nullopt},
     Lesson::Nothing,
     {}},
    {"AnnouncedButNotOnTheWindowYet",
     Anchor::Frame,
     {kPlaced, {301, 320}, nullopt, true, QPoint(300, 300)},
     Lesson::Nothing,
     {}},
    {"TheFrameNotFound",
     Anchor::Frame,
     {kPlaced, {301, 320}, QPoint(1, 20), true, nullopt},
     Lesson::Nothing,
     {}},
    {"PlacedByItsClientArea",  // a box, centred by where its client area goes
     Anchor::Client,
     {kPlaced, {301, 331}, nullopt, false, nullopt},
     Lesson::Nothing,
     {}},
};

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameOffset, testing::ValuesIn(kLessons),
                         [](const auto &info) { return std::string(info.param.name); });

struct PutBackCase {
    const char *name;
    Anchor anchor;
    Look look;
    placement_rules::Showing showing;
    std::optional<QPoint> expected;
};

void PrintTo(const PutBackCase &c, std::ostream *os)
{
    *os << c.name;
}

class PutBack : public testing::TestWithParam<PutBackCase> {};

TEST_P(PutBack, MovesBackOnlyAWindowTheWindowManagerMovedOnceShown)
{
    const PutBackCase &c = GetParam();
    const QPoint offset = placement_rules::knownOffset(nullopt, c.look);
    EXPECT_EQ(placement_rules::putBack(c.anchor, c.look, offset, c.showing), c.expected);
}

// awesome frames a window as announced, then moves it where it overlaps no
// other once it has shown it.
constexpr Look kMovedByAwesome{kPlaced, {401, 320}, QPoint(1, 20), true, QPoint(400, 300)};

const PutBackCase kPutBacks[] = {
    {"MovedAfterShowing", Anchor::Frame, kMovedByAwesome, {true, false, 0}, QPoint(301, 320)},
    {"ByItsClientArea", Anchor::Client, kMovedByAwesome, {true, false, 0}, kPlaced},
    {"NotAtTheFirstPaint", Anchor::Frame, kMovedByAwesome, {true, true, 0}, nullopt},
    {"NotFoughtForAfterThree", Anchor::Frame, kMovedByAwesome, {true, false, 3}, nullopt},
    {"AMoveThatKeepsNoPlace", Anchor::Frame, kMovedByAwesome, {false, false, 0}, nullopt},
    {"WithinAPixel",
     Anchor::Frame,
     {kPlaced, {302, 320}, QPoint(1, 20), true, QPoint(301, 300)},
     {true, false, 0},
     nullopt},
    {"NoExtentsAnnounced",  // weston: no frame to put it back by
     Anchor::Frame,
     {kPlaced, {401, 331}, nullopt, false, nullopt},
     {true, false, 0},
     nullopt},
};

INSTANTIATE_TEST_SUITE_P(WindowManagers, PutBack, testing::ValuesIn(kPutBacks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PutBackTarget, GoesByTheOffsetLearnedOverTheAnnouncedOne)
{
    // weston 14's extents count a shadow; the learned offset is the frame's.
    const Look look{kPlaced, {400, 400}, QPoint(32, 57), true, QPoint(368, 343)};
    const QPoint offset = placement_rules::knownOffset(QPoint(10, 37), look);
    EXPECT_EQ(placement_rules::putBack(Anchor::Frame, look, offset, {true, false, 0}),
              QPoint(310, 337));
}

struct AwaitedCase {
    const char *name;
    Anchor anchor;
    placement_rules::Settling settling;
    bool awaited;
};

void PrintTo(const AwaitedCase &c, std::ostream *os)
{
    *os << c.name;
}

class AwaitedPlace : public testing::TestWithParam<AwaitedCase> {};

TEST_P(AwaitedPlace, IsWhereItWasAskedUntilTheWindowManagerHasPlacedIt)
{
    const AwaitedCase &c = GetParam();
    EXPECT_EQ(placement_rules::awaitedPlace(c.anchor, kPlaced, c.settling),
              c.awaited ? std::optional(kPlaced) : nullopt);
}

const AwaitedCase kAwaited[] = {
    {"NotPaintedYet", Anchor::Frame, {false, 0ms, false, false, false}, true},
    {"JustPainted", Anchor::Frame, {true, 100ms, false, false, false}, true},
    {"SettledHalfASecondAfter", Anchor::Frame, {true, 600ms, false, false, false}, false},
    {"MovedSincePainted", Anchor::Frame, {true, 100ms, true, false, false}, false},
    {"ItsFrameMoved", Anchor::Frame, {true, 100ms, false, true, false}, false},
    {"ItsOffsetLearned", Anchor::Frame, {true, 100ms, false, false, true}, false},
    {"ByItsClientArea", Anchor::Client, {false, 0ms, false, false, false}, false},
};

INSTANTIATE_TEST_SUITE_P(Showing, AwaitedPlace, testing::ValuesIn(kAwaited),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
