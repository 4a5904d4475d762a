/*
 * Runs StartKeeper against a fake keeper program and checks what the started process sees, that
 * failures give false, and what becomes of SIGPIPE in the caller; EnvironmentWith is checked on
 * plain lists. The fixture's start() passes the fake its mode and a report path through the
 * environment, and ReadReport turns that report into a map for the success test. Signal masks and
 * handlers outlive a test, so a test that changes them must put them back.
 */
#include "keeper/start.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using pictoclip::test::ScopedTempDir;

// Short, so that a keeper that never answers costs the test little.
constexpr int kTimeoutMs = 300;
// More than a pipe holds, so that the writer meets a keeper that reads nothing.
const std::string kLargeInput(1 << 20, 'x');

// The lines "key=value" that the fake keeper reported; keys that repeat
// (environment) are joined with blanks.
std::map<std::string, std::string> ReadReport(const std::filesystem::path &path)
{
    std::map<std::string, std::string> report;
    std::istringstream lines(pictoclip::test::ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first '=' splits, so "environment=DISPLAY=:42" gives the key "environment" and
        // the value "DISPLAY=:42".
        const std::size_t equals = line.find('=');
        std::string &value = report[line.substr(0, equals)];
        value += (value.empty() ? "" : " ") + line.substr(equals + 1);
    }
    return report;
}

bool SigpipePending()
{
    // A signal shows as pending only while it is blocked; unblocked, it would have been delivered
    // already.
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

bool SigpipeBlocked()
{
    sigset_t mask;
    // With no new set given, this only reads the calling thread's mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool SigpipeAtDefault()
{
    struct sigaction action = {};
    sigaction(SIGPIPE, nullptr, &action);
    return action.sa_handler == SIG_DFL;
}

class StartKeeperTest : public testing::Test {
protected:
    std::vector<std::string> environment(const std::string &mode) const
    {
        // The success test expects exactly these entries, in this order, as the keeper's whole
        // environment.
        return {"FAKE_KEEPER_MODE=" + mode, "FAKE_KEEPER_REPORT=" + (folder / "report").string(),
                "DISPLAY=:42"};
    }
    bool start(const std::string &mode, const std::string &input,
               const std::string &program = FAKE_KEEPER)
    {
        return pictoclip::StartKeeper(program, environment(mode), input, kTimeoutMs);
    }

    ScopedTempDir folder;
};

TEST_F(StartKeeperTest, StartsADetachedKeeperWithItsInputAndNothingElse)
{
    // What the program has set up for itself must not reach the keeper.
    sigset_t usr1, previous;
    // A blocked signal and an ignored one both survive exec, so the keeper would inherit them
    // unless StartKeeper resets them.
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &usr1, &previous));
    const auto hangup = signal(SIGHUP, SIG_IGN);

    const bool owned = start("owns", "pictoclip-keeper 2 1 2 3\nabc");

    // Restored before the first assertion on the result, since a failed ASSERT leaves the test at
    // once.
    signal(SIGHUP, hangup);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(owned);
    const auto report = ReadReport(folder / "report");
    // The report holds one entry per line, so the input's line end appears in it as a backslash
    // and an n.
    EXPECT_EQ("pictoclip-keeper 2 1 2 3\\nabc", report.at("input"));
    EXPECT_EQ("1", report.at("input is a pipe"));
    EXPECT_EQ("1", report.at("session leader"));
    EXPECT_EQ("/", report.at("folder"));
    EXPECT_EQ("0 1 2", report.at("descriptors"));
    EXPECT_EQ("/dev/null", report.at("error output"));
    // Bit n-1 stands for signal n: an ignored SIGHUP (1) would set bit 0 of the second mask, while
    // 3 << 31 covers bits 31 and 32, signals 32 and 33.
    EXPECT_EQ("0000000000000000", report.at("blocked"));
    // Signals 32 and 33 are glibc's own, and it keeps them as it likes.
    EXPECT_EQ(0u, std::stoull(report.at("ignored"), nullptr, 16) & ~(3ull << 31));
    EXPECT_EQ(
        "FAKE_KEEPER_MODE=owns FAKE_KEEPER_REPORT=" + (folder / "report").string() + " DISPLAY=:42",
        report.at("environment"));
}

struct FailureCase {
    const char *name;
    const char *mode;
    bool largeInput;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only the parameter interface is added, because TestWithParam would bring in a second
// testing::Test base.
class StartKeeperFailure : public StartKeeperTest,
                           public testing::WithParamInterface<FailureCase> {};

// Every way a keeper can fail to take over is a plain false, within the
// time given, and leaves SIGPIPE as the program had it.
TEST_P(StartKeeperFailure, IsFalseAndLeavesSigpipeAlone)
{
    const FailureCase &c = GetParam();
    EXPECT_FALSE(start(c.mode, c.largeInput ? kLargeInput : "abc"));
    EXPECT_TRUE(SigpipeAtDefault());
    EXPECT_FALSE(SigpipeBlocked());
    EXPECT_FALSE(SigpipePending());
}

// The two cases that never read need the large input: "abc" would fit in the pipe, and the write
// would succeed without a reader.
INSTANTIATE_TEST_SUITE_P(StartKeeper, StartKeeperFailure,
                         testing::Values(FailureCase{"SaysNo", "refuses", false},
                                         FailureCase{"EndsWithoutAWord", "closes", false},
                                         FailureCase{"EndsBeforeReading", "exits", true},
                                         FailureCase{"NeverAnswers", "silent", false},
                                         FailureCase{"NeverReads", "stalls", true}),
                         [](const testing::TestParamInfo<FailureCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(StartKeeperTest, FailsForAMissingProgram)
{
    EXPECT_FALSE(start("owns", "abc", (folder / "missing").string()));
}

TEST_F(StartKeeperTest, KeepsASigpipeThatWasPendingBefore)
{
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Blocked before it is raised, as SIGPIPE's default action would end the test process.
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &pipe, &previous));
    pthread_kill(pthread_self(), SIGPIPE);

    // The broken pipe may raise SIGPIPE again, but standard signals do not queue, so both merge
    // into the one already pending.
    EXPECT_FALSE(start("exits", kLargeInput));

    EXPECT_TRUE(SigpipePending());
    const timespec now{};
    // The zero timeout takes the pending signal without waiting. It must be gone before the old
    // mask returns, or unblocking would deliver it.
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
    EXPECT_FALSE(SigpipePending());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

struct EnvironmentCase {
    const char *name;
    std::vector<const char *> before;
    std::vector<std::string> after;
};

void PrintTo(const EnvironmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnvironmentWithTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentWithTest, SetsTheOneVariable)
{
    std::vector<const char *> environment = GetParam().before;
    // The cases leave out the null pointer that ends an environ-style array; "Empty" becomes an
    // array of just that.
    environment.push_back(nullptr);
    EXPECT_EQ(GetParam().after, pictoclip::EnvironmentWith(environment.data(), "DISPLAY", ":7"));
}

// The new entry goes last, even where it replaces one in the middle. Only a name followed directly
// by '=' matches, so a bare "DISPLAY" stays.
INSTANTIATE_TEST_SUITE_P(
    StartKeeper, EnvironmentWithTest,
    testing::Values(EnvironmentCase{"Empty", {}, {"DISPLAY=:7"}},
                    EnvironmentCase{
                        "Replaced", {"A=1", "DISPLAY=:0", "B=2"}, {"A=1", "B=2", "DISPLAY=:7"}},
                    EnvironmentCase{"EmptyValueReplaced", {"DISPLAY="}, {"DISPLAY=:7"}},
                    EnvironmentCase{"LookAlikesKept",
                                    {"DISPLAYS=:1", "XDISPLAY=:2", "DISPLAY"},
                                    {"DISPLAYS=:1", "XDISPLAY=:2", "DISPLAY", "DISPLAY=:7"}}),
    [](const testing::TestParamInfo<EnvironmentCase> &info) {
        return std::string(info.param.name);
    });

}  // namespace
