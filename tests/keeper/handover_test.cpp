/*
 * Exercises the hand-over format in two layers: the header line alone, as strings parsed and
 * formatted, and then whole messages read through a real pipe. The fixture owns both pipe ends,
 * and whether a test closes the write end decides if the reader meets an end of input or a writer
 * that stays silent.
 */
#include "keeper/handover.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "process/process.h"

namespace pictoclip {

// Lives in the header's own namespace, so that GoogleTest finds it when it prints a mismatch.
void PrintTo(const HandOverHeader &header, std::ostream *os)
{
    *os << "sender " << header.senderPid << ", time " << header.time << ", length "
        << header.length;
}

}  // namespace pictoclip

namespace {

using pictoclip::HandOverHeader;

struct HeaderCase {
    const char *name;
    std::string line;
    std::optional<HandOverHeader> header;  // nothing: refused
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class HandOverHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HandOverHeaderTest, Parses)
{
    const HeaderCase &c = GetParam();
    EXPECT_EQ(c.header, pictoclip::ParseHandOverHeader(c.line));
}

// The fields after the version 2 are sender, time and length. The limits are tested from both
// sides: 16777216 (16 << 20) is accepted as a length and one more is refused; 4294967295, the
// largest 32-bit value, is accepted as a time and one more is refused.
INSTANTIATE_TEST_SUITE_P(
    HandOver, HandOverHeaderTest,
    testing::Values(HeaderCase{"Plain", "pictoclip-keeper 2 4242 123456 59\n",
                               HandOverHeader{4242, 123456, 59}},
                    HeaderCase{"LargestText", "pictoclip-keeper 2 7 1 16777216\n",
                               HandOverHeader{7, 1, 16u << 20}},
                    HeaderCase{"LatestTime", "pictoclip-keeper 2 7 4294967295 59\n",
                               HandOverHeader{7, 4294967295u, 59}},
                    HeaderCase{"TooLong", "pictoclip-keeper 2 7 1 16777217\n", std::nullopt},
                    HeaderCase{"NoLineEnd", "pictoclip-keeper 2 7 1 59", std::nullopt},
                    HeaderCase{"TextAfterLineEnd", "pictoclip-keeper 2 7 1 59\nx", std::nullopt},
                    HeaderCase{"OtherVersion", "pictoclip-keeper 1 7 59\n", std::nullopt},
                    HeaderCase{"NoTime", "pictoclip-keeper 2 7 59\n", std::nullopt},
                    // CurrentTime would take the clipboard from whoever copied last.
                    HeaderCase{"TimeZero", "pictoclip-keeper 2 7 0 59\n", std::nullopt},
                    HeaderCase{"TimeOverflows", "pictoclip-keeper 2 7 4294967296 59\n",
                               std::nullopt},
                    HeaderCase{"SignedLength", "pictoclip-keeper 2 7 1 +59\n", std::nullopt},
                    HeaderCase{"NegativeSender", "pictoclip-keeper 2 -7 1 59\n", std::nullopt},
                    HeaderCase{"ZeroSender", "pictoclip-keeper 2 0 1 59\n", std::nullopt},
                    HeaderCase{"LengthOverflows",
                               "pictoclip-keeper 2 7 1 99999999999999999999999\n", std::nullopt},
                    HeaderCase{"ExtraField", "pictoclip-keeper 2 7 1 59 1\n", std::nullopt},
                    HeaderCase{"Empty", "", std::nullopt},
                    HeaderCase{"Garbage", "hello\n", std::nullopt}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

TEST(HandOver, HeaderRoundTrips)
{
    // Three different values, so that two fields swapped on one side only would show.
    const HandOverHeader header{.senderPid = 123, .time = 678, .length = 45};
    EXPECT_EQ(header, pictoclip::ParseHandOverHeader(pictoclip::FormatHandOverHeader(header)));
}

// A pipe whose write end is written with `bytes` and then closed (or kept
// open, to stand for a writer that says no more).
class HandOverRead : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, pipe(fds)); }
    void TearDown() override
    {
        close(fds[0]);
        closeWriter();
    }
    // Nothing reads while this writes, so the bytes must fit in the pipe's buffer or the call
    // would block.
    void write(const std::string &bytes) { ASSERT_TRUE(pictoclip::WriteAll(fds[1], bytes)); }
    void closeWriter()
    {
        if (fds[1] >= 0)
            close(fds[1]);
        // Marks the end as closed, so that TearDown does not close the number again after a test
        // has done so.
        fds[1] = -1;
    }
    // The text read, once its time has been checked.
    std::optional<std::string> read(long sender)
    {
        const auto handOver = pictoclip::ReadHandOver(fds[0], sender, 50);
        if (!handOver)
            return std::nullopt;
        // Not an ASSERT, because those return without a value and so compile only in functions
        // returning void.
        EXPECT_EQ(kTime, handOver->time);
        return handOver->text;
    }
    static std::string header(long sender, std::size_t length)
    {
        return pictoclip::FormatHandOverHeader({sender, kTime, length});
    }
    // Must not be zero, a time the parser refuses.
    static constexpr std::uint32_t kTime = 987654;

    int fds[2] = {-1, -1};
};

TEST_F(HandOverRead, TakesTheTextAfterTheHeader)
{
    const std::string text = "<font style='font-size:20pt;font-family:Wingdings'>A</font>";
    write(header(42, text.size()) + text);
    closeWriter();
    EXPECT_EQ(text, read(42));
}

TEST_F(HandOverRead, StopsAtTheLengthWithTheWriterStillOpen)
{
    // With the write end open no end of input arrives, so only the length of 3 can tell the reader
    // it is done.
    write(header(42, 3) + "abc");
    EXPECT_EQ("abc", read(42));
}

TEST_F(HandOverRead, TakesATextLargerThanAPipeHolds)
{
    // Well above the 65536 bytes a Linux pipe holds by default, so writing it all before reading
    // would block for ever; hence the child process.
    const std::string text(300000, 'x');
    // The reader must drain while the writer writes.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        close(fds[0]);
        const bool written = pictoclip::WriteAll(fds[1], header(42, text.size()) + text);
        // Leaves at once, without running the rest of the test or the exit handlers copied from
        // the parent.
        _exit(written ? 0 : 1);
    }
    // While the parent held its own copy of the write end, a child that died early would not cause
    // an end of input.
    closeWriter();
    EXPECT_EQ(text, read(42));
    // Starts as a failure, so that a waitpid that stores nothing is not taken for a clean exit.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(0, status);
}

TEST_F(HandOverRead, RefusesAnotherSender)
{
    // The text is complete and the header well formed, which leaves the sender, 41 against 42, as
    // the only ground for refusal.
    write(header(41, 3) + "abc");
    closeWriter();
    EXPECT_EQ(std::nullopt, read(42));
}

TEST_F(HandOverRead, RefusesATextCutShort)
{
    // The header promises 10 bytes, but the input ends after 3.
    write(header(42, 10) + "abc");
    closeWriter();
    EXPECT_EQ(std::nullopt, read(42));
}

TEST_F(HandOverRead, GivesUpOnAWriterThatSendsNothing)
{
    // Nothing is written and the write end stays open, so the reader has to stop by its own limit.
    EXPECT_EQ(std::nullopt, read(42));
}

TEST_F(HandOverRead, GivesUpOnAHeaderThatNeverEnds)
{
    // These bytes hold no line end and the writer stays open, so the header can neither be
    // completed nor cut off by an end of input.
    write(std::string(100, 'p'));
    EXPECT_EQ(std::nullopt, read(42));
}

}  // namespace
