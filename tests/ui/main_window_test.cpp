#include "ui/windows/main.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/show_window.h"
#include "core/palette.h"
#include "tests/app/show_request_name.h"
#include "tests/core/expected_snippets.h"
#ifndef _WIN32
#include "tests/settings/other_copy.h"
#endif
#include "tests/test_util.h"
#include "tests/ui/controls.h"
#include "tests/ui/modal_helpers.h"
#include "ui/accessibility/notice.h"
#include "ui/desktop/desktop.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/memo_edit.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picture_button.h"
#include "ui/widgets/scaling.h"
#include "ui/widgets/size_edit.h"
#include "ui/widgets/tile_widget.h"
#include "ui/widgets/up_down.h"
#include "ui/windows/help.h"
#include "ui/windows/messages.h"

namespace fs = std::filesystem;

namespace {

using pictoclip::test::answerNextBox;
using pictoclip::test::control;
using pictoclip::test::FramePosition;
using pictoclip::test::ReadFile;
using pictoclip::test::ScopedTempDir;
using pictoclip::test::SeenBox;
using pictoclip::test::WriteFile;

const QColor kRed(255, 0, 0);

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { open(); }

    void open() { window = std::make_unique<TfmMain>(file); }

    // The ASSERT leaves only this method: if activation fails, the failure is recorded but the
    // calling test goes on.
    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The window's controls, found by their names.
    Panel *Panel1() const { return control<Panel>(window.get(), "Panel1"); }
    Panel *Panel2() const { return control<Panel>(window.get(), "Panel2"); }
    PictureButton *btnHelp() const { return control<PictureButton>(window.get(), "btnHelp"); }
    QLabel *Label1() const { return control<QLabel>(window.get(), "Label1"); }
    QLabel *Label2() const { return control<QLabel>(window.get(), "Label2"); }
    SizeEdit *eFontSize() const { return control<SizeEdit>(window.get(), "eFontSize"); }
    UpDown *UpDownSize() const { return control<UpDown>(window.get(), "UpDownSize"); }
    PictureButton *btnCopy() const { return control<PictureButton>(window.get(), "btnCopy"); }
    // A spinner arrow, by the name a screen reader says.
    QToolButton *arrow(const QString &name) const
    {
        for (QToolButton *b : UpDownSize()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == name)
                return b;
        }
        ADD_FAILURE() << "no arrow " << name.toStdString();
        return nullptr;
    }
    TileWidget *tile(std::string_view name) const { return control<TileWidget>(Panel1(), name); }

    // Goes by the face colour and not by selectedSymbol(), so tests can check the two apart;
    // DeSelectAllButtons, for one, clears the first and leaves the second. Tests compare the
    // result as a list, which is order-free as long as at most one tile is red.
    QList<TileWidget *> redTiles() const
    {
        QList<TileWidget *> red;
        for (TileWidget *t : Panel1()->findChildren<TileWidget *>()) {
            if (t->faceColor() == kRed)
                red << t;
        }
        return red;
    }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Closes the window as the user would; true when it really closed.
    bool closeWindow(SeenBox *seen)
    {
        // Set up before close(), which does not return while a box is open. If no box comes,
        // `seen->seen` stays false, and tests use that to show that the close was silent.
        const auto answer = answerNextBox(seen);
        return window->close();
    }

    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
    std::unique_ptr<TfmMain> window;
};

TEST_F(MainWindowTest, StartsWithDefaultsAndNoSelection)
{
    EXPECT_EQ(FramePosition(window.get()), QPoint(300, 300));
    EXPECT_EQ(eFontSize()->text(), "20");
    EXPECT_EQ(UpDownSize()->position(), 20);
    EXPECT_EQ(window->selectedSymbol(), nullptr);
    EXPECT_TRUE(redTiles().isEmpty());
    EXPECT_EQ(Panel1()->findChildren<TileWidget *>().size(), 18);
    EXPECT_EQ(window->windowTitle(), "PictoClip");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(MainWindowTest, ClickSelectsOnlyTheClickedTile)
{
    click(tile("st1"));
    click(tile("StaticText15"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("StaticText15")});
    EXPECT_EQ(window->selectedSymbol(), tile("StaticText15"));
}

TEST_F(MainWindowTest, ClickingTheRedTileChangesNothing)
{
    click(tile("st2"));
    click(tile("st2"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("st2")});
    EXPECT_EQ(window->selectedSymbol(), tile("st2"));

    // The test is the colour, not the reference: a red tile that is not the
    // selection stays as it is when clicked.
    tile("st3")->setFaceColor(kRed);
    click(tile("st3"));
    EXPECT_EQ(window->selectedSymbol(), tile("st2"));
}

TEST_F(MainWindowTest, TheTwoOTilesAreIndependent)
{
    click(tile("StaticText9"));
    click(tile("StaticText12"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("StaticText12")});
    // A tile that loses the selection goes back to the palette's button colour, not to a fixed
    // grey.
    EXPECT_EQ(tile("StaticText9")->faceColor(), window->palette().color(QPalette::Button));
}

// Under a dark desktop's palette (light text on dark faces) the size field
// keeps its white face and its digits stay black on it, while the tiles
// take the desktop's button face.
TEST_F(MainWindowTest, SizeFieldReadsInADarkPalette)
{
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(0x30, 0x30, 0x30));
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    open();
    eFontSize()->setText(QStringLiteral("88"));
    window->show();
    // The focus selected it, and a selection has colours of its own.
    eFontSize()->deselect();
    const QImage field = eFontSize()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the field's frame, where only its face and its text are drawn.
    const QRect inside = eFontSize()->rect().adjusted(3, 3, -3, -3);
    const QColor face = tile("st1")->faceColor();
    QApplication::setPalette(before);

    ASSERT_FALSE(inside.isEmpty());
    int black = 0;
    int white = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            black += qGray(field.pixel(x, y)) < 128;
            white += qGray(field.pixel(x, y)) > 224;
        }
    }
    // Antialiased digits at 96 dpi have few pixels of full black.
    EXPECT_GT(black, 10) << "no dark digits";
    EXPECT_GT(white, black) << "no white face behind them";
    EXPECT_EQ(face, dark.color(QPalette::Button));
}

TEST_F(MainWindowTest, DeSelectAllLeavesTheSelectionReference)
{
    click(tile("st1"));
    window->DeSelectAllButtons();
    EXPECT_TRUE(redTiles().isEmpty());
    EXPECT_EQ(window->selectedSymbol(), tile("st1"));
}

TEST_F(MainWindowTest, CopyWithoutSelectionShowsMessageAndKeepsClipboard)
{
    // A marker text: if it is still there at the end, the refused copy did not touch the
    // clipboard.
    QGuiApplication::clipboard()->setText("before");
    SeenBox seen;
    const auto answer = answerNextBox(&seen, window.get());
    showActive();
    click(btnCopy());
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Please, select a symbol to copy!");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    // The main window gives up staying on top while the box is open, so that it cannot cover it;
    // the next check sees the hint back afterwards.
    EXPECT_FALSE(seen.mainWindowOnTop);
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(MainWindowTest, EveryTileCopiesItsOwnSnippet)
{
    // All tiles are run through one window, so each round also shows that the new pick replaced
    // the last one. Inside the loop `control` is the tile's name and hides the helper function of
    // that name.
    for (const auto &[control, snippet] : pictoclip::test::kExpectedSnippets) {
        click(tile(control));
        click(btnCopy());
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), snippet) << control;
    }
}

TEST_F(MainWindowTest, CopyTakesFieldTextUnchangedAsPlainTextOnly)
{
    click(tile("StaticText15"));
    // An empty text, markup with spaces, a number above the spinner's maximum and a letter outside
    // ASCII. Each goes into the snippet as typed: \"150\" gives font-size:150pt, although the
    // spinner stops at 100, and the markup is not escaped.
    for (const QString &size :
         {QString(), QString("<b>2 0 "), QString("150"), QString::fromUtf8("\xC3\xA9")}) {
        eFontSize()->setText(size);
        click(btnCopy());
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  "<font style='font-size:" + size + "pt;font-family:Symbol'>&#169;</font>");
        // Plain text must be the only format, or a program that prefers rich text could paste
        // something other than the code itself.
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
    }
    EXPECT_EQ(window->selectedSymbol(), tile("StaticText15"));
}

TEST_F(MainWindowTest, CtrlCInTheFieldCopiesTheFieldText)
{
    showActive();
    click(tile("st1"));
    QGuiApplication::clipboard()->setText("before");
    eFontSize()->setFocus();
    eFontSize()->selectAll();
    // The field must handle the key itself. The result is its own text, \"20\", and not the
    // snippet of the picked tile, although the copy button's caption reads Ctrl+C.
    QTest::keyClick(eFontSize(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "20");
    // No shortcut may exist in the window or on the button, since either could take Ctrl+C away
    // from the field.
    EXPECT_TRUE(window->findChildren<QShortcut *>().isEmpty());
    EXPECT_TRUE(btnCopy()->shortcut().isEmpty());
}

TEST_F(MainWindowTest, FocusStartsInTheFieldWithItsTextSelected)
{
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), eFontSize());
    EXPECT_EQ(eFontSize()->selectedText(), "20");
}

TEST_F(MainWindowTest, TabCyclesHelpFieldCopySelectingTheField)
{
    showActive();
    QWidget *const order[] = {btnCopy(), btnHelp(), eFontSize(), btnCopy()};
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), eFontSize());
    EXPECT_EQ(eFontSize()->selectedText(), "20");
    EXPECT_EQ(UpDownSize()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(arrow("Larger")->focusPolicy(), Qt::NoFocus);
}

struct ButtonKeyCase {
    const char *name;
    const char *button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *opens;  // the modal window's class, or "" for none
};
// GoogleTest finds this by argument-dependent lookup and prints the case by its name in place of
// its raw bytes.
void PrintTo(const ButtonKeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ButtonKey : public MainWindowTest, public testing::WithParamInterface<ButtonKeyCase> {};

// Return and keypad Enter click the focused button, as Space does.
TEST_P(ButtonKey, ClicksTheFocusedButton)
{
    const ButtonKeyCase &c = GetParam();
    showActive();
    auto *button = window->findChild<QPushButton *>(c.button);
    ASSERT_TRUE(button);
    button->setFocus(Qt::TabFocusReason);
    std::string opened;
    // Notes which modal window came up, then closes it so that the keyClick below can return.
    // Where the case expects none, `opened` stays empty because this never runs. If a window does
    // come up then, inherits(\"\") is false and its class name is recorded, so the comparison
    // fails and names it.
    const auto answer = pictoclip::test::whenModalOpens([&opened, &c](QWidget *modal) {
        opened = modal->inherits(c.opens) ? c.opens : modal->metaObject()->className();
        modal->close();
    });
    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(opened, c.opens);
}

// No tile is picked in these cases, so a click on the copy button shows itself by the message box
// that asks for a symbol. Ctrl+Return must do nothing.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ButtonKey,
    testing::Values(
        ButtonKeyCase{"CopyReturn", "btnCopy", Qt::Key_Return, Qt::NoModifier, "QMessageBox"},
        ButtonKeyCase{"CopyKeypadEnter", "btnCopy", Qt::Key_Enter, Qt::KeypadModifier,
                      "QMessageBox"},
        ButtonKeyCase{"CopySpace", "btnCopy", Qt::Key_Space, Qt::NoModifier, "QMessageBox"},
        ButtonKeyCase{"CopyCtrlReturn", "btnCopy", Qt::Key_Return, Qt::ControlModifier, ""},
        ButtonKeyCase{"HelpReturn", "btnHelp", Qt::Key_Return, Qt::NoModifier, "TfmHelp"},
        ButtonKeyCase{"HelpKeypadEnter", "btnHelp", Qt::Key_Enter, Qt::KeypadModifier, "TfmHelp"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, FieldHasNoLengthLimit)
{
    const QString longText(100000, QChar('7'));
    eFontSize()->setText(longText);
    EXPECT_EQ(eFontSize()->text(), longText);
}

// One key press in the size field: the state before it and the text expected after it.
struct StepCase {
    const char *name;
    QString fieldText;
    std::int16_t position;  // set before the field text
    int key;
    QString expected;
};
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpinnerStep : public MainWindowTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SpinnerStep, StepsWithinBounds)
{
    const StepCase &c = GetParam();
    // The position goes first and the text second, so the two can disagree. That tells a step from
    // the typed number apart from a step from the spinner's own position.
    UpDownSize()->setPosition(c.position);
    eFontSize()->setText(c.fieldText);
    QTest::keyClick(eFontSize(), Qt::Key(c.key));
    EXPECT_EQ(eFontSize()->text(), c.expected);
}

// A typed whole number is the starting point, and the result is held within 0 to 100: \"150\" with
// Up gives 100, \"-5\" with Down gives 0. A text that is no decimal number is passed over and the
// step starts from the position: \"abc\" at 30 gives 31, and \"$1A\" at 30 gives 29.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, SpinnerStep,
    testing::Values(StepCase{"UpFromTyped", "50", 20, Qt::Key_Up, "51"},
                    StepCase{"DownFromTyped", "50", 20, Qt::Key_Down, "49"},
                    StepCase{"UpAtMaximum", "100", 100, Qt::Key_Up, "100"},
                    StepCase{"DownAtMinimum", "0", 0, Qt::Key_Down, "0"},
                    StepCase{"TypedAboveRange", "150", 20, Qt::Key_Up, "100"},
                    StepCase{"TypedBelowRange", "-5", 20, Qt::Key_Down, "0"},
                    StepCase{"LettersStepFromPosition", "abc", 30, Qt::Key_Up, "31"},
                    StepCase{"HexStepsFromPosition", "$1A", 30, Qt::Key_Down, "29"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, SpinnerArrowsStepByOneAndRepeat)
{
    eFontSize()->setText("99");
    click(arrow("Larger"));
    EXPECT_EQ(eFontSize()->text(), "100");
    click(arrow("Larger"));
    EXPECT_EQ(eFontSize()->text(), "100");
    click(arrow("Smaller"));
    EXPECT_EQ(eFontSize()->text(), "99");
    EXPECT_TRUE(arrow("Larger")->autoRepeat());
    EXPECT_TRUE(arrow("Smaller")->autoRepeat());
}

struct LoadCase {
    const char *name;
    const char *stored;
    QString field;
};
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Does not use MainWindowTest, since the settings file has to be written before the one window of
// the test is built.
class LoadedSize : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadedSize, ArrivesThroughTheSpinner)
{
    ScopedTempDir dir;
    WriteFile(dir / "pictoclip.ini", std::string("[Font]\r\nSize=") + GetParam().stored + "\r\n");
    TfmMain window(dir / "pictoclip.ini");
    EXPECT_EQ(control<SizeEdit>(&window, "eFontSize")->text(), GetParam().field);
}

// The stored number is cut to 16 bits and then held within 0 to 100. 65556 is 65536 + 20 and so
// arrives as 20; 150 becomes 100 and -3 becomes 0. Hexadecimal is read here, 0x1A being 26, though
// the field itself does not take it. A text that is no number gives the default, 20.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, LoadedSize,
    testing::Values(LoadCase{"InRange", "24", "24"}, LoadCase{"Low16BitsOnly", "65556", "20"},
                    LoadCase{"Hex", "0x1A", "26"}, LoadCase{"NotANumber", "12abc", "20"},
                    LoadCase{"AboveRange", "150", "100"}, LoadCase{"Negative", "-3", "0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, LoadsStoredPosition)
{
    WriteFile(file, "[Form]\r\nLeft=-40\r\nTop=12\r\n");
    open();
    EXPECT_EQ(FramePosition(window.get()), QPoint(-40, 12));
}

// Records whether the window asked not to be activated when it was shown.
class ShowWatcher : public QObject {
public:
    bool shownWithoutActivating = false;

protected:
    // Reads the attribute at the moment of the Show event, since by the time showAsRequested
    // returns it has been cleared again. Returns false so that the window still gets each event.
    // The cast holds because the filter is installed on a widget only.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shownWithoutActivating =
                static_cast<QWidget *>(watched)->testAttribute(Qt::WA_ShowWithoutActivating);
        return false;
    }
};

TEST_F(MainWindowTest, ShowsAsTheLauncherAsked)
{
    using pictoclip::ShowRequest;
    const struct {
        ShowRequest request;
        Qt::WindowStates state;
        bool withoutActivating;
    } cases[] = {
        {ShowRequest::Normal, Qt::WindowNoState, false},
        {ShowRequest::Maximized, Qt::WindowMaximized, false},
        {ShowRequest::MinimizedWithoutActivation, Qt::WindowMinimized, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(pictoclip::test::ShowRequestName(c.request));
        open();
        // The offscreen platform activates every window it shows, so what is
        // checked is the request not to activate, which X11 and Windows honour.
        ShowWatcher watcher;
        window->installEventFilter(&watcher);
        showAsRequested(window.get(), c.request);
        EXPECT_EQ(window->windowState(), c.state);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(watcher.shownWithoutActivating, c.withoutActivating);
        // Later showings, after the user restores the window, activate as usual.
        EXPECT_FALSE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        if (c.request == ShowRequest::Normal) {
            EXPECT_EQ(FramePosition(window.get()), QPoint(300, 300));
        }
        window->removeEventFilter(&watcher);
    }
}

#ifdef _WIN32
// The items of the system menu as it stands open, read by a thread timer,
// which the menu's own loop dispatches, and which then closes the menu.
struct SystemMenuStates {
    UINT minimize = 0, maximize = 0, move = 0, close = 0;
    bool read = false;
};
SystemMenuStates openMenuStates;
HWND openMenuWindow = nullptr;

void CALLBACK ReadOpenSystemMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer would repeat otherwise. It belongs to no window, so it is known only by the
    // identifier that the procedure is given.
    KillTimer(nullptr, timer);
    const HMENU menu = GetSystemMenu(openMenuWindow, FALSE);
    openMenuStates = {GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_MOVE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), true};
    // Ends the menu's loop, which lets the test's SendMessageW return.
    EndMenu();
}

// A fixed window offers neither state: its open system menu (Alt+Space) has
// Minimize and Maximize greyed, Move and Close not.
TEST_F(MainWindowTest, SystemMenuGreysMinimizeAndMaximize)
{
    showActive();
    openMenuWindow = reinterpret_cast<HWND>(window->winId());
    openMenuStates = {};
    // Has to be set before the menu opens, because SendMessageW then blocks until the menu closes.
    // The 300 milliseconds leave the menu time to open. With no window given, Windows picks the
    // identifier, and that is the one to stop the timer by.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, ReadOpenSystemMenu);
    // Returns once the menu has closed.
    SendMessageW(openMenuWindow, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    KillTimer(nullptr, timer);  // had the menu not opened, it would fire in a later test
    ASSERT_TRUE(openMenuStates.read) << "the system menu did not open";
    const struct {
        const char *item;
        UINT state;
        bool greyed;
    } items[] = {{"Minimize", openMenuStates.minimize, true},
                 {"Maximize", openMenuStates.maximize, true},
                 {"Move", openMenuStates.move, false},
                 {"Close", openMenuStates.close, false}};
    for (const auto &item : items) {
        // Checked before the greyed bit: the -1 for a missing item has every bit set and would
        // pass for greyed.
        ASSERT_NE(item.state, static_cast<UINT>(-1)) << item.item << " is missing";
        EXPECT_EQ((item.state & MF_GRAYED) != 0, item.greyed) << item.item;
    }
}
#endif

TEST_F(MainWindowTest, CloseSavesPositionAndSize)
{
    WindowPlace(window.get()).moveFrame(QPoint(120, 130));
    eFontSize()->setText("24");
    SeenBox seen;
    EXPECT_TRUE(closeWindow(&seen));
    EXPECT_FALSE(seen.seen);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=120\r\nTop=130\r\n[Font]\r\nSize=24\r\n");
}

TEST_F(MainWindowTest, BadSizeAbandonsCloseUntilFixed)
{
    showActive();
    WindowPlace(window.get()).moveFrame(QPoint(50, 60));
    eFontSize()->setText("abc");
    // The program ends on this signal.
    QSignalSpy closed(window.get(), &TfmMain::closed);
    SeenBox seen;
    EXPECT_FALSE(closeWindow(&seen));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "'abc' is not a valid integer value.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n");

    eFontSize()->setText("22");
    SeenBox none;
    EXPECT_TRUE(closeWindow(&none));
    EXPECT_FALSE(none.seen);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=50\r\nTop=60\r\n[Font]\r\nSize=22\r\n");
}

// A huge text pasted into the field is quoted only in part, so that the box
// is laid out at once and fits the screen, centred.
TEST_F(MainWindowTest, HugeSizeTextIsQuotedInPart)
{
    showActive();
    // Exactly 32 characters, the part the message is expected to quote before the ellipsis
    // (U+2026). The last one is not ASCII, so a limit that counted UTF-8 bytes would cut too early
    // and fail.
    const QString head = QString(31, QLatin1Char('w')) + QChar(0x263A);
    eFontSize()->setText(head + QString(1000000, QLatin1Char('x')));
    SeenBox seen;
    EXPECT_FALSE(closeWindow(&seen));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "'" + head + QChar(0x2026) + "' is not a valid integer value.");
    EXPECT_TRUE(seen.screen.contains(seen.frame)) << seen.frame.width() << " wide";
    // The distance is the sum of the horizontal and vertical offsets. Up to 24 is allowed, so the
    // box need not be centred to the pixel.
    const QPoint offCentre = seen.frame.center() - seen.screen.center();
    EXPECT_LE(offCentre.manhattanLength(), 24) << offCentre.x() << ", " << offCentre.y();
}

TEST_F(MainWindowTest, RefusedWriteAbandonsCloseUntilFixed)
{
    // The folder does not exist, so the file cannot be created. The path is changed before open(),
    // because the window takes it when it is built.
    file = dir / "missing" / "pictoclip.ini";
    open();
    showActive();
    SeenBox seen;
    EXPECT_FALSE(closeWindow(&seen));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Unable to write to " + QString::fromStdString(file.string()) + ".");
    EXPECT_TRUE(window->isVisible());

    // Once the folder exists the same window can save, which shows that a refused close can simply
    // be tried again.
    fs::create_directory(dir / "missing");
    SeenBox none;
    EXPECT_TRUE(closeWindow(&none));
    EXPECT_FALSE(none.seen);
    EXPECT_TRUE(fs::exists(file));
}

#ifndef _WIN32
// While another copy of the program writes the settings file, the close
// waits for it, and the window goes on painting meanwhile.
TEST_F(MainWindowTest, PaintsWhileTheCloseWaitsForAnotherCopy)
{
    showActive();
    WriteFile(file, "[Form]\r\nLeft=1\r\n");
    pictoclip::test::OtherCopyEditing other(file, "");
    // Without the other copy really holding the file, the close would go straight through and the
    // test would prove nothing.
    ASSERT_TRUE(other.Holding());

    // Counts the paints while the close runs. A timer asks for them, and
    // lets the other copy go once one is seen.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds one for each paint event and none for others. The event is passed on, so the
            // window still paints.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QTimer ask;
    // Runs only if the waiting close lets events through. One tick asks for a paint, the paint is
    // counted, and a later tick sees the count and releases the file. The close can then finish,
    // so the file is never released before a paint has been seen.
    QObject::connect(&ask, &QTimer::timeout, [&] {
        window->update();
        if (counter.paints > 0)
            other.LetGo();
    });
    ask.start(20);
    // Installed right before the close, so that paints from the first showing are not counted.
    window->installEventFilter(&counter);
    SeenBox seen;
    const bool closed = closeWindow(&seen);
    window->removeEventFilter(&counter);

    EXPECT_TRUE(other.Finished());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(seen.seen) << seen.text.toStdString();
    EXPECT_GT(counter.paints, 0);
}
#endif

TEST_F(MainWindowTest, LayoutScalesFromTheDesign)
{
    // Turns the design's pixels into this screen's, so the numbers below are the design's own and
    // hold at any resolution.
    const Scaling scale(window->screen());
    EXPECT_EQ(window->size(), scale.size(248, 195));
    EXPECT_EQ(Panel1()->geometry(), scale.rect(0, 0, 248, 155));
    // QRect's bottom() and right() name the last pixel inside, so a neighbour that touches without
    // a gap starts one further.
    EXPECT_EQ(Panel2()->geometry().top(), Panel1()->geometry().bottom() + 1);
    EXPECT_EQ(Panel2()->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(eFontSize()->geometry().right() + 1, UpDownSize()->geometry().left());
    EXPECT_EQ(tile("StaticText7")->geometry(), scale.rect(128, 104, 33, 41));
    EXPECT_LT(tile("StaticText7")->font().pointSize(), tile("StaticText8")->font().pointSize());

    // 13 device pixels at 120 dpi, whatever part of that Qt's scaling takes.
    const QScreen *screen = window->screen();
    const double dpr = screen->devicePixelRatio();
    // Points to device pixels: an inch has 72 points, and the ratio turns Qt's pixels into the
    // screen's.
    const double devicePixels =
        window->font().pointSizeF() * screen->logicalDotsPerInch() / 72 * dpr;
    // The tolerance is tiny because the font must come out at a whole number of device pixels. At
    // 96 dpi and a ratio of 1, 13 * 96 / 120 is 10.4, so exactly 10 pixels are expected, which is
    // 7.5 points.
    EXPECT_NEAR(devicePixels, qRound(13 * screen->logicalDotsPerInch() * dpr / 120), 1e-9);
    EXPECT_EQ(btnCopy()->text(), "Ctrl+C");
    EXPECT_EQ(Label1()->text(), "Font");
    EXPECT_EQ(Label2()->text(), "size (pt)");
    EXPECT_TRUE(btnCopy()->font().bold());
    EXPECT_EQ(btnCopy()->palette().color(QPalette::ButtonText), kRed);
}

// Run on the real screen at several resolutions too, by the platform tests.
// A caption that would not fit its control at the rule's size is drawn
// smaller (Windows' buttons keep their caption 4 pixels inside the bevel,
// Fusion's 1), but only then.
TEST_F(MainWindowTest, OwnFontsScaleWithTheWindow)
{
    const QScreen *screen = window->screen();
    const double dpr = screen->devicePixelRatio();
    const double dpi = screen->logicalDotsPerInch() * dpr;
    // Screen pixels per design pixel, as the window really came out.
    const double ratio = window->width() * dpr / 248;
    // Rounding to whole points twice, on this screen and after scaling.
    const double slack = dpi / 72 * (1 + ratio) / 2;

    // Whether a caption in `font` fits where its control shows it: a label
    // before the size field, a button's caption beside its picture within
    // the room the style leaves it.
    const auto labelFits = [this](const QLabel *label) {
        // Returns a test for any font, not just the label's current one, so that it can also be
        // asked about the size the rule would have given.
        return [this, label](const QFont &font) {
            return label->x() + QFontMetrics(font).horizontalAdvance(label->text()) <
                   eFontSize()->x();
        };
    };
    const auto captionFits = [](const PictureButton *button) {
        return [button](const QFont &font) {
            // Asks the style for the button's inner room, because styles differ in how far they
            // keep the caption from the bevel.
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = QRect(QPoint(), button->size());
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(font);
            // Picture, a gap of 4 and caption side by side must fit the width, and one line of
            // text the height.
            return button->iconSize().width() + 4 + metrics.horizontalAdvance(button->text()) <=
                       room.width() &&
                   metrics.height() <= room.height();
        };
    };
    struct Case {
        QWidget *control;
        int designPixels;
        std::function<bool(const QFont &)> fits;  // none for a tile's symbol
    };
    for (const Case &c :
         {Case{tile("st1"), 30, {}}, Case{tile("StaticText7"), 27, {}},
          Case{Label1(), 17, labelFits(Label1())}, Case{Label2(), 15, labelFits(Label2())},
          Case{btnCopy(), 20, captionFits(btnCopy())}}) {
        const std::string name = c.control->objectName().toStdString();
        const double pixels = c.control->font().pointSizeF() * dpi / 72;
        // For st1 at a ratio of 0.8 the rule gives 30 * 0.8 = 24 pixels. At 96 dpi the slack is 96
        // / 72 * 1.8 / 2 = 1.2, so 22.8 to 25.2 pixels pass.
        const double rule = c.designPixels * ratio;
        // Smaller than the rule by more than rounding explains: that is right only if the caption
        // would not have fitted at the rule's size, so the same font is tried again there. A
        // control without a `fits` test always has to follow the rule.
        if (c.fits && pixels < rule - slack) {
            QFont atRule = c.control->font();
            atRule.setPointSizeF(rule * 72 / dpi);
            EXPECT_FALSE(c.fits(atRule))
                << name << " drawn at " << pixels << " px, where it fits at the rule's " << rule
                << " px, at " << dpi << " dpi";
        } else {
            EXPECT_NEAR(pixels, rule, slack) << name << " at " << dpi << " dpi";
        }
    }
}

// How much of a tile's face is drawn on, and whether in colour.
struct Drawn {
    // Number of pixels clearly darker than the face.
    int ink = 0;
    bool coloured = false;
};

// Meant for a tile that is not picked: on a red face each bare pixel would already count as
// coloured. The outer two pixels are left out on all sides, since they belong to the bevel.
Drawn DrawnOn(TileWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int face = w->faceColor().value();
    Drawn d;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The value is the largest of the three channels. On a face of value 240 a pixel
            // counts from 179 down, which leaves out the faint edges of smoothed glyphs.
            d.ink += c.value() < face - 60;
            // Greys have equal channels; a difference of up to 8 is let pass as rounding.
            d.coloured |= qAbs(c.red() - c.green()) > 8 || qAbs(c.green() - c.blue()) > 8;
        }
    }
    return d;
}

TEST_F(MainWindowTest, TilesShowTheirSymbolWithoutTheSymbolFonts)
{
    // With any of these fonts present, tiles may draw their caption in it and not the Unicode
    // symbol expected below.
    for (const char *family : {"Wingdings", "Webdings", "Symbol"}) {
        if (fonts::isInstalled(QString::fromLatin1(family)))
            GTEST_SKIP() << family << " is installed here";
    }
    window->show();
    for (const pictoclip::SymbolTile &t : pictoclip::kPalette) {
        TileWidget *w = tile(t.controlName);
        // The symbol is one UTF-32 code point, which may become two QChars, so it is converted as
        // a whole and not compared by a single character.
        EXPECT_EQ(w->shownText(), QString::fromUcs4(&t.symbol, 1)) << t.controlName;
        // Something is drawn, in black and greys only: no colour-emoji glyph.
        const Drawn d = DrawnOn(w);
        EXPECT_GT(d.ink, 20) << t.controlName << " draws nothing";
        EXPECT_FALSE(d.coloured) << t.controlName;
    }
}

// Wine's own Wingdings, Webdings and Symbol have only a few glyphs: of the
// palette's codes, only Symbol's 0xA9. A tile draws its caption in the
// named font only where that font has it, and every tile draws its symbol.
TEST(PartialSymbolFonts, TilesDrawOnlyTheGlyphsTheFontHas)
{
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    for (const char *file : {"wingding.ttf", "webdings.ttf", "symbol.ttf"}) {
        // A negative identifier means that the font could not be loaded. All three must be in
        // place before the window is built below, or its tiles would be set up without them.
        if (QFontDatabase::addApplicationFont(folder + QLatin1String(file)) < 0)
            GTEST_SKIP() << "no " << file << " from fonts-wine here";
    }
    ScopedTempDir dir;
    TfmMain window(dir / "pictoclip.ini");
    window.show();
    for (const pictoclip::SymbolTile &t : pictoclip::kPalette) {
        auto *w = window.findChild<TileWidget *>(QString::fromUtf8(t.controlName.data()));
        ASSERT_NE(w, nullptr);
        // Enough to tell the cases apart: the palette's one Symbol tile has its glyph, and the
        // Wingdings and Webdings tiles have to fall back to their Unicode symbol.
        const bool ownGlyph = t.fontFamily == "Symbol";
        EXPECT_EQ(w->shownText(), ownGlyph ? QString(QChar(0xA9)) : QString::fromUcs4(&t.symbol, 1))
            << t.controlName;
        if (ownGlyph) {
            // QFontInfo names the font that matching really chose, whereas the tile's QFont would
            // only repeat the name asked for.
            EXPECT_EQ(QFontInfo(w->font()).family(), "Symbol");
        }
        EXPECT_GT(DrawnOn(w).ink, 20) << t.controlName << " draws nothing";
    }
}

// A black panel raised by one pixel; a tile sunken in a two-pixel bevel
// around its face.
TEST_F(MainWindowTest, PanelsAndTilesHaveTheirBevels)
{
    const QPalette pal = window->palette();
    // Edges are sampled at their middle, away from the corners where light and dark meet.
    const QImage panel = Panel2()->grab().toImage();
    const int w = panel.width();
    const int h = panel.height();
    EXPECT_EQ(panel.pixel(w / 2, 0), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(panel.pixel(0, h / 2), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(panel.pixel(w / 2, h - 1), pal.color(QPalette::Dark).rgb());
    EXPECT_EQ(panel.pixel(w - 1, h / 2), pal.color(QPalette::Dark).rgb());
    // One pixel in from the corner is already the black face, which fixes the bevel at one pixel.
    EXPECT_EQ(panel.pixel(1, 1), QColor(Qt::black).rgb());

    TileWidget *t = tile("st1");
    // Red occurs nowhere in the bevel's colours, so the face can be told from the edge.
    t->setFaceColor(Qt::red);
    const QImage face = t->grab().toImage();
    const int tw = face.width();
    const int th = face.height();
    const QColor light = t->palette().color(QPalette::Light);
    EXPECT_EQ(face.pixel(tw / 2, 0), light.rgb());
    EXPECT_EQ(face.pixel(tw / 2, th - 1), t->palette().color(QPalette::Mid).rgb());
    EXPECT_EQ(face.pixel(tw / 2, 1), t->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(face.pixel(1, th / 2), t->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(face.pixel(tw - 2, th / 2), light.rgb());
    // The lower left pixel of the face, right inside both bevel lines and far from the symbol in
    // the middle.
    EXPECT_EQ(face.pixel(2, th - 3), QColor(Qt::red).rgb());
}

TEST_F(MainWindowTest, ControlsTellAssistiveTechnologyWhatTheyAre)
{
    // A control without an accessible interface gives an empty text, so it fails the checks below
    // without a crash.
    auto accessible = [](QObject *o, QAccessible::Text what) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
        return i ? i->text(what) : QString();
    };
    EXPECT_EQ(accessible(tile("st1"), QAccessible::Name), "Victory hand");
    EXPECT_EQ(accessible(tile("st1"), QAccessible::Description), "Wingdings, letter A");
    EXPECT_EQ(accessible(tile("StaticText15"), QAccessible::Name), "Black heart suit");
    for (QWidget *w :
         std::initializer_list<QWidget *>{btnCopy(), btnHelp(), eFontSize(), UpDownSize()})
        EXPECT_FALSE(accessible(w, QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    // A user who speaks to the screen names what is written on it.
    EXPECT_TRUE(accessible(btnCopy(), QAccessible::Name).contains("Ctrl+C"));
    TfmHelp about(window.get());
    EXPECT_FALSE(accessible(control<MemoEdit>(&about, "Memo1"), QAccessible::Name).isEmpty());
}

// A screen reader takes the first frame or dialog above a control for its
// window and speaks only for the active one: the panels must not be frames.
TEST_F(MainWindowTest, WindowsAndPanelsHaveTheirRolesForAssistiveTechnology)
{
    auto role = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->role(); };
    EXPECT_EQ(role(window.get()), QAccessible::Window);
    EXPECT_EQ(role(Panel1()), QAccessible::Pane);
    EXPECT_EQ(role(Panel2()), QAccessible::Pane);
    TfmHelp about(window.get());
    EXPECT_EQ(role(&about), QAccessible::Dialog);
    // The main window has a Panel1 too; searching from `about` finds this window's own.
    EXPECT_EQ(role(control<Panel>(&about, "Panel1")), QAccessible::Pane);
}

// A screen reader speaks value changes of the focused control only: the
// field itself carries the spinner's position. Its text answers hold at the
// end of the text, where the caret stands, and clamp what is outside it.
TEST_F(MainWindowTest, SizeFieldIsASpinButtonToAssistiveTechnology)
{
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(eFontSize());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->role(), QAccessible::SpinBox);
    QAccessibleValueInterface *value = field->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue(), QVariant(20));
    EXPECT_EQ(value->minimumValue(), QVariant(0));
    EXPECT_EQ(value->maximumValue(), QVariant(100));
    // Steps the spinner, not the field, to show that the field's accessible value follows it. The
    // other way round, a value of 150 set through the interface is held to 100 in both.
    UpDownSize()->step(+1);
    EXPECT_EQ(value->currentValue(), QVariant(21));
    value->setCurrentValue(150);
    EXPECT_EQ(eFontSize()->text(), "100");
    EXPECT_EQ(UpDownSize()->position(), 100);

    QAccessibleTextInterface *text = field->textInterface();
    ASSERT_TRUE(text);
    int start = 0;
    int end = 0;
    // Offset 3 is the end of \"100\", where the caret stands after typing. A word there is still
    // the whole text, but no character follows, so the character answer is empty with the range 3
    // to 3. Offset 4 lies outside and gives -1 for both ends.
    EXPECT_EQ(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), "100");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    EXPECT_EQ(text->textAtOffset(-1, QAccessible::SentenceBoundary, &start, &end), "100");
    EXPECT_EQ(text->textAtOffset(3, QAccessible::CharBoundary, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(3, 3));
    EXPECT_EQ(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
    EXPECT_EQ(text->text(-5, std::numeric_limits<int>::max()), "100");
    QAccessibleEditableTextInterface *editable = field->editableTextInterface();
    ASSERT_TRUE(editable);
    // A position beyond the end appends, giving \"100x\". In the deletion after it, the start of
    // -5 is taken as 0, so only the first character goes and \"00x\" is left.
    editable->insertText(std::numeric_limits<int>::max(), "x");
    EXPECT_EQ(eFontSize()->text(), "100x");
    editable->deleteText(-5, 1);
    EXPECT_EQ(eFontSize()->text(), "00x");
}

// A tile takes no focus, and a screen reader speaks a checked state only
// for the focused control: a pick is also told as a notification.
TEST_F(MainWindowTest, APickIsToldAsANotification)
{
    click(tile("st1"));
    auto *notice = window->findChild<Notice *>();
    ASSERT_TRUE(notice);
    // Fetched once and asked again after the second pick: the window keeps a single Notice and
    // changes its text, so the interface stays valid.
    QAccessibleInterface *told = QAccessible::queryAccessibleInterface(notice);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->role(), QAccessible::Notification);
    EXPECT_EQ(told->text(QAccessible::Name), "Victory hand picked");
    EXPECT_EQ(told->parent()->object(), window.get());
    click(tile("StaticText15"));
    EXPECT_EQ(told->text(QAccessible::Name), "Black heart suit picked");
    EXPECT_EQ(window->findChildren<Notice *>().size(), 1);
}

// Each tile is a radio button to assistive technology: checked while red,
// and picked by its press action alone, which is a click.
TEST_F(MainWindowTest, TilesAreRadioButtonsToAssistiveTechnology)
{
    showActive();
    auto checked = [](TileWidget *t) {
        return QAccessible::queryAccessibleInterface(t)->state().checked;
    };
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(tile("st1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->role(), QAccessible::RadioButton);
    EXPECT_TRUE(first->state().checkable);
    EXPECT_FALSE(first->state().focusable);
    EXPECT_FALSE(checked(tile("st1")));
    QAccessibleActionInterface *actions = first->actionInterface();
    ASSERT_TRUE(actions);
    // Press is the only action offered; a toggle would suggest that a picked tile can be unpicked
    // by itself.
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    // Must have all the effects of a mouse click: the selection, the red face and the checked
    // state, which are looked at one by one.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->selectedSymbol(), tile("st1"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("st1")});
    EXPECT_TRUE(checked(tile("st1")));

    QAccessible::queryAccessibleInterface(tile("StaticText15"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->selectedSymbol(), tile("StaticText15"));
    // Picking another tile unchecks this one, as in a group of radio buttons.
    EXPECT_FALSE(checked(tile("st1")));
    EXPECT_TRUE(checked(tile("StaticText15")));
}

}  // namespace
