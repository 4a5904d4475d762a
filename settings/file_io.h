#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/lock_wait.h"
#include "settings/splice.h"

namespace pictoclip {

// Larger settings files are neither read nor written: no profile file of ours
// grows near this, and reading an arbitrary huge file would only exhaust
// memory. A write that would cross it is refused, so that every file a write
// leaves can be read back.
inline constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The whole file; nothing when it does not exist. Throws std::system_error
// when it exists but cannot be read (or is over kMaxFileBytes), so that a
// writer never mistakes an unreadable file for an empty one, and
// std::bad_alloc when memory runs out.
std::optional<std::string> ReadFileBytes(const std::filesystem::path &path);

// ReadFileBytes, but a file that another program holds for now (a lease on
// Linux, a sharing violation on Windows) is waited for, up to ten seconds.
std::optional<std::string> ReadFileBytesOnceFree(const std::filesystem::path &path);

// Gives `edit` the file's bytes (empty when it does not exist) and makes the
// file hold what the splices it returns (in order, none overlapping) make of
// them, while no other copy of the program edits the same file; or leaves it
// as it was and throws WriteRefusedError with its full path. An unreadable
// file is refused before `edit` runs, since writing over it would lose what
// it holds. A symbolic link is followed and kept; the file keeps its owner,
// permissions (ACLs included), extended attributes and other names, and every
// state a crash can leave holds either the old or the new content (in place:
// the new content padded with blanks).
void EditFileContents(const std::filesystem::path &path,
                      const std::function<std::vector<Splice>(std::string_view)> &edit,
                      const LockWait &whileWaiting = {});

}  // namespace pictoclip
