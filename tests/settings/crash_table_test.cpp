// A save killed, and then failed with an I/O error, at each of its own
// system calls in turn, as strace does it (inject=CALL:signal=KILL:when=N):
// each time the file must be the old one or the new one, never a mixture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "settings/profile_encoding.h"
#include "settings/profile_text.h"
#include "tests/settings/settings_calls.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

using test::PrintTo;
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
        // Only what is safe between fork and exec: no stdio.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0 || dup2(devNull, STDERR_FILENO) < 0)
            _exit(127);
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

struct Call {
    std::string call;
    int when;  // the call's count from the program's start, as strace counts
};

// Each system call the writer makes while it saves, found in a trace of it
// between its two marking calls of getppid.
std::vector<Call> SaveCalls(const std::vector<std::string> &writer, const fs::path &trace)
{
    std::vector<std::string> args = {"strace", "-qq", "-o", trace.string()};
    args.insert(args.end(), writer.begin(), writer.end());
    RunProgram(args);
    std::ifstream in(trace);
    std::map<std::string, int> seen;
    std::vector<Call> calls;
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
            calls.push_back({call, when});
    }
    return calls;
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

// A file as the case has it, and the writer that saves over it: Left from
// 123456 to 1 (shorter) or from 1 to 123456, Top from 7 to 8, Size from 12
// to 13; a save stores all three or none.
class CrashTable : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override
    {
        if (!HaveStrace())
            GTEST_SKIP() << "needs strace";
        const CrashCase &c = GetParam();
        old = c.shorter ? Text("123456", "7", "12") : Text("1", "7", "12");
        next = c.shorter ? Text("1", "8", "13") : Text("123456", "8", "13");
        writer = {PICTOCLIP_CRASH_WRITER, file.string(), c.shorter ? "1" : "123456", "8", "13"};
        Reset();
        if (c.inPlace)
            fs::create_hard_link(file, dir / "other.ini");
        calls = SaveCalls(writer, dir / "trace.txt");
        ASSERT_EQ(ReadFile(file), next);
        ASSERT_GT(calls.size(), 10u);
    }

    std::string Text(std::string_view left, std::string_view top, std::string_view size) const
    {
        const std::string ascii = "; kept as it is\r\n[Form]\r\nLeft=" + std::string(left) +
                                  "\r\nTop=" + std::string(top) +
                                  "\r\n[Font]\r\nSize=" + std::string(size) +
                                  (GetParam().finalLineEnd ? "\r\n" : "");
        return GetParam().utf16 ? Utf16(ascii) : ascii;
    }

    // The old file again, and nothing else but its second name.
    void Reset()
    {
        for (const auto &entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() != "pictoclip.ini" &&
                entry.path().filename() != "other.ini")
                fs::remove(entry.path());
        }
        WriteFile(file, old);  // in place, so that a second name stays one
    }

    // Runs the writer with strace tampering with each of its calls in turn as
    // `how` says ("signal=KILL", "error=EIO"). Lists each call after which the
    // file was neither the old nor the new one (where `padded`, the new one
    // padded with blanks to the old length counts as new), or after which the
    // writer did not exit where `mustExit`.
    std::vector<std::string> Tampered(const std::string &how, bool padded, bool mustExit)
    {
        std::string blanked = next;
        while (blanked.size() < old.size())
            blanked += GetParam().utf16 ? std::string(" \0", 2) : " ";
        std::vector<std::string> wrong;
        for (const Call &p : calls) {
            // A failed close still frees its descriptor on this system, while
            // strace fails a call by not making it; a futex is the runtime's.
            if (mustExit && (p.call == "close" || p.call == "futex"))
                continue;
            Reset();
            std::vector<std::string> args = {
                "strace", "-qq",
                "-o",     "/dev/null",
                "-e",     "inject=" + p.call + ":" + how + ":when=" + std::to_string(p.when)};
            args.insert(args.end(), writer.begin(), writer.end());
            const int ended = RunProgram(args);
            if (mustExit && !WIFEXITED(ended))
                wrong.push_back(p.call + " #" + std::to_string(p.when) + " ended the writer");
            const std::string left = ReadFile(file);
            if (left != old && left != next && !(padded && left == blanked))
                wrong.push_back(p.call + " #" + std::to_string(p.when) + ": " +
                                ReadProfileString(DecodeProfileFile(left).text, "Form", "Left") +
                                "/" +
                                ReadProfileString(DecodeProfileFile(left).text, "Font", "Size"));
        }
        return wrong;
    }

    ScopedTempDir dir;
    fs::path file = dir / "pictoclip.ini";
    std::string old;
    std::string next;
    std::vector<std::string> writer;
    std::vector<Call> calls;
};

TEST_P(CrashTable, EveryKillLeavesTheOldOrTheNewFile)
{
    // In place, a shorter file is padded with blanks before it is cut.
    EXPECT_EQ(Tampered("signal=KILL", GetParam().inPlace, false), std::vector<std::string>{})
        << "of " << calls.size() << " calls";
}

// A failed call anywhere, the lock's included: the save is refused or goes
// on without it, but the writer never dies and the file is never half new.
TEST_P(CrashTable, EveryFailedCallLeavesTheOldOrTheNewFile)
{
    EXPECT_EQ(Tampered("error=EIO", false, true), std::vector<std::string>{})
        << "of " << calls.size() << " calls";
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
