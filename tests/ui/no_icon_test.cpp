#include "ui/desktop/desktop.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <stdexcept>

#include "tests/test_util.h"
#include "tests/ui/modal_helpers.h"
#include "ui/windows/help.h"
#include "ui/windows/main.h"
#include "ui/windows/messages.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using pictoclip::test::ScopedTempDir;
using pictoclip::test::whenModalOpens;

// What a window shows in its title bar, or would fall back to: an icon of
// its own, or on Windows its class's.
struct CaptionIcon {
    bool own = false;
    bool fallback = false;
};

CaptionIcon captionIcon(QWidget *window)
{
    CaptionIcon icon{!window->windowIcon().isNull(), false};
#ifdef _WIN32
    // winId() creates the native window if there is none yet, so there is a handle to ask.
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    for (const WPARAM size : {ICON_SMALL, ICON_BIG, ICON_SMALL2})
        icon.own = icon.own || SendMessageW(hwnd, WM_GETICON, size, 0) != 0;
    icon.fallback =
        GetClassLongPtrW(hwnd, GCLP_HICON) != 0 || GetClassLongPtrW(hwnd, GCLP_HICONSM) != 0;
#endif
    return icon;
}

// About and the boxes show no icon; the main window shows the program's.
TEST(NoIcon, OnlyTheMainWindowShowsAnIcon)
{
    ScopedTempDir dir;
    TfmMain window(dir / "pictoclip.ini");
    TfmHelp &help = window.help();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(captionIcon(&window).own);

    const struct {
        const char *name;
        std::function<void()> open;
    } boxes[] = {
        {"About", [&] { help.showModally(); }},
        {"the message box", [&] { messages::ShowMessage(&window, "x"); }},
        {"the error box",
         [&] { messages::runGuarded(&window, [] { throw std::runtime_error("x"); }); }},
    };
    for (const auto &box : boxes) {
        SCOPED_TRACE(box.name);
        CaptionIcon seen{true, true};
        bool opened = false;
        const auto answer = whenModalOpens([&](QWidget *modal) {
            opened = true;
            seen = captionIcon(modal);
        });
        box.open();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(seen.own);
        EXPECT_FALSE(seen.fallback);
    }
}

}  // namespace
