#include "ui/application_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "tests/test_util.h"
#include "ui/main.h"
#include "ui/messages.h"

#ifdef _WIN32
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using pictoclip::test::ScopedTempDir;

// The taskbar button is a window of no size of its own, titled as the
// application, owning the main window; closing it closes the main window.
TEST(ApplicationWindowTest, HoldsTheButtonAndClosesTheMainWindow)
{
    ScopedTempDir dir;
    ApplicationWindow application;
    TfmMain window(dir / "pictoclip.ini");
    application.own(&window);
    window.show();
    const auto button = reinterpret_cast<HWND>(application.winId());
    const auto main = reinterpret_cast<HWND>(window.winId());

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

    // Close on the taskbar button's menu.
    SendMessageW(button, WM_SYSCOMMAND, SC_CLOSE, 0);
    QTRY_VERIFY(!window.isVisible());
    EXPECT_TRUE(fs::exists(dir / "pictoclip.ini"));
}

}  // namespace
#endif
