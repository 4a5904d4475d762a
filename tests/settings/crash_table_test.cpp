// A save killed at each of its own system calls in turn, as strace can do
// it (inject=CALL:signal=KILL:when=N): every kill must leave the old file or
// the new one, never a mixture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "settings/profile_encoding.h"
#include "settings/profile_text.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::ReadFile;
using test::ScopedTempDir;
using test::WriteFile;

// Runs a program, its output dropped; the status waitpid gives.
int RunProgram(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool HaveStrace()
{
    const int status = RunProgram({"strace", "-V"});
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct KillPoint {
    std::string call;
    int when;  // the call's count from the program's start, as strace counts
};

// Each system call the writer makes while it saves, found in a trace of it
// between its two marking calls of getppid.
std::vector<KillPoint> SaveCalls(const std::vector<std::string> &writer, const fs::path &trace)
{
    std::vector<std::string> args = {"strace", "-qq", "-o", trace.string()};
    args.insert(args.end(), writer.begin(), writer.end());
    RunProgram(args);
    std::ifstream in(trace);
    std::map<std::string, int> seen;
    std::vector<KillPoint> points;
    int markers = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || line.starts_with("---") || line.starts_with("+++"))
            continue;
        const std::string call = line.substr(0, paren);
        const int when = ++seen[call];
        if (call == "getppid") {
            ++markers;
            continue;
        }
        if (markers == 1)
            points.push_back({call, when});
    }
    return points;
}

std::string Utf16(std::string_view ascii)
{
    return EncodeProfileFile(ascii, ProfileText{{}, true, {}}).insert(0, "\xFF\xFE");
}

struct CrashCase {
    const char *name;
    bool utf16;
    bool finalLineEnd;
    bool inPlace;  // a second name keeps the file where it stands
    bool shorter;  // the new values are shorter than the old ones
};

using test::PrintTo;

class CrashTable : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashTable, EveryKillLeavesTheOldOrTheNewFile)
{
    if (!HaveStrace())
        GTEST_SKIP() << "needs strace";
    const CrashCase &c = GetParam();
    ScopedTempDir dir;
    const fs::path file = dir / "pictoclip.ini";
    const std::string eol = c.finalLineEnd ? "\r\n" : "";
    auto text = [&](std::string_view left, std::string_view size) {
        const std::string ascii = "; kept as it is\r\n[Form]\r\nLeft=" + std::string(left) +
                                  "\r\nTop=7\r\n[Font]\r\nSize=" + std::string(size) + eol;
        return c.utf16 ? Utf16(ascii) : ascii;
    };
    // Size stays 12: a torn shorter write would show the old tail's digits
    // after it.
    const std::string old = c.shorter ? text("123456", "12") : text("1", "12");
    const std::vector<std::string> writer = {PICTOCLIP_CRASH_WRITER, file.string(),
                                             c.shorter ? "1" : "123456", "7", "12"};
    auto reset = [&] {
        for (const auto &entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() != "pictoclip.ini" &&
                entry.path().filename() != "other.ini")
                fs::remove(entry.path());
        }
        WriteFile(file, old);  // in place, so that a second name stays one
    };
    WriteFile(file, old);
    if (c.inPlace)
        fs::create_hard_link(file, dir / "other.ini");

    const std::vector<KillPoint> points = SaveCalls(writer, dir / "trace.txt");
    const std::string next = ReadFile(file);
    ASSERT_EQ(next, c.shorter ? text("1", "12") : text("123456", "12"));
    ASSERT_GT(points.size(), 10u);
    // In place, a shorter file is padded with blanks before it is cut.
    std::string padded = next;
    while (padded.size() < old.size()) padded += c.utf16 ? std::string(" \0", 2) : " ";

    std::vector<std::string> torn;
    for (const KillPoint &p : points) {
        reset();
        std::vector<std::string> args = {
            "strace",    "-qq", "-o",
            "/dev/null", "-e",  "inject=" + p.call + ":signal=KILL:when=" + std::to_string(p.when)};
        args.insert(args.end(), writer.begin(), writer.end());
        RunProgram(args);
        const std::string left = ReadFile(file);
        if (left != old && left != next && !(c.inPlace && left == padded))
            torn.push_back(p.call + " #" + std::to_string(p.when) + ": " +
                           ReadProfileString(DecodeProfileFile(left).text, "Form", "Left") + "/" +
                           ReadProfileString(DecodeProfileFile(left).text, "Font", "Size"));
    }
    EXPECT_EQ(torn, std::vector<std::string>{}) << "of " << points.size() << " kill points";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CrashTable,
    testing::Values(CrashCase{"Replaced", false, true, false, true},
                    CrashCase{"ReplacedLonger", false, true, false, false},
                    CrashCase{"ReplacedNoFinalLineEnd", false, false, false, true},
                    CrashCase{"ReplacedUtf16", true, true, false, true},
                    CrashCase{"ReplacedUtf16NoFinalLineEnd", true, false, false, false},
                    CrashCase{"InPlaceShorter", false, true, true, true},
                    CrashCase{"InPlaceLonger", false, true, true, false},
                    CrashCase{"InPlaceShorterNoFinalLineEnd", false, false, true, true},
                    CrashCase{"InPlaceLongerNoFinalLineEnd", false, false, true, false},
                    CrashCase{"InPlaceShorterUtf16", true, true, true, true},
                    CrashCase{"InPlaceLongerUtf16", true, true, true, false},
                    CrashCase{"InPlaceShorterUtf16NoFinalLineEnd", true, false, true, true},
                    CrashCase{"InPlaceLongerUtf16NoFinalLineEnd", true, false, true, false}),
    test::RowName());

}  // namespace
}  // namespace pictoclip
