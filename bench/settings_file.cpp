// Load and save of a settings file at the size limit: time and peak memory,
// beside the floor of any save of a file that size: one write, flush and
// rename of it in the same folder. Each measurement runs in a child process
// of its own, so that its peak resident set is its own; a child that only
// starts gives the baseline. Then the load of the file the program itself
// writes, which is all a user's file holds, and the read of its text alone.
// usage: settings_file FOLDER [RUNS]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "settings/file_io.h"
#include "settings/profile_text.h"
#include "settings/settings.h"

namespace fs = std::filesystem;
using namespace pictoclip;

namespace {

struct Sample {
    double ms;
    double peakMiB;
};

// Writes `bytes` of the file a block at a time, so that this process stays small.
void MakeFile(const fs::path &file, const std::string &head, const std::string &unit,
              std::uintmax_t bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << head;
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    std::uintmax_t left = bytes - head.size();
    while (left > 0) {
        const std::size_t n = std::min<std::uintmax_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs `work`, which says how many milliseconds its measured part took, in a
// child process.
Sample InChild(const std::function<double()> &work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const double ms = work();
        (void)!write(pipeFds[1], &ms, sizeof ms);
        _exit(0);
    }
    close(pipeFds[1]);
    double ms = -1;
    (void)!read(pipeFds[0], &ms, sizeof ms);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "a measurement failed\n");
    return {ms, usage.ru_maxrss / 1024.0};
}

template <typename Fn>
double Timed(const Fn &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return Since(start);
}

// The least any save of `bytes` bytes costs: one write of them to a new file
// beside `file`, flushed, and renamed over a copy of it.
double OneWriteFloor(const fs::path &file, std::uintmax_t bytes)
{
    const std::string content(static_cast<std::size_t>(bytes), 'x');
    const fs::path temp = file.parent_path() / ".floor.tmp";
    const fs::path target = file.parent_path() / "floor.ini";
    return Timed([&] {
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, content.data(), content.size()) != ssize_t(content.size()) ||
            fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0)
            std::exit(1);
    });
}

Sample Median(std::vector<Sample> samples)
{
    auto mid = [&](auto key) {
        std::sort(samples.begin(), samples.end(),
                  [&](const Sample &a, const Sample &b) { return key(a) < key(b); });
        return key(samples[samples.size() / 2]);
    };
    const double ms = mid([](const Sample &s) { return s.ms; });
    const double mib = mid([](const Sample &s) { return s.peakMiB; });
    return {ms, mib};
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const fs::path folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const fs::path file = folder / "pictoclip.ini";
    // Just under the limit, so that a save still fits.
    const std::uintmax_t size = kMaxFileBytes - 64;

    struct Kind {
        const char *name;
        std::string head;
        std::string unit;
    };
    const Kind kinds[] = {
        {"line ends only", "[Form]\nLeft=1\n", "\n"},
        {"one long comment", "[Form]\nLeft=1\n;", "x"},
        {"one long value", "[Form]\nLeft=", "x"},
        {"short keys", "[Form]\nLeft=1\n", "k=v\n"},
        {"UTF-16 line ends", std::string("\xFF\xFE[\0F\0o\0r\0m\0]\0\r\0\n\0", 18),
         std::string("\r\0\n\0", 4)},
        // Shapes that make a reader look again and again: lines that begin
        // as a missing key does, headers that never close, sections by the
        // million.
        {"lines of a key's first letter, one case", "[Form]\n", "l\n"},
        {"lines of a key's first letter, both cases", "[Form]\n", "l\nT\n"},
        {"indented key letters", "[Form]\n", "  l\n"},
        {"keys that almost match", "[Form]\n", "Lef=1\n"},
        {"unclosed headers", "[Form]\nLeft=1\n", "[x\n"},
        {"empty sections", "[Form]\nLeft=1\n", "[s]\n"},
        {"headers of the keys' section", "[Form]\n", "[Form]\n"},
    };

    const Sample baseline = Median([&] {
        std::vector<Sample> s;
        for (int i = 0; i < runs; ++i) s.push_back(InChild([] { return 0.0; }));
        return s;
    }());
    std::printf(
        "| file (%.0f MiB) | load | load peak RSS | save | one-write floor | save ÷ floor "
        "| save peak RSS | save peak ÷ file |\n",
        double(size) / (1 << 20));
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Kind &kind : kinds) {
        std::vector<Sample> loads;
        std::vector<Sample> saves;
        std::vector<Sample> floors;
        for (int i = 0; i < runs; ++i) {
            MakeFile(file, kind.head, kind.unit, size);
            loads.push_back(InChild([&] { return Timed([&] { (void)LoadSettings(file); }); }));
            const SettingsToSave values{2, 3, "24"};
            saves.push_back(InChild([&] { return Timed([&] { SaveSettings(file, values); }); }));
            floors.push_back(InChild([&] { return OneWriteFloor(file, size); }));
        }
        const Sample load = Median(loads);
        const Sample save = Median(saves);
        const Sample floor = Median(floors);
        std::printf("| %s | %.0f ms | %.0f MiB | %.0f ms | %.0f ms | %.2f | %.0f MiB | %.2f |\n",
                    kind.name, load.ms, load.peakMiB, save.ms, floor.ms, save.ms / floor.ms,
                    save.peakMiB, (save.peakMiB - baseline.peakMiB) / (double(size) / (1 << 20)));
    }
    std::printf(
        "\nA child that only starts peaks at %.1f MiB; the last column is the save's "
        "peak above that, over the file's size. Medians of %d runs.\n",
        baseline.peakMiB, runs);

    // Too quick to time one at a time: each sample is a batch's mean.
    const std::string own = "[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << own;
    constexpr int kLoads = 20000;
    constexpr int kReads = 1000000;
    static constexpr ProfileName names[] = {{"Form", "Left"}, {"Form", "Top"}, {"Font", "Size"}};
    std::vector<Sample> loads;
    std::vector<Sample> reads;
    std::size_t sink = 0;
    for (int i = 0; i < runs; ++i) {
        loads.push_back({Timed([&] {
                             for (int n = 0; n < kLoads; ++n) sink += LoadSettings(file).size;
                         }) * 1000 /
                             kLoads,
                         0});
        reads.push_back({Timed([&] {
                             for (int n = 0; n < kReads; ++n)
                                 sink += ReadProfileStrings(own, names)[2].size();
                         }) * 1e6 /
                             kReads,
                         0});
    }
    std::printf("\n| file (%zu bytes) | load | read of its text |\n|---|---|---|\n", own.size());
    std::printf("| the program's own | %.1f µs | %.0f ns |\n", Median(loads).ms, Median(reads).ms);
    std::printf(
        "\nThe load opens and reads the file (means of %d); the read is ReadProfileStrings "
        "of the three names over the text in memory (means of %d). Medians of %d runs.\n",
        kLoads, kReads, runs);
    if (sink == 0)
        std::printf("\n");
    fs::remove(file);
    fs::remove(folder / "floor.ini");
    return 0;
}
