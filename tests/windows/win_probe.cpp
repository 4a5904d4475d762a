// Looks at PictoClip's windows and the clipboard the way Windows reports
// them, for the tests that run the program under wine.
//   win_probe rect TITLE          outer rectangle: "left top right bottom"
//   win_probe style TITLE         window style, in hex
//   win_probe exstyle TITLE       extended window style, in hex
//   win_probe state TITLE         "maximized", "minimized" or "normal"
//   win_probe dpi TITLE           the window's resolution, in dots per inch
//   win_probe awareness TITLE     how the window follows the resolution:
//                                 "per-monitor", "system" or "unaware"
//   win_probe owner TITLE         title of the owner window, or "(none)"
//   win_probe taskbar TITLE       for each window of TITLE's program that the
//                                 taskbar gives a button: its title and state
//   win_probe foreground          title of the foreground window, or "(none)"
//   win_probe hold FILE           holds the clipboard open until FILE exists
//   win_probe wait FILE           waits until FILE exists
//   win_probe glance FILE         opens the clipboard for 30 ms after every
//                                 change, as clipboard history does, until
//                                 FILE exists
//   win_probe iconless FILE       shows a window titled "no icon" whose class
//                                 has none either, until FILE exists
//   win_probe text                the clipboard's plain text
//   win_probe formats             the formats put on the clipboard: standard
//                                 ones by number, registered ones by name
//   win_probe start SHOW EXE      starts EXE as a launcher would, asking the
//                                 window state SHOW (an SW_ number), and waits
//                                 for it to end
// A window is the visible top-level one whose title is exactly TITLE, and of
// several, one that has a size: the program's window that holds its taskbar
// button has none and shares its title with the program's boxes.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    std::wstring title;
    HWND found = nullptr;
    bool sized = false;
};

std::wstring titleOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

BOOL CALLBACK match(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    if (IsWindowVisible(window) && titleOf(window) == search->title) {
        RECT r;
        const bool sized = GetWindowRect(window, &r) && !IsRectEmpty(&r);
        if (!search->found || (sized && !search->sized)) {
            search->found = window;
            search->sized = sized;
        }
    }
    return TRUE;
}

HWND windowTitled(const wchar_t *title)
{
    Search search{title};
    EnumWindows(match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());  // the titles are ASCII
}

const char *stateOf(HWND window)
{
    return IsZoomed(window) ? "maximized" : IsIconic(window) ? "minimized" : "normal";
}

struct Buttons {
    DWORD process;
    std::string found;
};

// The taskbar's rule: a button for each visible window that has no owner and
// is no tool window, or that asks for one.
BOOL CALLBACK collectButton(HWND window, LPARAM data)
{
    auto *buttons = reinterpret_cast<Buttons *>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    const bool button = (exStyle & WS_EX_APPWINDOW) ||
                        (!GetWindow(window, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW));
    if (process == buttons->process && IsWindowVisible(window) && button)
        buttons->found += narrow(titleOf(window)) + " " + stateOf(window) + "\n";
    return TRUE;
}

LRESULT CALLBACK glanceAtChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLIPBOARDUPDATE && OpenClipboard(window)) {
        Sleep(30);
        CloseClipboard();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window at the screen's corner, of a class of its own that has no icon;
// null if it cannot be made.
HWND createWindow(const wchar_t *className, WNDPROC procedure, const wchar_t *title, DWORD style,
                  int width, int height, HWND parent)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    if (!RegisterClassW(&windowClass))
        return nullptr;
    return CreateWindowExW(0, className, title, style, 0, 0, width, height, parent, nullptr,
                           windowClass.hInstance, nullptr);
}

// Runs the window's messages until `file` exists.
void runUntil(HWND window, const wchar_t *file)
{
    SetTimer(window, 1, 50, nullptr);
    MSG msg;
    while (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES && GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    DestroyWindow(window);
}

int fail(const char *what)
{
    std::printf("error: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t *argv[])
{
    // Places and sizes in the screen's own pixels: Windows scales them for a
    // program that does not say it follows the resolution.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (argc < 2)
        return fail("no command");
    const std::wstring command = argv[1];

    if (command == L"text") {
        if (!OpenClipboard(nullptr))
            return fail("cannot open the clipboard");
        HANDLE data = GetClipboardData(CF_TEXT);
        const char *text = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
        std::printf("%s\n", text ? text : "(empty)");
        if (text)
            GlobalUnlock(data);
        CloseClipboard();
        return 0;
    }
    if (command == L"formats") {
        if (!OpenClipboard(nullptr))
            return fail("cannot open the clipboard");
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
            wchar_t name[128] = {};
            if (GetClipboardFormatNameW(format, name, 128) > 0)
                std::printf("%s ", narrow(name).c_str());
            else
                std::printf("%u ", format);
        }
        std::printf("\n");
        CloseClipboard();
        return 0;
    }
    if (command == L"foreground") {
        HWND window = GetForegroundWindow();
        std::printf("%s\n", window ? narrow(titleOf(window)).c_str() : "(none)");
        return 0;
    }
    if ((command == L"hold" || command == L"wait") && argc == 3) {
        const bool hold = command == L"hold";
        if (hold && !OpenClipboard(nullptr))
            return fail("cannot open the clipboard");
        std::printf("%s\n", hold ? "held" : "waiting");
        std::fflush(stdout);
        while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(50);
        if (hold)
            CloseClipboard();
        return 0;
    }
    if (command == L"glance" && argc == 3) {
        HWND window =
            createWindow(L"win_probe_glance", glanceAtChanges, L"glance", 0, 0, 0, HWND_MESSAGE);
        if (!window || !AddClipboardFormatListener(window))
            return fail("cannot listen to the clipboard");
        std::printf("glancing\n");
        std::fflush(stdout);
        runUntil(window, argv[2]);
        return 0;
    }
    if (command == L"iconless" && argc == 3) {
        HWND window = createWindow(L"win_probe_iconless", DefWindowProcW, L"no icon",
                                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 200, 100, nullptr);
        if (!window)
            return fail("cannot create the window");
        ShowWindow(window, SW_SHOWNA);
        runUntil(window, argv[2]);
        return 0;
    }
    if (command == L"start" && argc == 4) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(std::wcstol(argv[2], nullptr, 10));
        PROCESS_INFORMATION process = {};
        std::wstring commandLine = L"\"" + std::wstring(argv[3]) + L"\"";
        if (!CreateProcessW(argv[3], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process))
            return fail("cannot start the program");
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 0;
    }
    if (argc != 3)
        return fail("usage");
    HWND window = windowTitled(argv[2]);
    if (!window)
        return fail("no such window");
    if (command == L"rect") {
        RECT r;
        GetWindowRect(window, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    } else if (command == L"style") {
        std::printf("%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)));
    } else if (command == L"exstyle") {
        std::printf("%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    } else if (command == L"state") {
        std::printf("%s\n", stateOf(window));
    } else if (command == L"dpi") {
        std::printf("%u\n", GetDpiForWindow(window));
    } else if (command == L"awareness") {
        const DPI_AWARENESS awareness =
            GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window));
        std::printf("%s\n", awareness == DPI_AWARENESS_PER_MONITOR_AWARE ? "per-monitor"
                            : awareness == DPI_AWARENESS_SYSTEM_AWARE    ? "system"
                            : awareness == DPI_AWARENESS_UNAWARE         ? "unaware"
                                                                         : "other");
    } else if (command == L"owner") {
        HWND owner = GetWindow(window, GW_OWNER);
        std::printf("%s\n", owner ? narrow(titleOf(owner)).c_str() : "(none)");
    } else if (command == L"taskbar") {
        Buttons buttons{};
        GetWindowThreadProcessId(window, &buttons.process);
        EnumWindows(collectButton, reinterpret_cast<LPARAM>(&buttons));
        std::printf("%s", buttons.found.c_str());
    } else {
        return fail("unknown command");
    }
    return 0;
}
