#include "ui/main.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/show_window.h"
#include "core/palette.h"
#include "core/snippet.h"
#include "tests/app/show_request_name.h"
#include "tests/test_util.h"
#include "tests/ui/modal_helpers.h"
#include "ui/fonts.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/scaling.h"
#include "ui/widgets.h"
#include "ui/window_position.h"

namespace fs = std::filesystem;

namespace {

using pictoclip::test::answerNextBox;
using pictoclip::test::ReadFile;
using pictoclip::test::ScopedTempDir;
using pictoclip::test::SeenBox;
using pictoclip::test::WriteFile;

const QColor kRed(255, 0, 0);

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { open(); }

    void open()
    {
        help.reset();  // a child of the old window
        window = std::make_unique<TfmMain>(file);
        help = std::make_unique<TfmHelp>(window.get());
        window->setHelpWindow(help.get());
    }

    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TileWidget *tile(const char *name) const
    {
        auto *t = window->Panel1->findChild<TileWidget *>(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    QList<TileWidget *> redTiles() const
    {
        QList<TileWidget *> red;
        for (TileWidget *t : window->Panel1->findChildren<TileWidget *>()) {
            if (t->faceColor() == kRed)
                red << t;
        }
        return red;
    }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Closes the window as the user would; true when it really closed.
    bool closeWindow(SeenBox *seen)
    {
        const auto answer = answerNextBox(seen);
        return window->close();
    }

    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
    std::unique_ptr<TfmMain> window;
    std::unique_ptr<TfmHelp> help;
};

TEST_F(MainWindowTest, StartsWithDefaultsAndNoSelection)
{
    EXPECT_EQ(framePosition(window.get()), QPoint(300, 300));
    EXPECT_EQ(window->eFontSize->text(), "20");
    EXPECT_EQ(window->UpDownSize->position(), 20);
    EXPECT_EQ(window->SelectedSymbol, nullptr);
    EXPECT_TRUE(redTiles().isEmpty());
    EXPECT_EQ(window->Panel1->findChildren<TileWidget *>().size(), 18);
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
    EXPECT_EQ(window->SelectedSymbol, tile("StaticText15"));
}

TEST_F(MainWindowTest, ClickingTheRedTileChangesNothing)
{
    click(tile("st2"));
    click(tile("st2"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("st2")});
    EXPECT_EQ(window->SelectedSymbol, tile("st2"));

    // The test is the colour, not the reference: a red tile that is not the
    // selection stays as it is when clicked.
    tile("st3")->setFaceColor(kRed);
    click(tile("st3"));
    EXPECT_EQ(window->SelectedSymbol, tile("st2"));
}

TEST_F(MainWindowTest, TheTwoOTilesAreIndependent)
{
    click(tile("StaticText9"));
    click(tile("StaticText12"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("StaticText12")});
    EXPECT_EQ(tile("StaticText9")->faceColor(), window->palette().color(QPalette::Button));
}

TEST_F(MainWindowTest, DeSelectAllLeavesTheSelectionReference)
{
    click(tile("st1"));
    window->DeSelectAllButtons();
    EXPECT_TRUE(redTiles().isEmpty());
    EXPECT_EQ(window->SelectedSymbol, tile("st1"));
}

TEST_F(MainWindowTest, CopyWithoutSelectionShowsMessageAndKeepsClipboard)
{
    QGuiApplication::clipboard()->setText("before");
    SeenBox seen;
    const auto answer = answerNextBox(&seen, window.get());
    showActive();
    click(window->btnCopy);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Please, select a symbol to copy!");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_FALSE(seen.mainWindowOnTop);
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(MainWindowTest, EveryTileCopiesItsOwnSnippet)
{
    for (const pictoclip::SymbolTile &t : pictoclip::kPalette) {
        click(tile(t.controlName.data()));
        click(window->btnCopy);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  pictoclip::BuildSymbolHtml(t, "20"))
            << t.controlName;
    }
}

TEST_F(MainWindowTest, CopyTakesFieldTextUnchangedAsPlainTextOnly)
{
    click(tile("StaticText15"));
    for (const QString &size :
         {QString(), QString("<b>2 0 "), QString("150"), QString::fromUtf8("\xC3\xA9")}) {
        window->eFontSize->setText(size);
        click(window->btnCopy);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  "<font style='font-size:" + size + "pt;font-family:Symbol'>&#169;</font>");
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
    }
    EXPECT_EQ(window->SelectedSymbol, tile("StaticText15"));
}

TEST_F(MainWindowTest, CtrlCInTheFieldCopiesTheFieldText)
{
    showActive();
    click(tile("st1"));
    QGuiApplication::clipboard()->setText("before");
    window->eFontSize->setFocus();
    window->eFontSize->selectAll();
    QTest::keyClick(window->eFontSize, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "20");
    EXPECT_TRUE(window->findChildren<QShortcut *>().isEmpty());
    EXPECT_TRUE(window->btnCopy->shortcut().isEmpty());
}

TEST_F(MainWindowTest, FocusStartsInTheFieldWithItsTextSelected)
{
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), window->eFontSize);
    EXPECT_EQ(window->eFontSize->selectedText(), "20");
}

TEST_F(MainWindowTest, TabCyclesHelpFieldCopySelectingTheField)
{
    showActive();
    QWidget *const order[] = {window->btnCopy, window->btnHelp, window->eFontSize, window->btnCopy};
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->eFontSize);
    EXPECT_EQ(window->eFontSize->selectedText(), "20");
    EXPECT_EQ(window->UpDownSize->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->UpDownSize->upButton()->focusPolicy(), Qt::NoFocus);
}

struct ButtonKeyCase {
    const char *name;
    const char *button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *opens;  // the modal window's class, or "" for none
};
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
    const auto answer = pictoclip::test::whenModalOpens([&opened, &c](QWidget *modal) {
        opened = modal->inherits(c.opens) ? c.opens : modal->metaObject()->className();
        modal->close();
    });
    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(opened, c.opens);
}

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
    window->eFontSize->setText(longText);
    EXPECT_EQ(window->eFontSize->text(), longText);
}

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
    window->UpDownSize->setPosition(c.position);
    window->eFontSize->setText(c.fieldText);
    QTest::keyClick(window->eFontSize, Qt::Key(c.key));
    EXPECT_EQ(window->eFontSize->text(), c.expected);
}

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
    window->eFontSize->setText("99");
    click(window->UpDownSize->upButton());
    EXPECT_EQ(window->eFontSize->text(), "100");
    click(window->UpDownSize->upButton());
    EXPECT_EQ(window->eFontSize->text(), "100");
    click(window->UpDownSize->downButton());
    EXPECT_EQ(window->eFontSize->text(), "99");
    EXPECT_TRUE(window->UpDownSize->upButton()->autoRepeat());
    EXPECT_TRUE(window->UpDownSize->downButton()->autoRepeat());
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

class LoadedSize : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadedSize, ArrivesThroughTheSpinner)
{
    ScopedTempDir dir;
    WriteFile(dir / "pictoclip.ini", std::string("[Font]\r\nSize=") + GetParam().stored + "\r\n");
    TfmMain window(dir / "pictoclip.ini");
    EXPECT_EQ(window.eFontSize->text(), GetParam().field);
}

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
    EXPECT_EQ(framePosition(window.get()), QPoint(-40, 12));
}

// Records whether the window asked not to be activated when it was shown.
class ShowWatcher : public QObject {
public:
    bool shownWithoutActivating = false;

protected:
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
            EXPECT_EQ(framePosition(window.get()), QPoint(300, 300));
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
    KillTimer(nullptr, timer);
    const HMENU menu = GetSystemMenu(openMenuWindow, FALSE);
    openMenuStates = {GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_MOVE, MF_BYCOMMAND),
                      GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), true};
    EndMenu();
}

// A fixed window offers neither state: its open system menu (Alt+Space) has
// Minimize and Maximize greyed, Move and Close not.
TEST_F(MainWindowTest, SystemMenuGreysMinimizeAndMaximize)
{
    showActive();
    openMenuWindow = reinterpret_cast<HWND>(window->winId());
    openMenuStates = {};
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
        ASSERT_NE(item.state, static_cast<UINT>(-1)) << item.item << " is missing";
        EXPECT_EQ((item.state & MF_GRAYED) != 0, item.greyed) << item.item;
    }
}
#endif

TEST_F(MainWindowTest, CloseSavesPositionAndSize)
{
    moveFrame(window.get(), QPoint(120, 130));
    window->eFontSize->setText("24");
    SeenBox seen;
    EXPECT_TRUE(closeWindow(&seen));
    EXPECT_FALSE(seen.seen);
    EXPECT_EQ(ReadFile(file), "[Form]\r\nLeft=120\r\nTop=130\r\n[Font]\r\nSize=24\r\n");
}

TEST_F(MainWindowTest, BadSizeAbandonsCloseUntilFixed)
{
    showActive();
    moveFrame(window.get(), QPoint(50, 60));
    window->eFontSize->setText("abc");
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

    window->eFontSize->setText("22");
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
    const QString head = QString(31, QLatin1Char('w')) + QChar(0x263A);
    window->eFontSize->setText(head + QString(1000000, QLatin1Char('x')));
    SeenBox seen;
    EXPECT_FALSE(closeWindow(&seen));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "'" + head + QChar(0x2026) + "' is not a valid integer value.");
    EXPECT_TRUE(seen.screen.contains(seen.frame)) << seen.frame.width() << " wide";
    const QPoint offCentre = seen.frame.center() - seen.screen.center();
    EXPECT_LE(offCentre.manhattanLength(), 24) << offCentre.x() << ", " << offCentre.y();
}

TEST_F(MainWindowTest, RefusedWriteAbandonsCloseUntilFixed)
{
    file = dir / "missing" / "pictoclip.ini";
    open();
    showActive();
    SeenBox seen;
    EXPECT_FALSE(closeWindow(&seen));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Unable to write to " + QString::fromStdString(file.string()) + ".");
    EXPECT_TRUE(window->isVisible());

    fs::create_directory(dir / "missing");
    SeenBox none;
    EXPECT_TRUE(closeWindow(&none));
    EXPECT_FALSE(none.seen);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(MainWindowTest, LayoutScalesFromTheDesign)
{
    const Scaling scale(window->screen());
    EXPECT_EQ(window->size(), scale.size(248, 195));
    EXPECT_EQ(window->Panel1->geometry(), scale.rect(0, 0, 248, 155));
    EXPECT_EQ(window->Panel2->geometry().top(), window->Panel1->geometry().bottom() + 1);
    EXPECT_EQ(window->Panel2->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(window->eFontSize->geometry().right() + 1, window->UpDownSize->geometry().left());
    EXPECT_EQ(tile("StaticText7")->geometry(), scale.rect(128, 104, 33, 41));
    EXPECT_LT(tile("StaticText7")->font().pointSize(), tile("StaticText8")->font().pointSize());

    // 13 device pixels at 120 dpi, whatever part of that Qt's scaling takes.
    const QScreen *screen = window->screen();
    const double dpr = screen->devicePixelRatio();
    const double devicePixels =
        window->font().pointSizeF() * screen->logicalDotsPerInch() / 72 * dpr;
    EXPECT_NEAR(devicePixels, qRound(13 * screen->logicalDotsPerInch() * dpr / 120), 1e-9);
    EXPECT_EQ(window->btnCopy->text(), "Ctrl+C");
    EXPECT_EQ(window->Label1->text(), "Font");
    EXPECT_EQ(window->Label2->text(), "size (pt)");
    EXPECT_TRUE(window->btnCopy->font().bold());
    EXPECT_EQ(window->btnCopy->palette().color(QPalette::ButtonText), kRed);
}

// Run on the real screen at several resolutions too, by the platform tests.
TEST_F(MainWindowTest, OwnFontsScaleWithTheWindow)
{
    const QScreen *screen = window->screen();
    const double dpr = screen->devicePixelRatio();
    const double dpi = screen->logicalDotsPerInch() * dpr;
    // Screen pixels per design pixel, as the window really came out.
    const double ratio = window->width() * dpr / 248;
    // Rounding to whole points twice, on this screen and after scaling.
    const double slack = dpi / 72 * (1 + ratio) / 2;
    struct Case {
        QWidget *control;
        int designPixels;
    };
    for (const Case &c :
         {Case{tile("st1"), 30}, Case{tile("StaticText7"), 27}, Case{window->Label1, 17},
          Case{window->Label2, 15}, Case{window->btnCopy, 20}}) {
        const double pixels = c.control->font().pointSizeF() * dpi / 72;
        EXPECT_NEAR(pixels, c.designPixels * ratio, slack)
            << c.control->objectName().toStdString() << " at " << dpi << " dpi";
    }
}

// How much of a tile's face is drawn on, and whether in colour.
struct Drawn {
    int ink = 0;
    bool coloured = false;
};

Drawn DrawnOn(TileWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int face = w->faceColor().value();
    Drawn d;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            d.ink += c.value() < face - 60;
            d.coloured |= qAbs(c.red() - c.green()) > 8 || qAbs(c.green() - c.blue()) > 8;
        }
    }
    return d;
}

TEST_F(MainWindowTest, TilesShowTheirSymbolWithoutTheSymbolFonts)
{
    for (const char *family : {"Wingdings", "Webdings", "Symbol"}) {
        if (fonts::isInstalled(QString::fromLatin1(family)))
            GTEST_SKIP() << family << " is installed here";
    }
    window->show();
    for (const pictoclip::SymbolTile &t : pictoclip::kPalette) {
        TileWidget *w = tile(t.controlName.data());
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
        if (QFontDatabase::addApplicationFont(folder + QLatin1String(file)) < 0)
            GTEST_SKIP() << "no " << file << " from fonts-wine here";
    }
    ScopedTempDir dir;
    TfmMain window(dir / "pictoclip.ini");
    window.show();
    for (const pictoclip::SymbolTile &t : pictoclip::kPalette) {
        auto *w = window.findChild<TileWidget *>(QString::fromUtf8(t.controlName.data()));
        ASSERT_NE(w, nullptr);
        const bool ownGlyph = t.fontFamily == "Symbol";
        EXPECT_EQ(w->shownText(), ownGlyph ? QString(QChar(0xA9)) : QString::fromUcs4(&t.symbol, 1))
            << t.controlName;
        if (ownGlyph) {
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
    const QImage panel = window->Panel2->grab().toImage();
    const int w = panel.width();
    const int h = panel.height();
    EXPECT_EQ(panel.pixel(w / 2, 0), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(panel.pixel(0, h / 2), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(panel.pixel(w / 2, h - 1), pal.color(QPalette::Dark).rgb());
    EXPECT_EQ(panel.pixel(w - 1, h / 2), pal.color(QPalette::Dark).rgb());
    EXPECT_EQ(panel.pixel(1, 1), QColor(Qt::black).rgb());

    TileWidget *t = tile("st1");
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
    EXPECT_EQ(face.pixel(2, th - 3), QColor(Qt::red).rgb());
}

TEST_F(MainWindowTest, ControlsTellAssistiveTechnologyWhatTheyAre)
{
    auto accessible = [](QObject *o, QAccessible::Text what) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
        return i ? i->text(what) : QString();
    };
    EXPECT_EQ(accessible(tile("st1"), QAccessible::Name), "Victory hand");
    EXPECT_EQ(accessible(tile("st1"), QAccessible::Description), "Wingdings, letter A");
    EXPECT_EQ(accessible(tile("StaticText15"), QAccessible::Name), "Black heart suit");
    for (QWidget *w : std::initializer_list<QWidget *>{window->btnCopy, window->btnHelp,
                                                       window->eFontSize, window->UpDownSize})
        EXPECT_FALSE(accessible(w, QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    // A user who speaks to the screen names what is written on it.
    EXPECT_TRUE(accessible(window->btnCopy, QAccessible::Name).contains("Ctrl+C"));
    TfmHelp about(window.get());
    EXPECT_FALSE(accessible(about.Memo1, QAccessible::Name).isEmpty());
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
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->SelectedSymbol, tile("st1"));
    EXPECT_EQ(redTiles(), QList<TileWidget *>{tile("st1")});
    EXPECT_TRUE(checked(tile("st1")));

    QAccessible::queryAccessibleInterface(tile("StaticText15"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->SelectedSymbol, tile("StaticText15"));
    EXPECT_FALSE(checked(tile("st1")));
    EXPECT_TRUE(checked(tile("StaticText15")));
}

}  // namespace
