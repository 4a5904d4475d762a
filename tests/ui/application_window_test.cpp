#include "ui/application_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>

#include "app/show_window.h"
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
        button = reinterpret_cast<HWND>(application.winId());
        main = reinterpret_cast<HWND>(window.winId());
    }

    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
    window.show();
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
    window.show();
    QSignalSpy closed(&window, &TfmMain::closed);
    SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
    QTRY_COMPARE(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::exists(dir / "pictoclip.ini"));
}

TEST_F(ApplicationWindowTest, CloseOnTheButtonKeepsTheWindowWhenTheSaveFails)
{
    window.show();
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
    window.show();
    QSignalSpy closed(&window, &TfmMain::closed);
    withBoxOpen([&] {
        SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
        // Qt disables the windows a box blocks, and a disabled window gets no
        // system command from the menu; a program's command still comes.
        EnableWindow(button, TRUE);
        SendMessageW(button, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        QTest::qWait(200);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_FALSE(IsIconic(button));
    });
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fs::exists(dir / "pictoclip.ini"));
}

// A minimised start hides the main window with the button's window; each
// way of restoring that window shows the main window again and activates it.
TEST_F(ApplicationWindowTest, RestoringTheMinimisedStartShowsTheMainWindow)
{
    const struct {
        const char *how;
        void (*restore)(HWND);
    } ways[] = {
        {"the system menu's Restore",
         [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"ShowWindow", [](HWND w) { ShowWindow(w, SW_RESTORE); }},
        {"OpenIcon", [](HWND w) { OpenIcon(w); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        showAsRequested(&window, pictoclip::ShowRequest::MinimizedWithoutActivation, &application);
        ASSERT_TRUE(IsIconic(button));
        EXPECT_FALSE(IsWindowVisible(main));
        way.restore(button);
        QTRY_VERIFY(IsWindowVisible(main));
        EXPECT_FALSE(IsIconic(button));
        QTRY_COMPARE(GetForegroundWindow(), main);
    }
}

// Activating the button (a click on it, Alt+Tab) brings the main window
// forward. (While a box is open the button's window is disabled, and Windows
// itself activates the box.)
TEST_F(ApplicationWindowTest, ActivatingTheButtonActivatesWhatWasActiveLast)
{
    showActive();
    // Settled first, so that the window manager's own focus does not pass
    // for the hand-over.
    QTest::qWait(300);
    SetForegroundWindow(button);
    ASSERT_EQ(GetForegroundWindow(), button);
    QTRY_COMPARE(GetForegroundWindow(), main);
}

}  // namespace
#endif
