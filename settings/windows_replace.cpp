#include "settings/windows_replace.h"

#include <windows.h>

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

bool Exists(const fs::path &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MoveOver(const fs::path &from, const fs::path &to)
{
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

ReplaceOutcome RecoverFailedReplace(const fs::path &target, const fs::path &replacement,
                                    const fs::path &backup, unsigned long error)
{
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the old file stands under the
    // backup name, the new one under its own.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && !Exists(target) && Exists(backup)) {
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
    // With a backup name, ERROR_UNABLE_TO_MOVE_REPLACEMENT and
    // ERROR_UNABLE_TO_REMOVE_REPLACED leave both files as they were; without
    // one the first leaves only the new file. Whatever the error, the new
    // file is thrown away only while the old one still stands.
    if (Exists(target)) {
        DeleteFileW(replacement.c_str());
        return ReplaceOutcome::OldKept;
    }
    if (Exists(backup) && MoveOver(backup, target)) {
        DeleteFileW(replacement.c_str());
        return ReplaceOutcome::OldKept;
    }
    return MoveOver(replacement, target) ? ReplaceOutcome::Stored : ReplaceOutcome::Failed;
}

}  // namespace pictoclip
