#include "ui/application_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "tests/test_util.h"
#include "tests/ui/modal_helpers.h"
#include "ui/main.h"
#include "ui/messages.h"
#include "ui/widgets.h"

#ifdef _WIN32
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using pictoclip::test::answerNextBox;
using pictoclip::test::ScopedTempDir;
using pictoclip::test::SeenBox;
using pictoclip::test::whenModalOpens;

class ApplicationWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        application.own(&window);
        window.show();
        button = reinterpret_cast<HWND>(application.winId());
        main = reinterpret_cast<HWND>(window.winId());
    }

    // Runs `act` while a box is open over the main window, then closes it.
    void withBoxOpen(const std::function<void()> &act)
    {
        bool ran = false;
        const auto answer = whenModalOpens([&](QWidget *box) {
            act();
            ran = true;
            box->close();
        });
        ShowMessage("x");
        ASSERT_TRUE(ran);
    }

    ScopedTempDir dir;
    ApplicationWindow application;
    TfmMain window{dir / "pictoclip.ini"};
    HWND button = nullptr;
    HWND main = nullptr;
};

// The taskbar button is a window of no size of its own, titled as the
// application, that owns the main window.
TEST_F(ApplicationWindowTest, HoldsTheButtonAndOwnsTheMainWindow)
{
    wchar_t title[64] = {};
    GetWindowTextW(button, title, 64);
    EXPECT_EQ(QString::fromWCharArray(title), applicationTitle());
    EXPECT_EQ(window.windowTitle(), "PictoClip");
    EXPECT_EQ(GetWindow(main, GW_OWNER), button);
    EXPECT_EQ(GetWindow(button, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_FALSE(GetWindowLongW(button, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT r;
    GetWindowRect(button, &r);
    EXPECT_TRUE(IsRectEmpty(&r));
}

// Close on the button's menu closes the main window as its close box does:
// stored and gone, kept open by a failed save, refused while a box is open.
TEST_F(ApplicationWindowTest, CloseOnTheButtonClosesTheMainWindow)
{
    QSignalSpy closed(&window, &TfmMain::closed);
    SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
    QTRY_COMPARE(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::exists(dir / "pictoclip.ini"));
}

TEST_F(ApplicationWindowTest, CloseOnTheButtonKeepsTheWindowWhenTheSaveFails)
{
    QSignalSpy closed(&window, &TfmMain::closed);
    window.eFontSize->setText("abc");
    SeenBox seen;
    const auto answer = answerNextBox(&seen);
    SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
    QTRY_VERIFY(seen.seen);
    EXPECT_EQ(seen.text, "'abc' is not a valid integer value.");
    QTest::qWait(100);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ApplicationWindowTest, CloseAndMinimiseOnTheButtonWaitForAnOpenBox)
{
    QSignalSpy closed(&window, &TfmMain::closed);
    withBoxOpen([&] {
        SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageW(button, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        QTest::qWait(200);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_FALSE(IsIconic(button));
    });
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fs::exists(dir / "pictoclip.ini"));
}

// Minimise on the button hides the program's windows; restore shows them.
TEST_F(ApplicationWindowTest, MinimiseAndRestoreOnTheButtonHideAndShowTheMainWindow)
{
    SendMessageW(button, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(button));
    EXPECT_FALSE(IsWindowVisible(main));
    SendMessageW(button, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(button));
    EXPECT_TRUE(IsWindowVisible(main));
}

// Activating the button (a click on it, Alt+Tab) brings forward the main
// window, or the box open over it.
TEST_F(ApplicationWindowTest, ActivatingTheButtonActivatesWhatWasActiveLast)
{
    SetForegroundWindow(button);
    QTRY_COMPARE(GetForegroundWindow(), main);

    withBoxOpen([&] {
        const HWND box = GetForegroundWindow();
        ASSERT_NE(box, main);
        SetForegroundWindow(button);
        QTRY_COMPARE(GetForegroundWindow(), box);
    });
}

}  // namespace
#endif
