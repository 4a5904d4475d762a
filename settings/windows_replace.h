#pragma once

#include <filesystem>

namespace pictoclip {

enum class ReplaceOutcome {
    Stored,   // the target holds the new content
    OldKept,  // the target holds its old content, and nothing else is left over
    Failed,   // neither could be put under the target's name: both copies are kept
};

// Puts right what a failed ReplaceFileW(target, replacement, backup) left,
// as its documentation describes the files after each failure, judged by
// the files themselves. Never deletes the last copy of either content.
ReplaceOutcome RecoverFailedReplace(const std::filesystem::path &target,
                                    const std::filesystem::path &replacement,
                                    const std::filesystem::path &backup);

}  // namespace pictoclip
