#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pictoclip {

#ifndef _WIN32
// Writes all of `content` to the descriptor, going on after signals; false
// on the first failure.
bool WriteAll(int fd, std::string_view content);
#endif

// A path as UTF-8 text, for messages (the standard's narrow form is the ANSI
// code page on Windows).
std::string PathToUtf8(const std::filesystem::path &path);

class SettingsError;

// The failure of a refused write, naming the file by its full path.
SettingsError UnableToWrite(const std::filesystem::path &path);

// Larger settings files are refused rather than read: no profile file of ours
// grows near this, and reading an arbitrary huge file would only exhaust memory.
inline constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The whole file; nothing when it does not exist. Throws std::system_error
// when it exists but cannot be read (or is over kMaxFileBytes), so that a
// writer never mistakes an unreadable file for an empty one.
std::optional<std::string> ReadFileBytes(const std::filesystem::path &path);

// The steps of a replace, in the order they happen (on Windows the
// attributes are copied by name, after the close).
enum class WriteStep {
    CreateTemporary,
    Write,
    CopyAttributes,
    Flush,
    Close,
    Rename,
    // Used instead of the temporary file when only the file itself is writable.
    OpenInPlace,
    WriteInPlace,
};

// Asked before each step; true makes that step fail as a full disk would.
using WriteStepHook = std::function<bool(WriteStep)>;

// Makes `path` hold exactly `content`, or leaves it as it was and throws
// SettingsError "Unable to write to <full path>". A symbolic link is followed
// and kept; the replaced file keeps its permissions (and owner, where allowed).
void ReplaceFileContents(const std::filesystem::path &path, std::string_view content,
                         const WriteStepHook &hook = {});

}  // namespace pictoclip
