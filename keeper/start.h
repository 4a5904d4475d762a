#pragma once

#include <string>
#include <string_view>
#include <vector>

// How PictoClip starts its keeper as it closes. Standard C++ and POSIX only.
namespace pictoclip {

// Starts `program` detached from this process: in a session of its own, in
// "/", with every signal at its default (but glibc's own two) and none
// blocked, `environment` (NAME=value entries) as its whole environment,
// `input` on its standard input, a pipe as its standard output, /dev/null as
// its standard error and no other descriptor. True once it has written "1"
// on that pipe, all within `timeoutMs`; false when a call fails, it ends or
// says anything else first, or the time is up. Leaves this process's signal
// handling as it was: a keeper that ends before it has read its input is a
// failure here, not a SIGPIPE.
bool StartKeeper(const std::string &program, const std::vector<std::string> &environment,
                 std::string_view input, int timeoutMs);

// The NAME=value entries of `environment` (null-terminated, as `environ`),
// with `name` set to `value` whether or not it was there before.
std::vector<std::string> EnvironmentWith(const char *const *environment, std::string_view name,
                                         std::string_view value);

}  // namespace pictoclip
