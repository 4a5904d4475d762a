#include "ui/accessibility/accessible_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

using accessible_text::Place;
using accessible_text::Range;
using accessible_text::Unit;

// The extreme offsets must be refused like any other offset out of range. They are paired with
// After and Before, where stepping on from the offset before checking it could overflow an int.
constexpr int kHuge = std::numeric_limits<int>::max();
constexpr int kLeast = std::numeric_limits<int>::min();

struct PieceCase {
    const char *name;
    const char16_t *text;
    // Where each displayed line begins, for a field that wraps. Left empty, only the line breaks
    // in the text divide it into lines.
    QList<int> lineStarts;
    int offset;
    Unit unit;
    Place place;
    // Half-open: {0, 2} covers units 0 and 1. With no neighbour on the side asked for, the range
    // is empty, at 0 for Before and at the text's length for After. {-1, -1} answers an offset
    // below -1 or past the length; the length itself is valid, so "20" takes 2 but not 3.
    Range expected;
};

// GoogleTest finds this through the row's namespace, so a failure shows the case's name instead of
// the bytes of the struct.
void PrintTo(const PieceCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextPiece : public testing::TestWithParam<PieceCase> {};

TEST_P(TextPiece, IsTheToolkitsBoundaryRange)
{
    const PieceCase &c = GetParam();
    // fromUtf16 is given no length and reads up to the terminating zero, so a row's text cannot
    // hold a zero unit of its own.
    const Range got =
        accessible_text::find(QString::fromUtf16(c.text), c.lineStarts, c.offset, c.unit, c.place);
    // Both ends are expected, not asserted, so that a wrong start still lets the end be reported.
    EXPECT_EQ(got.start, c.expected.start);
    EXPECT_EQ(got.end, c.expected.end);
}

// "20" is the size field as it starts; its caret stands at the end, where
// a screen reader asks for the word or line it is on.
const PieceCase kSizeField[] = {
    {"CharAt0", u"20", {}, 0, Unit::Character, Place::At, {0, 1}},
    {"CharAtLast", u"20", {}, 1, Unit::Character, Place::At, {1, 2}},
    {"CharAtEndIsEmpty", u"20", {}, 2, Unit::Character, Place::At, {2, 2}},
    {"MinusOneIsTheEnd", u"20", {}, -1, Unit::Character, Place::At, {2, 2}},
    {"CharBeforeEnd", u"20", {}, 2, Unit::Character, Place::Before, {1, 2}},
    {"NoCharBeforeStart", u"20", {}, 0, Unit::Character, Place::Before, {0, 0}},
    {"CharAfterStart", u"20", {}, 0, Unit::Character, Place::After, {1, 2}},
    {"NoCharAfterLast", u"20", {}, 1, Unit::Character, Place::After, {2, 2}},
    {"WordStartAtEnd", u"20", {}, 2, Unit::WordStart, Place::At, {0, 2}},
    {"WordStartAtMinusOne", u"20", {}, -1, Unit::WordStart, Place::At, {0, 2}},
    {"WordEndAtEnd", u"20", {}, 2, Unit::WordEnd, Place::At, {0, 2}},
    {"SentenceStartAtEnd", u"20", {}, 2, Unit::SentenceStart, Place::At, {0, 2}},
    {"SentenceEndAtEnd", u"20", {}, 2, Unit::SentenceEnd, Place::At, {0, 2}},
    {"LineStartAtEnd", u"20", {}, 2, Unit::LineStart, Place::At, {0, 2}},
    {"LineEndAtMinusOne", u"20", {}, -1, Unit::LineEnd, Place::At, {0, 2}},
    {"ParagraphAtEnd", u"20", {}, 2, Unit::Paragraph, Place::At, {0, 2}},
    {"NoWordBefore", u"20", {}, 2, Unit::WordStart, Place::Before, {0, 0}},
    {"NoWordAfter", u"20", {}, 0, Unit::WordStart, Place::After, {2, 2}},
    {"NoLineAfter", u"20", {}, 1, Unit::LineEnd, Place::After, {2, 2}},
    {"PastTheEnd", u"20", {}, 3, Unit::WordStart, Place::At, {-1, -1}},
    {"MinusTwo", u"20", {}, -2, Unit::Character, Place::At, {-1, -1}},
    {"Huge", u"20", {}, kHuge, Unit::LineStart, Place::After, {-1, -1}},
    {"Least", u"20", {}, kLeast, Unit::SentenceEnd, Place::Before, {-1, -1}},
    {"EmptyTextAtStart", u"", {}, 0, Unit::WordEnd, Place::At, {0, 0}},
    {"EmptyTextAtMinusOne", u"", {}, -1, Unit::Character, Place::At, {0, 0}},
    {"EmptyTextPastIt", u"", {}, 1, Unit::LineStart, Place::At, {-1, -1}},
};
// The row's name becomes the last part of the test's name, so within a table names must be unique
// and made of letters and digits. Another table may reuse one, as StartBefore is, because the
// suite prefix differs.
INSTANTIATE_TEST_SUITE_P(SizeField, TextPiece, testing::ValuesIn(kSizeField),
                         [](const auto &info) { return std::string(info.param.name); });

// A start piece keeps the blanks after its word, an end piece those before.
const PieceCase kWords[] = {
    {"StartInside", u"hello world", {}, 3, Unit::WordStart, Place::At, {0, 6}},
    {"StartOnBlank", u"hello world", {}, 5, Unit::WordStart, Place::At, {0, 6}},
    {"StartOnWord", u"hello world", {}, 6, Unit::WordStart, Place::At, {6, 11}},
    {"StartAtEnd", u"hello world", {}, 11, Unit::WordStart, Place::At, {6, 11}},
    {"EndInside", u"hello world", {}, 3, Unit::WordEnd, Place::At, {0, 5}},
    {"EndAtWordEnd", u"hello world", {}, 5, Unit::WordEnd, Place::At, {0, 5}},
    {"EndOnWord", u"hello world", {}, 6, Unit::WordEnd, Place::At, {5, 11}},
    {"StartBefore", u"hello world", {}, 8, Unit::WordStart, Place::Before, {0, 6}},
    {"StartAfter", u"hello world", {}, 3, Unit::WordStart, Place::After, {6, 11}},
    {"EndBefore", u"hello world", {}, 8, Unit::WordEnd, Place::Before, {0, 5}},
    {"EndAfter", u"hello world", {}, 3, Unit::WordEnd, Place::After, {5, 11}},
};
// The blank at 5 shows the difference: as a start piece it belongs to "hello ", {0, 6}, while for
// an end piece offset 5 is still the end of "hello", {0, 5}. One further on, at 6, the end piece
// is " world", {5, 11}.
INSTANTIATE_TEST_SUITE_P(Words, TextPiece, testing::ValuesIn(kWords),
                         [](const auto &info) { return std::string(info.param.name); });

// Sentences split as words do. The first ends after its period at 9 and the second begins at 10,
// so the blank between them goes to {0, 10} as a start piece and to {9, 18} as an end piece.
const PieceCase kSentences[] = {
    {"StartInSecond", u"Hi there. Bye now.", {}, 12, Unit::SentenceStart, Place::At, {10, 18}},
    {"StartInFirst", u"Hi there. Bye now.", {}, 4, Unit::SentenceStart, Place::At, {0, 10}},
    {"EndAtPeriod", u"Hi there. Bye now.", {}, 9, Unit::SentenceEnd, Place::At, {0, 9}},
    {"EndOnNext", u"Hi there. Bye now.", {}, 10, Unit::SentenceEnd, Place::At, {9, 18}},
    {"EndAtEnd", u"Hi there. Bye now.", {}, 18, Unit::SentenceEnd, Place::At, {9, 18}},
    {"StartBefore", u"Hi there. Bye now.", {}, 12, Unit::SentenceStart, Place::Before, {0, 10}},
    {"StartAfter", u"Hi there. Bye now.", {}, 4, Unit::SentenceStart, Place::After, {10, 18}},
};
INSTANTIATE_TEST_SUITE_P(Sentences, TextPiece, testing::ValuesIn(kSentences),
                         [](const auto &info) { return std::string(info.param.name); });

// A start piece holds its line break, an end piece the one before it; a
// field that wraps begins lines where no line break is.
const PieceCase kLines[] = {
    {"StartFirst", u"ab\ncd\n", {}, 1, Unit::LineStart, Place::At, {0, 3}},
    {"StartSecond", u"ab\ncd\n", {}, 4, Unit::LineStart, Place::At, {3, 6}},
    {"StartOnEmptyLast", u"ab\ncd\n", {}, 6, Unit::LineStart, Place::At, {6, 6}},
    {"EndFirst", u"ab\ncd\n", {}, 1, Unit::LineEnd, Place::At, {0, 2}},
    {"EndSecond", u"ab\ncd\n", {}, 4, Unit::LineEnd, Place::At, {2, 5}},
    {"EndOnEmptyLast", u"ab\ncd\n", {}, -1, Unit::LineEnd, Place::At, {5, 6}},
    {"StartBefore", u"ab\ncd\n", {}, 4, Unit::LineStart, Place::Before, {0, 3}},
    {"StartAfter", u"ab\ncd\n", {}, 1, Unit::LineStart, Place::After, {3, 6}},
    {"Paragraph", u"ab\ncd\n", {}, 4, Unit::Paragraph, Place::At, {3, 6}},
    {"WrappedStart", u"one two three", {0, 8}, 9, Unit::LineStart, Place::At, {8, 13}},
    {"WrappedFirst", u"one two three", {0, 8}, 2, Unit::LineStart, Place::At, {0, 8}},
    {"WrappedEnd", u"one two three", {0, 8}, 9, Unit::LineEnd, Place::At, {8, 13}},
    {"WrappedParagraph", u"one two three", {0, 8}, 9, Unit::Paragraph, Place::At, {0, 13}},
};
// The text ends in a line break, so an empty last line follows at 6: its start piece is {6, 6},
// and its end piece {5, 6} is just the break before it. In the wrapped rows 8 begins "three" with
// no break to share out, so both kinds of line piece give {8, 13}, while the paragraph ignores the
// wrap and gives {0, 13}.
INSTANTIATE_TEST_SUITE_P(Lines, TextPiece, testing::ValuesIn(kLines),
                         [](const auto &info) { return std::string(info.param.name); });

// A character is what the user sees as one: a pair of UTF-16 units, or a
// letter with its accent.
const PieceCase kCharacters[] = {
    {"PairAtItsStart", u"a\U0001F600b", {}, 1, Unit::Character, Place::At, {1, 3}},
    {"PairAtItsMiddle", u"a\U0001F600b", {}, 2, Unit::Character, Place::At, {1, 3}},
    {"PairAfter", u"a\U0001F600b", {}, 0, Unit::Character, Place::After, {1, 3}},
    {"PairBefore", u"a\U0001F600b", {}, 3, Unit::Character, Place::Before, {1, 3}},
    {"Accented", u"e\u0301x", {}, 0, Unit::Character, Place::At, {0, 2}},
};
// The emoji takes units 1 and 2, which puts "b" at 3. An offset of 2 falls inside the pair and
// must still give the whole of it, {1, 3}, never half. The accent is a separate code point after
// its "e", so those two units also count as one character, {0, 2}.
INSTANTIATE_TEST_SUITE_P(Characters, TextPiece, testing::ValuesIn(kCharacters),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
