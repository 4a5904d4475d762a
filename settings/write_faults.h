#pragma once

namespace pictoclip {

// The steps of a write, in the order they happen.
enum class WriteStep {
    Lock,
    CreateTemporary,
    Write,
    CopyAttributes,
    Flush,
    Close,
    Rename,
    // Used instead of the temporary file where the file cannot be replaced
    // but may be written: a folder that refuses new files, a file with other
    // names (hard links), attributes that a new file could not carry.
    OpenInPlace,
    WriteInPlace,
    TruncateInPlace,
};

// Asked before each step of every write; true makes that step fail as a
// full disk would. The program's own definition (write_faults.cpp) always
// answers no; the settings tests link one of their own instead, which is
// how they reach every way a write can fail.
bool WriteStepFails(WriteStep step);

}  // namespace pictoclip
