#include "ui/windows/messages.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <stdexcept>

#include "tests/ui/modal_helpers.h"
#include "ui/desktop/top_most.h"

namespace {

using pictoclip::test::answerNextBox;
using pictoclip::test::SeenBox;

struct PeriodCase {
    const char *name;
    QString message;
    QString shown;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name instead of as a dump of the struct's bytes.
void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorBoxPeriod : public testing::TestWithParam<PeriodCase> {};

TEST_P(ErrorBoxPeriod, AddedAfterCodesAboveFullStop)
{
    EXPECT_EQ(messages::withFinalPeriod(GetParam().message), GetParam().shown);
}

// The names become part of the test names, so they must be unique within the suite and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxPeriod,
    testing::Values(
        PeriodCase{"Letter", "Cannot open clipboard", "Cannot open clipboard."},
        PeriodCase{"Digit", "error 5", "error 5."}, PeriodCase{"Exclamation", "Stop!", "Stop!"},
        PeriodCase{"Parenthesis", "(x)", "(x)"}, PeriodCase{"AlreadyPeriod", "done.", "done."},
        PeriodCase{"Comma", "a,", "a,"}, PeriodCase{"Slash", "/tmp/", "/tmp/."},
        PeriodCase{"Quote", "'abc' is", "'abc' is."},
        PeriodCase{"NonAscii", QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9.")},
        PeriodCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct QuotedCase {
    const char *name;
    QString text;
    QString quoted;
};
void PrintTo(const QuotedCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuotedPart : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedPart, CutAfterABoundedNumberOfCharacters)
{
    EXPECT_EQ(messages::quotedPart(GetParam().text), GetParam().quoted);
}

const QString kEllipsis(QChar(0x2026));
// U+1F600, one character in two UTF-16 units.
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");

// The bound is 32 characters, not UTF-16 units, and the ellipsis comes on top of it. Thirty-two
// faces take 64 units and still pass whole. In the last case 31 letters and two faces make 33
// characters, so the cut falls after the first face, at unit 33; cutting at unit 32 would leave
// half a pair.
INSTANTIATE_TEST_SUITE_P(
    Messages, QuotedPart,
    testing::Values(QuotedCase{"Empty", "", ""}, QuotedCase{"Ordinary", "abc", "abc"},
                    QuotedCase{"AtTheBound", QString(32, 'a'), QString(32, 'a')},
                    QuotedCase{"PastTheBound", QString(33, 'a'), QString(32, 'a') + kEllipsis},
                    QuotedCase{"Huge", QString(1 << 20, ' '), QString(32, ' ') + kEllipsis},
                    QuotedCase{"PairsCountAsOne", kFace.repeated(32), kFace.repeated(32)},
                    QuotedCase{"PairNotSplitAtTheBound", QString(31, 'a') + kFace.repeated(2),
                               QString(31, 'a') + kFace + kEllipsis}),
    [](const auto &info) { return std::string(info.param.name); });

struct TitleCase {
    const char *fileName;
    const char *title;
};
void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.fileName;
}

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, CutAtFirstDotAndLowered)
{
    EXPECT_EQ(messages::applicationTitleFor(GetParam().fileName), QString(GetParam().title));
}

// Without a name generator the cases are numbered, since file names with dots, or an empty one,
// would not be valid test names.
INSTANTIATE_TEST_SUITE_P(Messages, ApplicationTitle,
                         testing::Values(TitleCase{"PictoClip", "Pictoclip"},
                                         TitleCase{"PictoClip.exe", "Pictoclip"},
                                         TitleCase{"PICTO.CLIP.EXE", "Picto"}, TitleCase{"p", "p"},
                                         TitleCase{"", ""}));

TEST(Messages, ShowMessageIsPlainWithTitleAndNoIcon)
{
    SeenBox seen;
    const auto answer = answerNextBox(&seen, nullptr, Qt::Key_Escape);
    messages::ShowMessage(nullptr, "<b>bold</b>");
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, messages::applicationTitle());
    EXPECT_EQ(seen.text, "<b>bold</b>");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.format, Qt::PlainText);
}

TEST(Messages, GuardShowsFailureWithStopIconAndRunsOn)
{
    SeenBox seen;
    const auto answer = answerNextBox(&seen);
    bool after = false;
    messages::runGuarded(nullptr, [&] {
        throw std::runtime_error("'<b>20' is not a valid integer value");
        after = true;
    });
    ASSERT_TRUE(seen.seen);
    EXPECT_FALSE(after);
    EXPECT_EQ(seen.text, "'<b>20' is not a valid integer value.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.title, messages::applicationTitle());

    SeenBox none;
    const auto noAnswer = answerNextBox(&none);
    messages::runGuarded(nullptr, [] {});
    EXPECT_FALSE(none.seen);
}

TEST(Messages, TopMostWindowStepsBackWhileABoxIsOpen)
{
    QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window.show();
    QWindow *native = window.windowHandle();
    ASSERT_TRUE(native);
    // Over the window itself, and over a window that belongs to it.
    QDialog dialog(&window);
    for (QWidget *owner : {&window, static_cast<QWidget *>(&dialog)}) {
        SeenBox seen;
        const auto answer = answerNextBox(&seen, &window);
        messages::ShowMessage(owner, "x");
        ASSERT_TRUE(seen.seen);
        EXPECT_FALSE(seen.mainWindowOnTop);
        EXPECT_TRUE(native->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window.windowHandle(), native) << "the native window was made anew";
    }
}

// A window that ends while a box is open over it, as a window made anew
// does, leaves no suspension behind for the next one.
TEST(Messages, AWindowMadeLaterStepsBackAfresh)
{
    auto first = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    first->show();
    auto open = std::make_unique<TopMostSuspension>(first.get());
    // The window goes before its suspension, so ending the suspension must not touch the deleted
    // widget.
    first.reset();
    open.reset();

    QWidget second(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    second.show();
    ASSERT_TRUE(second.windowHandle());
    {
        const TopMostSuspension suspension(&second);
        EXPECT_FALSE(second.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        {
            const TopMostSuspension nested(&second);
            EXPECT_FALSE(second.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        }
        // Ending the inner suspension must not bring the flag back while the outer one still
        // holds; it returns only when the outer scope ends.
        EXPECT_FALSE(second.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
    EXPECT_TRUE(second.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
