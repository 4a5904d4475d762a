// Stands in for pictoclip-keeper in the tests of its start. FAKE_KEEPER_MODE
// says what it does:
//   owns       reads its input to the end, writes what it found to the file
//              FAKE_KEEPER_REPORT, then says "1"
//   refuses    reads its input, says "0"
//   closes     reads its input, closes its output without a word
//   exits      ends at once, reading nothing
//   silent     reads its input, says nothing until its reader has gone
//   stalls     reads nothing, says nothing until its reader has gone
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, std::size_t(n));
    return bytes;
}

// Waits until whoever reads our standard output has let go of it.
void awaitReaderGone()
{
    pollfd wait{STDOUT_FILENO, 0, 0};
    poll(&wait, 1, 20000);
}

std::string link(const std::string &path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n < 0 ? std::string() : std::string(target, std::size_t(n));
}

// The open descriptors, in order of their numbers.
std::string descriptors()
{
    std::vector<int> found;
    DIR *folder = opendir("/proc/self/fd");
    while (dirent *entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(folder))
            found.push_back(std::atoi(entry->d_name));
    }
    closedir(folder);
    std::sort(found.begin(), found.end());
    std::string list;
    for (int fd : found) list += (list.empty() ? "" : " ") + std::to_string(fd);
    return list;
}

// The value of one "Name:\tvalue" line of /proc/self/status.
std::string status(const std::string &name)
{
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(name + ":\t", 0) == 0)
            return line.substr(name.size() + 2);
    }
    return {};
}

void report(const std::string &input)
{
    struct stat in;
    std::ostringstream out;
    out << "input=";
    for (char c : input) out << (c == '\n' ? "\\n" : std::string(1, c));
    out << '\n'
        << "input is a pipe=" << (fstat(STDIN_FILENO, &in) == 0 && S_ISFIFO(in.st_mode)) << '\n'
        << "session leader=" << (getsid(0) == getpid()) << '\n'
        << "folder=" << link("/proc/self/cwd") << '\n'
        << "descriptors=" << descriptors() << '\n'
        << "error output=" << link("/proc/self/fd/2") << '\n'
        << "blocked=" << status("SigBlk") << '\n'
        << "ignored=" << status("SigIgn") << '\n';
    for (char **entry = environ; *entry; ++entry) out << "environment=" << *entry << '\n';
    std::ofstream(std::getenv("FAKE_KEEPER_REPORT")) << out.str();
}

}  // namespace

int main()
{
    const char *mode = std::getenv("FAKE_KEEPER_MODE");
    const std::string m = mode ? mode : "";
    if (m == "exits")
        return 0;
    if (m == "stalls") {
        awaitReaderGone();
        return 0;
    }
    const std::string input = readAll(STDIN_FILENO);
    if (m == "owns") {
        report(input);
        return write(STDOUT_FILENO, "1", 1) == 1 ? 0 : 1;
    }
    if (m == "refuses")
        return write(STDOUT_FILENO, "0", 1) == 1 ? 0 : 1;
    if (m == "silent")
        awaitReaderGone();
    return 0;
}
