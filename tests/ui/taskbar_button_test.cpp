#include "ui/desktop/desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>

#include "app/show_window.h"
#include "tests/test_util.h"
#include "tests/ui/controls.h"
#include "tests/ui/modal_helpers.h"
#include "ui/widgets/size_edit.h"
#include "ui/windows/main.h"
#include "ui/windows/messages.h"

namespace {

// Where the button's window stands: on the monitor the main window covers
// most, else on the nearest, as Windows picks a window's monitor.
TEST(TaskbarButton, StandsOnTheMainWindowsMonitor)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QRect above(0, -1080, 1920, 1080);
    const struct {
        const char *name;
        QRect window;
        QList<QRect> monitors;
        QRect expected;
    } cases[] = {
        {"on the only monitor", QRect(300, 300, 250, 230), {left}, left},
        {"on the second monitor", QRect(2300, 300, 250, 230), {left, right}, right},
        {"mostly on the second", QRect(1800, 300, 250, 230), {left, right}, right},
        {"mostly on the first", QRect(1700, 300, 250, 230), {left, right}, left},
        {"on a monitor above the first", QRect(300, -500, 250, 230), {left, right, above}, above},
        {"half on each: the first", QRect(1795, 300, 250, 230), {left, right}, left},
        {"off every monitor: the nearest", QRect(3400, 300, 250, 230), {left, right}, right},
        {"below the second, nearer the taller first",
         QRect(1930, 1100, 250, 230),
         {left, right},
         left},
        {"no monitor", QRect(0, 0, 250, 230), {}, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktop::monitorOf(c.window, c.monitors), c.expected);
    }
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using pictoclip::test::answerNextBox;
using pictoclip::test::control;
using pictoclip::test::ScopedTempDir;
using pictoclip::test::SeenBox;
using pictoclip::test::whenModalOpens;

// Whether `condition` comes true within five seconds, while events are
// handled. (Qt Test's QTRY macros return quietly from a GoogleTest test on a
// timeout.)
bool eventually(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Returns once every message posted on this thread before the call has been
// handled, and what Qt made of them: what they set in motion has happened by
// then, or does not.
void handlePostedMessages()
{
    static bool handled = false;
    static const HWND marker = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            if (message == WM_APP)
                handled = true;
            return DefWindowProcW(window, message, w, l);
        };
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"posted_messages_marker";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, windowClass.hInstance, nullptr);
    }();
    handled = false;
    ASSERT_TRUE(PostMessageW(marker, WM_APP, 0, 0));
    ASSERT_TRUE(eventually([] { return handled; }));
    QCoreApplication::processEvents();
}

class TaskbarButtonTest : public testing::Test {
protected:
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
        messages::ShowMessage(&window, "x");
        ASSERT_TRUE(ran);
    }

    ScopedTempDir dir;
    TfmMain window{dir / "pictoclip.ini"};
    TaskbarButton taskbarButton{&window};
    HWND main = reinterpret_cast<HWND>(window.winId());
    // The button's window, as Windows knows it once the main window is shown.
    HWND button() const { return GetWindow(main, GW_OWNER); }
};

// The taskbar button is a window of no size of its own, titled as the
// application, that owns the main window and stands at the centre of its
// monitor.
TEST_F(TaskbarButtonTest, HoldsTheButtonAndOwnsTheMainWindow)
{
    window.show();
    ASSERT_NE(button(), nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(button(), title, 64);
    EXPECT_EQ(QString::fromWCharArray(title), messages::applicationTitle());
    EXPECT_EQ(window.windowTitle(), "PictoClip");
    EXPECT_EQ(GetWindow(button(), GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(button()));
    EXPECT_FALSE(GetWindowLongW(button(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT r;
    GetWindowRect(button(), &r);
    EXPECT_TRUE(IsRectEmpty(&r));
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(r.left, (monitor.rcMonitor.left + monitor.rcMonitor.right - 1) / 2);
    EXPECT_EQ(r.top, (monitor.rcMonitor.top + monitor.rcMonitor.bottom - 1) / 2);
}

// Close on the button's menu closes the main window as its close box does:
// stored and gone, kept open by a failed save, refused while a box is open.
TEST_F(TaskbarButtonTest, CloseOnTheButtonClosesTheMainWindow)
{
    window.show();
    QSignalSpy closed(&window, &TfmMain::closed);
    SendMessageW(button(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(eventually([&] { return closed.count() == 1; }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::exists(dir / "pictoclip.ini"));
}

TEST_F(TaskbarButtonTest, CloseOnTheButtonKeepsTheWindowWhenTheSaveFails)
{
    window.show();
    QSignalSpy closed(&window, &TfmMain::closed);
    control<SizeEdit>(&window, "eFontSize")->setText("abc");
    SeenBox seen;
    const auto answer = answerNextBox(&seen);
    SendMessageW(button(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(eventually([&] { return seen.seen; }));
    EXPECT_EQ(seen.text, "'abc' is not a valid integer value.");
    handlePostedMessages();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(TaskbarButtonTest, CloseAndMinimiseOnTheButtonWaitForAnOpenBox)
{
    window.show();
    QSignalSpy closed(&window, &TfmMain::closed);
    withBoxOpen([&] {
        SendMessageW(button(), WM_SYSCOMMAND, SC_CLOSE, 0);
        // Qt disables the windows a box blocks, and a disabled window gets no
        // system command from the menu; a program's command still comes.
        EnableWindow(button(), TRUE);
        SendMessageW(button(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        handlePostedMessages();
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_FALSE(IsIconic(button()));
    });
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fs::exists(dir / "pictoclip.ini"));
}

// A minimised start hides the main window with the button's window; each
// way of restoring that window shows the main window again and activates it.
TEST_F(TaskbarButtonTest, RestoringTheMinimisedStartShowsTheMainWindow)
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
        showAsRequested(&window, pictoclip::ShowRequest::MinimizedWithoutActivation);
        ASSERT_TRUE(IsIconic(button()));
        EXPECT_FALSE(IsWindowVisible(main));
        way.restore(button());
        ASSERT_TRUE(eventually([&] { return IsWindowVisible(main); }));
        EXPECT_FALSE(IsIconic(button()));
        EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == main; }));
    }
}

// Activating the button (a click on it, Alt+Tab) brings the main window
// forward. (While a box is open the button's window is disabled, and Windows
// itself activates the box.)
TEST_F(TaskbarButtonTest, ActivatingTheButtonActivatesWhatWasActiveLast)
{
    showActive();
    // Another window active first: the window manager's own focus, however
    // late, then goes there and cannot pass for the hand-over.
    QWidget other;
    other.show();
    other.activateWindow();
    const auto otherHandle = reinterpret_cast<HWND>(other.winId());
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == otherHandle; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    SetForegroundWindow(button());
    ASSERT_EQ(GetForegroundWindow(), button());
    EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == main; }));
}

}  // namespace
#endif
