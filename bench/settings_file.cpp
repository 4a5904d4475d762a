// Load and save of a settings file at the size limit: time and peak memory.
// Each measurement runs in a child process of its own, so that its peak
// resident set is its own; a child that only starts gives the baseline.
// usage: settings_file FOLDER [RUNS]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/file_io.h"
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

template <typename Fn>
Sample InChild(const Fn &work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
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
        {"short keys", "[Form]\nLeft=1\n", "k=v\n"},
        {"UTF-16 line ends", std::string("\xFF\xFE[\0F\0o\0r\0m\0]\0\r\0\n\0", 18),
         std::string("\r\0\n\0", 4)},
    };

    const Sample baseline = Median([&] {
        std::vector<Sample> s;
        for (int i = 0; i < runs; ++i) s.push_back(InChild([] {}));
        return s;
    }());
    std::printf("| file (%.0f MiB) | load | load peak RSS | save | save peak RSS |\n",
                double(size) / (1 << 20));
    std::printf("|---|---|---|---|---|\n");
    for (const Kind &kind : kinds) {
        std::vector<Sample> loads;
        std::vector<Sample> saves;
        for (int i = 0; i < runs; ++i) {
            MakeFile(file, kind.head, kind.unit, size);
            loads.push_back(InChild([&] { (void)LoadSettings(file); }));
            saves.push_back(InChild([&] { SaveSettings(file, 2, 3, "24"); }));
        }
        const Sample load = Median(loads);
        const Sample save = Median(saves);
        std::printf("| %s | %.0f ms | %.0f MiB | %.0f ms | %.0f MiB |\n", kind.name, load.ms,
                    load.peakMiB, save.ms, save.peakMiB);
    }
    std::printf("\nA child that only starts peaks at %.1f MiB. Median of %d runs.\n",
                baseline.peakMiB, runs);
    fs::remove(file);
    return 0;
}
