#include "settings/windows_replace.h"

#include <windows.h>

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

bool IsFile(const fs::path &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MoveOver(const fs::path &from, const fs::path &to)
{
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

ReplaceOutcome RecoverFailedReplace(const fs::path &target, const fs::path &replacement,
                                    const fs::path &backup)
{
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the old file stands under the
    // backup name, the new one under its own. Put the old one back.
    if (IsFile(backup)) {
        if (MoveOver(backup, target)) {
            DeleteFileW(replacement.c_str());
            return ReplaceOutcome::OldKept;
        }
        if (MoveOver(replacement, target)) {
            DeleteFileW(backup.c_str());
            return ReplaceOutcome::Stored;
        }
        return ReplaceOutcome::Failed;
    }
    // ERROR_UNABLE_TO_REMOVE_REPLACED, ERROR_UNABLE_TO_MOVE_REPLACEMENT with
    // a backup name, and errors before any move, leave both files as they
    // were: the new one may go. Without a backup name the second leaves only
    // the new file, which must then take the old one's place.
    if (IsFile(target)) {
        DeleteFileW(replacement.c_str());
        return ReplaceOutcome::OldKept;
    }
    return MoveOver(replacement, target) ? ReplaceOutcome::Stored : ReplaceOutcome::Failed;
}

}  // namespace pictoclip
