#include "ui/desktop/desktop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QString>
#include <QWidget>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// How long another program may hold the clipboard open before the copy
// gives up, and how often it asks again meanwhile.
constexpr ULONGLONG kOpenRetryMilliseconds = 100;
constexpr DWORD kOpenRetryStepMilliseconds = 5;

// Opened and always closed again, whatever happens in between.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner)
    {
        // Clipboard history, the cloud clipboard and Remote Desktop open the
        // clipboard for a moment after every change: only a program that
        // keeps it open refuses the copy.
        const ULONGLONG deadline = GetTickCount64() + kOpenRetryMilliseconds;
        while (!OpenClipboard(owner)) {
            if (GetTickCount64() >= deadline)
                throw std::runtime_error("Cannot open clipboard");
            Sleep(kOpenRetryStepMilliseconds);
        }
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope &) = delete;
    OpenClipboardScope &operator=(const OpenClipboardScope &) = delete;
};

// The text in the system's ANSI code page, as the program's texts are.
std::string toAnsi(const QString &text)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(std::size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), ansi.data(), size, nullptr, nullptr);
    return ansi;
}

}  // namespace

void desktop::setClipboardText(const QString &text, QWidget *owner)
{
    // Only CF_TEXT, as the system's own clipboard text: Windows derives the
    // Unicode and OEM forms for readers, and keeps the text after we exit.
    const std::string ansi = toAnsi(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    if (!memory)
        throw std::runtime_error("Out of memory");
    void *bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        throw std::runtime_error("Cannot open clipboard");
    }
    std::memcpy(bytes, ansi.c_str(), ansi.size() + 1);
    GlobalUnlock(memory);
    try {
        // Opened for a window: wine lets two programs that open it for no
        // window hold it at once.
        const OpenClipboardScope open(reinterpret_cast<HWND>(owner->winId()));
        EmptyClipboard();
        if (!SetClipboardData(CF_TEXT, memory))
            throw std::runtime_error("Cannot open clipboard");
    } catch (...) {
        GlobalFree(memory);
        throw;
    }
}
