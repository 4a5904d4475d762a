#pragma once

#include <filesystem>
#include <string_view>

// What the program's parts need of their own process, in standard C++ and
// the system's API: where the running program lives, and writing whole.
namespace pictoclip {

// The full path of the running program, with links resolved; empty when the
// system will not tell.
std::filesystem::path ExecutablePath();

#ifndef _WIN32
// What a symbolic link points to, however long; empty when it cannot be read.
std::filesystem::path ReadLink(const std::filesystem::path &link);

// Writes all of `content` to the descriptor, going on after signals; false
// on the first failure.
bool WriteAll(int fd, std::string_view content);
#endif

}  // namespace pictoclip
