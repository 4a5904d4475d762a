#pragma once

// What the writer in file_io.cpp asks of the system, one implementation per
// system (file_io_linux.cpp, file_io_win.cpp). Every call a write is made of
// asks the fault seam (write_faults.h) first and, when told to, fails as a
// full disk would, so that the writer reads as its algorithm.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/file_io.h"

namespace pictoclip::file_io {

// How long a write waits for another copy of the program to finish its own,
// and how often it calls back meanwhile.
inline constexpr std::chrono::seconds kLockWait{10};
inline constexpr std::chrono::milliseconds kLockWaitCallback{10};

// One save's time to wait for others (another copy's lock, a program that
// holds the file), kLockWait in all, whatever it waits for; `whileWaiting`
// is called every kLockWaitCallback meanwhile.
class WaitBudget {
public:
    explicit WaitBudget(LockWait whileWaiting = {});

    // Waits `moment`, calling back when due; false once the budget is spent.
    bool Pause(std::chrono::milliseconds moment = std::chrono::milliseconds(1));

private:
    LockWait whileWaiting_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::steady_clock::time_point callBack_;
};

// Whether a read or an open failed only because another program holds the
// file for now: a lease being broken on Linux, a sharing violation on Windows.
bool IsHeld(const std::system_error &error);

// ReadFileBytes, tried again while another program holds the file, for as
// long as `wait` allows.
std::optional<std::string> ReadWhenFree(const std::filesystem::path &path, WaitBudget &wait);

enum class Replaced {
    Stored,
    // No new file can take the old one's place, but the old one may be
    // written where it stands.
    InPlace,
    Refused,
    // The file was missing, and another copy of the program has created it
    // since, or a symbolic link has taken its name: the edit must start
    // again from what the name now leads to.
    Raced,
};

// Puts a new file holding `content` (its pieces one after the other) in the
// place of `target`, or creates it
// where no file is, and only there. Refuses a file that may not be written:
// no regular file, read-only.
Replaced ReplaceWithNewFile(const std::filesystem::path &target,
                            std::span<const std::string_view> content);

// Held while one copy of the program edits the file, so that no other copy
// edits it meanwhile. A missing file has nothing to lock: its creation is
// exclusive instead (Replaced::Raced). Where the file system has no locks,
// the edit goes on unlocked.
// While it lives, a write past the process's file-size limit fails as any
// refused write does, instead of ending the program.
class EditLock {
public:
    explicit EditLock(const std::filesystem::path &target);
    ~EditLock();
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;

    // False when another copy holds it for longer than `wait` allows.
    bool Take(WaitBudget &wait);

private:
    struct State;  // each system's own
    std::unique_ptr<State> state_;
};

// The file an in-place write rewrites, opened for writing; a program that
// holds it is waited for as long as `wait` allows.
class InPlaceFile {
public:
    InPlaceFile(const std::filesystem::path &target, WaitBudget &wait);
    ~InPlaceFile();
    InPlaceFile(const InPlaceFile &) = delete;
    InPlaceFile &operator=(const InPlaceFile &) = delete;

    explicit operator bool() const;
    // Writes the pieces one after the other from `offset` on, in one call
    // where the system allows it.
    bool Write(std::uint64_t offset, std::span<const std::string_view> pieces);
    bool Cut(std::uint64_t size);
    bool Flush();
    bool Close();

private:
    struct State;  // each system's own
    std::unique_ptr<State> state_;
};

// Reads a regular file whose size was seen as `size` through `readSome`,
// which reads up to the count it is given, answers 0 at the end, and throws
// on failure. One allocation of the size seen; a file that grew since is
// read on, to kMaxFileBytes.
std::string ReadSeenSize(std::size_t size,
                         const std::function<std::size_t(char *, std::size_t)> &readSome);

// A name in `folder` that no other copy of the program will pick.
std::filesystem::path TemporaryName(const std::filesystem::path &folder);

std::filesystem::path FolderOf(const std::filesystem::path &file);

}  // namespace pictoclip::file_io
