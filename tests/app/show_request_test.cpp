/*
 * Checks how a show command becomes a ShowRequest, first by passing a table of values to
 * ShowRequestFromCommand, then on Windows through a real process start. There ProbeStartedWith
 * launches the probe with a chosen command, waits for it to end and returns the line it wrote, so
 * LauncherShowCommand is exercised too.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/show_request.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "tests/test_util.h"
#endif

namespace {

using pictoclip::ShowRequest;

struct CommandCase {
    std::optional<int> command;
    ShowRequest expected;
};

TEST(ShowRequest, OnlyMaximizedAndMinimizedWithoutActivationAreFollowed)
{
    // 0x10003 has 3 in its low 16 bits, so cutting the command down to a WORD would turn it into
    // Maximized.
    const CommandCase cases[] = {
        {std::nullopt, ShowRequest::Normal},
        {0, ShowRequest::Normal},  // SW_HIDE
        {1, ShowRequest::Normal},  // SW_SHOWNORMAL
        {2, ShowRequest::Normal},  // SW_SHOWMINIMIZED: activates, so not the minimised start
        {3, ShowRequest::Maximized},
        {4, ShowRequest::Normal},  // SW_SHOWNOACTIVATE
        {6, ShowRequest::Normal},  // SW_MINIMIZE
        {7, ShowRequest::MinimizedWithoutActivation},
        {10, ShowRequest::Normal},  // SW_SHOWDEFAULT
        {-1, ShowRequest::Normal},
        {0x10003, ShowRequest::Normal},
    };
    // In a failure message -999 stands for no command, as -1 is itself a case.
    for (const CommandCase &c : cases)
        EXPECT_EQ(pictoclip::ShowRequestFromCommand(c.command), c.expected)
            << (c.command ? *c.command : -999);
}

#ifdef _WIN32

// Starts the probe beside this test the way a launcher would, and reads what it saw.
std::string ProbeStartedWith(std::optional<WORD> showCommand)
{
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path probe =
        std::filesystem::path(std::wstring(self, n)).parent_path() / L"show_request_probe.exe";
    pictoclip::test::ScopedTempDir dir;
    const std::filesystem::path out = dir / "request.txt";
    // The quotes keep a path with blanks in one piece, since the probe accepts exactly one
    // argument. CreateProcessW may write to this buffer, so it must not be const.
    std::wstring commandLine = L"\"" + probe.wstring() + L"\" \"" + out.wstring() + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Windows ignores wShowWindow unless the flag is set; with neither, the probe reports "none".
    if (showCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *showCommand;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return "cannot start probe";
    WaitForSingleObject(process.hThread, INFINITE);
    // The output is complete only once the probe has exited.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return pictoclip::test::ReadFile(out);
}

TEST(ShowRequest, ReadFromTheLaunchersStartupInformation)
{
    EXPECT_EQ(ProbeStartedWith(std::nullopt), "none normal\n");
    EXPECT_EQ(ProbeStartedWith(SW_SHOWMAXIMIZED), "3 maximized\n");
    EXPECT_EQ(ProbeStartedWith(SW_SHOWMINNOACTIVE), "7 minimized without activation\n");
    EXPECT_EQ(ProbeStartedWith(SW_SHOWMINIMIZED), "2 normal\n");
}

#endif

}  // namespace
