#include "ui/windows/help.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "tests/test_util.h"
#include "tests/ui/controls.h"
#include "tests/ui/modal_helpers.h"
#include "ui/desktop/desktop.h"
#include "ui/widgets/memo_edit.h"
#include "ui/widgets/picture_button.h"
#include "ui/windows/main.h"

namespace {

using pictoclip::test::FramePosition;

// Whether the window's frame, as the window system draws it, has its centre
// within a pixel of the screen's, in the screen's own pixels.
bool FrameCentredOn(const QWidget *window, const QWidget *framedLike, const QScreen *screen)
{
    const qreal ratio = window->devicePixelRatioF();
    const QMargins extents = desktop::frameExtents(window, framedLike);
    const QPointF size(window->width() * ratio + extents.left() + extents.right(),
                       window->height() * ratio + extents.top() + extents.bottom());
    const QPointF centre = QPointF(FramePosition(window)) + size / 2;
    const QPointF screenCentre = QRectF(screen->geometry()).center() * ratio;
    return std::abs(centre.x() - screenCentre.x()) <= 1 &&
           std::abs(centre.y() - screenCentre.y()) <= 1;
}

using pictoclip::test::control;
using pictoclip::test::ScopedTempDir;
using pictoclip::test::whenModalOpens;

class HelpWindowTest : public testing::Test {
protected:
    HelpWindowTest() : window(dir / "pictoclip.ini"), help(window.help()) { window.show(); }

    // Opens About from the main window's button, runs `inside` while it is
    // open, and returns once it has closed; false if it never closed.
    bool openAbout(const std::function<void(TfmHelp *)> &inside)
    {
        // Registered before the click, because the click below blocks in the modal window's event
        // loop and leaves no later chance to act.
        const auto answer = whenModalOpens([this, inside](QWidget *modal) {
            EXPECT_EQ(modal, &help);
            // Shown is not yet active, nor holding the focus, where a real
            // window system is asked.
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            // No focus widget at all counts as not yet, so the wait goes on until some control
            // inside the modal window has the focus. Key tests send to the focused widget and
            // would otherwise race with activation.
            EXPECT_TRUE(QTest::qWaitFor([modal] {
                const QWidget *focus = QApplication::focusWidget();
                return focus && focus->window() == modal;
            }));
            inside(&help);
            // A callback that closed the window itself skips this. For one that left it open, this
            // click ends the modal loop, without which the mouseClick below would not return.
            if (help.isVisible())
                control<PictureButton>(&help, "BitBtn1")->click();  // the test's own way out
        });
        QTest::mouseClick(control<PictureButton>(&window, "btnHelp"), Qt::LeftButton);
        return !help.isVisible();
    }

    ScopedTempDir dir;
    TfmMain window;
    TfmHelp &help;
};

TEST_F(HelpWindowTest, CreatedHiddenWithItsTextAndLabels)
{
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "About PictoClip");
    // Compared character by character, so the spaces before the line breaks and the break after
    // the last line count too.
    const QString expected = QString::fromLatin1(
        "This very simple program was developed to \n"
        "use in Internet chats, conferences, etc.\n"
        "\n"
        "This program generates HTML code of the \n"
        "selected symbol (like \"<font...>...</font>\") \n"
        "and copy it into the clipboard.\n"
        "\n"
        "NOTE: All symbols are from standart \n"
        "Windows fonts, not from Internet servers.\n"
        "\n"
        "Just select a symbol, change the font \n"
        "size(if necessary), click \"Ctrl+C\" button \n"
        "and after then execute paste (Ctrl+V) \n"
        "operation in your HTML-based message or \n"
        "document.\n"
        "Good luck!\n");
    EXPECT_EQ(control<MemoEdit>(&help, "Memo1")->toPlainText(), expected);
    EXPECT_FALSE(control<MemoEdit>(&help, "Memo1")->isReadOnly());
    EXPECT_EQ(control<MemoEdit>(&help, "Memo1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(control<MemoEdit>(&help, "Memo1")->horizontalScrollBarPolicy(),
              Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(control<QLabel>(&help, "Label1")->text(), "PICTO");
    EXPECT_EQ(control<QLabel>(&help, "Label4")->text(), "Clip");
    EXPECT_EQ(control<QLabel>(&help, "Label10")->text(), "Version 1.0");
    EXPECT_EQ(control<QLabel>(&help, "Label5")->text(), "Developed by");
    EXPECT_EQ(control<QLabel>(&help, "Label1")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_EQ(control<QLabel>(&help, "Label8")->palette().color(QPalette::WindowText),
              QColor(0, 255, 255));
    EXPECT_TRUE(help.windowIcon().isNull());
}

// The credits come from the build's configuration as they were typed there;
// the test command configures a name and a city with quotes and backslashes.
TEST_F(HelpWindowTest, CreditsShowAsConfigured)
{
    // The macro gives the path of a text file with the name on its first line and the city on its
    // second. getline drops only the line break, so quotes and backslashes reach the comparison as
    // they stand in the file.
    std::ifstream configured(PICTOCLIP_TEST_CREDITS);
    std::string name;
    std::string city;
    ASSERT_TRUE(std::getline(configured, name) && std::getline(configured, city));
    EXPECT_EQ(control<QLabel>(&help, "Label6")->text(), QString::fromStdString(name));
    EXPECT_EQ(control<QLabel>(&help, "Label3")->text(), QString::fromStdString(city));
}

TEST_F(HelpWindowTest, EscapeClosesFromTheButtonButNotFromTheText)
{
    ASSERT_TRUE(openAbout([](TfmHelp *h) {
        EXPECT_EQ(QApplication::focusWidget(), control<PictureButton>(h, "BitBtn1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(h->isVisible());
    }));
    // Escape leaves the window open this time, so it is openAbout's own click on BitBtn1 that
    // closes it.
    ASSERT_TRUE(openAbout([](TfmHelp *h) {
        QTest::mouseClick(control<MemoEdit>(h, "Memo1")->viewport(), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), control<MemoEdit>(h, "Memo1"));
        QTest::keyClick(control<MemoEdit>(h, "Memo1"), Qt::Key_Escape);
        EXPECT_TRUE(h->isVisible());
        QTest::keyClick(control<MemoEdit>(h, "Memo1"), Qt::Key_Tab, Qt::ControlModifier);
    }));
}

TEST_F(HelpWindowTest, EscapeWithModifiersDoesNotClose)
{
    ASSERT_TRUE(openAbout([](TfmHelp *h) {
        // One showing serves all three modifiers, since none of them may close it; the first that
        // did would fail its check.
        for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
            QTest::keyClick(control<PictureButton>(h, "BitBtn1"), Qt::Key_Escape, modifier);
            EXPECT_TRUE(h->isVisible());
        }
    }));
}

TEST_F(HelpWindowTest, EnterAndSpaceOnTheButtonClose)
{
    // Each key closes the window, so each needs a showing of its own.
    for (auto key : {Qt::Key_Return, Qt::Key_Space}) {
        ASSERT_TRUE(openAbout([key](TfmHelp *h) {
            QTest::keyClick(control<PictureButton>(h, "BitBtn1"), key);
            EXPECT_FALSE(h->isVisible());
        }));
    }
}

// Tab and Shift+Tab leave the text area as they leave any control; Return
// stays its own.
TEST_F(HelpWindowTest, TabLeavesTheTextAreaReturnStays)
{
    // Both directions must end on BitBtn1, as they do where the text area and the button are the
    // only two stops.
    for (auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        ASSERT_TRUE(openAbout([modifier](TfmHelp *h) {
            const QString text = control<MemoEdit>(h, "Memo1")->toPlainText();
            // The window keeps its focus from one showing to the next, so the starting point is
            // set by a click and not taken for granted.
            QTest::mouseClick(control<MemoEdit>(h, "Memo1")->viewport(), Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), control<MemoEdit>(h, "Memo1"));
            QTest::keyClick(control<MemoEdit>(h, "Memo1"), Qt::Key_Tab, modifier);
            EXPECT_EQ(QApplication::focusWidget(), control<PictureButton>(h, "BitBtn1"))
                << modifier;
            // Unchanged text shows that Tab moved the focus and was not also typed into the text
            // area.
            EXPECT_EQ(control<MemoEdit>(h, "Memo1")->toPlainText(), text);
        }));
    }
    ASSERT_TRUE(openAbout([](TfmHelp *h) {
        const QString text = control<MemoEdit>(h, "Memo1")->toPlainText();
        QTest::mouseClick(control<MemoEdit>(h, "Memo1")->viewport(), Qt::LeftButton);
        QTest::keyClick(control<MemoEdit>(h, "Memo1"), Qt::Key_Return);
        EXPECT_TRUE(h->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), control<MemoEdit>(h, "Memo1"));
        // Return adds exactly one line break, so a text of n characters must now have n + 1.
        EXPECT_EQ(control<MemoEdit>(h, "Memo1")->toPlainText().size(), text.size() + 1);
        control<MemoEdit>(h, "Memo1")->setPlainText(text);
    }));
}

TEST_F(HelpWindowTest, EditsPlaceAndFocusAreKeptBetweenShowings)
{
    QPoint movedTo;
    ASSERT_TRUE(openAbout([&](TfmHelp *h) {
        QTest::mouseClick(control<MemoEdit>(h, "Memo1")->viewport(), Qt::LeftButton);
        // The click has put the caret somewhere in the text. From the end, after the last line
        // break, the typed word makes a line of its own, which gives the "Good luck!\nedited"
        // expected below.
        control<MemoEdit>(h, "Memo1")->moveCursor(QTextCursor::End);
        QTest::keyClicks(control<MemoEdit>(h, "Memo1"), "edited");
        // Moved by an uneven offset, so a window centred again at its second showing could not
        // pass for one that kept its place.
        movedTo = h->pos() + QPoint(17, 23);
        h->move(movedTo);
        // Closed directly while the text area has the focus, which is the state the second showing
        // must bring back.
        h->close();
    }));
    ASSERT_TRUE(openAbout([&](TfmHelp *h) {
        EXPECT_TRUE(control<MemoEdit>(h, "Memo1")->toPlainText().endsWith("Good luck!\nedited"));
        EXPECT_EQ(h->pos(), movedTo);
        EXPECT_EQ(QApplication::focusWidget(), control<MemoEdit>(h, "Memo1"));
    }));
}

// The frame as the window system tells it: on Windows, the outer
// rectangle, which Qt's pos() leaves the sizing border out of.
TEST_F(HelpWindowTest, FirstShownCentredOnTheMainWindowsScreen)
{
    ASSERT_TRUE(openAbout([this](TfmHelp *h) {
        EXPECT_TRUE(FrameCentredOn(h, &window, window.screen()))
            << "frame at " << FramePosition(h).x() << "," << FramePosition(h).y();
    }));
}

TEST_F(HelpWindowTest, MainWindowStepsBackWhileOpen)
{
    ASSERT_TRUE(openAbout([this](TfmHelp *h) {
        EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // Application-modal: the main window takes no input meanwhile.
        EXPECT_EQ(QApplication::activeModalWidget(), h);
        EXPECT_EQ(h->windowModality(), Qt::ApplicationModal);
    }));
    // The hint was only lifted for the time the About window was open; it must be back once
    // openAbout returns.
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace

// As the program runs it: no About window until the button first asks for one.
TEST(AboutOnDemand, BuiltOnFirstClickThenKept)
{
    ScopedTempDir dir;
    TfmMain window(dir / "pictoclip.ini");
    window.show();
    ASSERT_TRUE(window.findChildren<TfmHelp *>().isEmpty());

    TfmHelp *first = nullptr;
    {
        const auto answer = whenModalOpens([&](QWidget *modal) {
            first = qobject_cast<TfmHelp *>(modal);
            ASSERT_NE(first, nullptr);
            // The same first showing as a window built hidden at start-up.
            EXPECT_TRUE(FrameCentredOn(first, &window, window.screen()));
            // The focus follows the window's activation, which may come a little later.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return QApplication::focusWidget() == control<PictureButton>(first, "BitBtn1");
                },
                2000));
            control<MemoEdit>(first, "Memo1")->moveCursor(QTextCursor::End);
            QTest::keyClicks(control<MemoEdit>(first, "Memo1"), "kept");
            control<PictureButton>(first, "BitBtn1")->click();
        });
        QTest::mouseClick(control<PictureButton>(&window, "btnHelp"), Qt::LeftButton);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.findChildren<TfmHelp *>(), QList<TfmHelp *>{first});
    EXPECT_EQ(first->parentWidget(), &window);

    const auto again = whenModalOpens([&](QWidget *modal) {
        EXPECT_EQ(modal, first);
        EXPECT_TRUE(control<MemoEdit>(first, "Memo1")->toPlainText().endsWith("kept"));
        control<PictureButton>(first, "BitBtn1")->click();
    });
    QTest::mouseClick(control<PictureButton>(&window, "btnHelp"), Qt::LeftButton);
    EXPECT_EQ(window.findChildren<TfmHelp *>().size(), 1);
}
