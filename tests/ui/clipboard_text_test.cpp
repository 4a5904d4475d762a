#include "ui/desktop/desktop.h"

#include <gtest/gtest.h>

#include <QWidget>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// The clipboard's plain text, or "(none)".
std::string ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return "(cannot open)";
    HANDLE data = GetClipboardData(CF_TEXT);
    const char *text = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
    std::string result = text ? text : "(none)";
    if (text)
        GlobalUnlock(data);
    CloseClipboard();
    return result;
}

// Another window, on a thread of its own, holds the clipboard open, as
// clipboard history does for a moment after each change, or as a program
// does that keeps it.
class ClipboardHolder {
public:
    // Holds it for `milliseconds`, or until released when that is negative.
    explicit ClipboardHolder(int milliseconds)
        : thread_([this, milliseconds, opened = std::move(opened_)]() mutable {
              HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                            nullptr, nullptr, nullptr);
              opened.set_value(window && OpenClipboard(window));
              if (milliseconds >= 0)
                  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
              else
                  released_.get_future().wait();
              CloseClipboard();
              DestroyWindow(window);
          })
    {
    }
    ~ClipboardHolder()
    {
        release();
        thread_.join();
    }

    bool waitUntilHeld() { return held_.get(); }
    void release()
    {
        if (!releasedSet_) {
            releasedSet_ = true;
            released_.set_value();
        }
    }

private:
    std::promise<bool> opened_;
    std::future<bool> held_ = opened_.get_future();
    std::promise<void> released_;
    bool releasedSet_ = false;
    std::thread thread_;
};

// A moment's hold is waited out; one that lasts refuses the copy, and the
// clipboard keeps what it held.
TEST(ClipboardText, WaitsOutAMomentsHoldButNotAProgramThatKeepsIt)
{
    QWidget owner;
    desktop::setClipboardText("before", &owner);
    ASSERT_EQ(ClipboardText(), "before");
    {
        ClipboardHolder holder(30);
        ASSERT_TRUE(holder.waitUntilHeld());
        EXPECT_NO_THROW(desktop::setClipboardText("after a moment", &owner));
    }
    EXPECT_EQ(ClipboardText(), "after a moment");
    {
        ClipboardHolder holder(-1);
        ASSERT_TRUE(holder.waitUntilHeld());
        try {
            desktop::setClipboardText("while kept", &owner);
            ADD_FAILURE() << "copied while another window kept the clipboard open";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Cannot open clipboard");
        }
    }
    EXPECT_EQ(ClipboardText(), "after a moment");
}

}  // namespace
#endif
