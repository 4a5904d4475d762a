#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <system_error>

#include "settings/file_io_platform.h"
#include "settings/windows_replace.h"
#include "settings/write_faults.h"

namespace fs = std::filesystem;

namespace pictoclip::file_io {
namespace {

// True, with the last error set as a full disk sets it, when the fault seam fails `step`.
bool Faulted(WriteStep step)
{
    if (!WriteStepFails(step))
        return false;
    SetLastError(ERROR_DISK_FULL);
    return true;
}

// How long a call that another program's hold on the file refuses is tried
// again: a virus scanner or a sync client opens a file for a moment after
// each change, sharing nothing.
constexpr std::chrono::milliseconds kBusyFor{1000};

bool IsBusy(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Calls `attempt` until it succeeds, fails otherwise than by another
// program's hold on the file, or kBusyFor has passed; its last answer.
template <typename Attempt>
auto WhileBusy(Attempt attempt) -> decltype(attempt())
{
    const auto deadline = std::chrono::steady_clock::now() + kBusyFor;
    for (;;) {
        auto result = attempt();
        const DWORD error = GetLastError();
        if (result || !IsBusy(error) || std::chrono::steady_clock::now() > deadline) {
            SetLastError(error);
            return result;
        }
        Sleep(10);
    }
}

bool WriteAll(HANDLE file, std::string_view content)
{
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0)
            return false;
        content.remove_prefix(written);
    }
    return true;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void Reset(HANDLE h)
    {
        Close();
        h_ = h;
    }
    bool Close()
    {
        const bool ok = !*this || CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// The existing file opened as asked, tried again while another program holds it.
HANDLE OpenWhileBusy(const fs::path &path, DWORD access, DWORD sharing)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    WhileBusy([&] {
        file = CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    return file;
}

bool HasOtherNames(const fs::path &target)
{
    Handle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
}

// A new file beside the target that shares nothing, so that no other program
// reads it half written. Removed unless it has taken the target's place.
class TemporaryFile {
public:
    ~TemporaryFile()
    {
        if (!path_.empty()) {
            file_.Close();
            DeleteFileW(path_.c_str());
        }
    }

    // False, with the last error saying why, when no new file can be made in `folder`.
    bool Create(const fs::path &folder)
    {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            if (Faulted(WriteStep::CreateTemporary))
                return false;
            const fs::path name = TemporaryName(folder);
            file_.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_) {
                path_ = name;
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS)
                return false;
        }
        return false;
    }

    bool Write(std::span<const std::string_view> content)
    {
        if (Faulted(WriteStep::Write))
            return false;
        for (const std::string_view piece : content) {
            if (!WriteAll(file_.get(), piece))
                return false;
        }
        return true;
    }

    bool Flush() { return !Faulted(WriteStep::Flush) && FlushFileBuffers(file_.get()); }

    bool Close()
    {
        const bool faulted = Faulted(WriteStep::Close);
        return file_.Close() && !faulted;
    }

    // Set by name, so only once the handle, which shares nothing, is closed.
    // ReplaceFileW is documented to carry them over too, but not every
    // implementation of it does.
    bool CarryAttributes(DWORD attributes)
    {
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD carried = attributes & kept;
        return !Faulted(WriteStep::CopyAttributes) &&
               SetFileAttributesW(path_.c_str(), carried ? carried : FILE_ATTRIBUTE_NORMAL);
    }

    // Fails with ERROR_ALREADY_EXISTS when a file has the target's name.
    bool MoveTo(const fs::path &target)
    {
        if (Faulted(WriteStep::Rename) || !WhileBusy([&] {
                return MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            }))
            return false;
        path_.clear();
        return true;
    }

    // Gives its content to the target, which keeps its own security. With a
    // backup name every failure leaves a copy of the old file that can be
    // put back.
    Replaced ReplaceOver(const fs::path &target)
    {
        if (Faulted(WriteStep::Rename))
            return Replaced::Refused;
        const fs::path backup = TemporaryName(FolderOf(target));
        // Another program's hold on either file refuses the replace before
        // anything is moved (no backup made, the new file where it was):
        // only then is it tried again.
        const bool replaced = WhileBusy([&] {
            if (ReplaceFileW(target.c_str(), path_.c_str(), backup.c_str(),
                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
                return true;
            const DWORD error = GetLastError();
            const bool nothingMoved =
                GetFileAttributesW(backup.c_str()) == INVALID_FILE_ATTRIBUTES &&
                GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
            const bool held = IsBusy(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
            SetLastError(nothingMoved && held ? ERROR_SHARING_VIOLATION : ERROR_GEN_FAILURE);
            return false;
        });
        if (replaced) {
            path_.clear();
            DeleteFileW(backup.c_str());
            return Replaced::Stored;
        }
        const ReplaceOutcome outcome = RecoverFailedReplace(target, path_, backup);
        // The recovery has put each file where it belongs.
        path_.clear();
        switch (outcome) {
            case ReplaceOutcome::Stored:
                return Replaced::Stored;
            case ReplaceOutcome::OldKept:
                return Replaced::InPlace;
            case ReplaceOutcome::Failed:
                break;
        }
        return Replaced::Refused;
    }

private:
    fs::path path_;
    Handle file_;
};

}  // namespace

bool IsHeld(const std::system_error &error)
{
    return error.code().category() == std::system_category() &&
           IsBusy(static_cast<DWORD>(error.code().value()));
}

Replaced ReplaceWithNewFile(const fs::path &target, std::span<const std::string_view> content)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return Replaced::Refused;
    // A new file would leave the other names with the old content.
    if (exists && HasOtherNames(target))
        return Replaced::InPlace;

    TemporaryFile temp;
    if (!temp.Create(FolderOf(target)))
        return exists && GetLastError() == ERROR_ACCESS_DENIED ? Replaced::InPlace
                                                               : Replaced::Refused;
    if (!temp.Write(content) || !temp.Flush() || !temp.Close())
        return Replaced::Refused;
    if (!exists) {
        if (temp.MoveTo(target))
            return Replaced::Stored;
        return GetLastError() == ERROR_ALREADY_EXISTS ? Replaced::Raced : Replaced::Refused;
    }
    if (!temp.CarryAttributes(attributes))
        return Replaced::Refused;
    return temp.ReplaceOver(target);
}

// What names the file's lock: its folder as the system spells it (one
// spelling for the ways of writing it: case, short names), then its name,
// upper-cased as the system folds case, letters outside ASCII included.
std::wstring LockKey(const fs::path &target)
{
    std::error_code ec;
    const fs::path full = fs::absolute(target, ec).make_preferred();
    std::wstring key = full.parent_path().wstring();
    const Handle folder(CreateFileW(key.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring spelled(32768, L'\0');
    const DWORD length =
        folder ? GetFinalPathNameByHandleW(folder.get(), spelled.data(), DWORD(spelled.size()),
                                           FILE_NAME_NORMALIZED)
               : 0;
    if (length > 0 && length < spelled.size())
        key = spelled.substr(0, length);
    key += L"\\" + full.filename().wstring();
    std::wstring upper(key.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.c_str(), int(key.size()),
                      upper.data(), int(upper.size()), nullptr, nullptr, 0) == int(key.size()))
        return upper;
    for (wchar_t &c : key) c = wchar_t(std::towupper(c));
    return key;
}

// A mutex named after the file: the file itself is replaced by every write,
// so a lock on it would not outlive the rename. Where no mutex can be made,
// the edit goes on unlocked.
struct EditLock::State {
    HANDLE mutex = nullptr;
    bool held = false;
};

EditLock::EditLock(const fs::path &target) : state_(std::make_unique<State>())
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const wchar_t c : LockKey(target)) hash = (hash ^ std::uint16_t(c)) * 1099511628211ull;
    wchar_t name[64];
    for (const wchar_t *space : {L"Global", L"Local"}) {
        swprintf(name, 64, L"%ls\\PictoClip.settings.%016llx", space,
                 static_cast<unsigned long long>(hash));
        state_->mutex = CreateMutexW(nullptr, FALSE, name);
        if (state_->mutex)
            break;
    }
}

EditLock::~EditLock()
{
    if (state_->held)
        ReleaseMutex(state_->mutex);
    if (state_->mutex)
        CloseHandle(state_->mutex);
}

bool EditLock::Take(WaitBudget &wait)
{
    if (Faulted(WriteStep::Lock))
        return false;
    if (!state_->mutex)
        return true;
    for (;;) {
        const DWORD waited =
            WaitForSingleObject(state_->mutex, static_cast<DWORD>(kLockWaitCallback.count()));
        // An abandoned mutex is ours now: its holder ended, and each of its
        // writes either happened whole or not at all.
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            state_->held = true;
            return true;
        }
        if (waited != WAIT_TIMEOUT || !wait.Pause(std::chrono::milliseconds(0)))
            return false;
    }
}

struct InPlaceFile::State {
    Handle file;
};

// Opened for writing, sharing nothing.
InPlaceFile::InPlaceFile(const fs::path &target, WaitBudget &wait)
    : state_(std::make_unique<State>())
{
    if (Faulted(WriteStep::OpenInPlace))
        return;
    do {
        state_->file.Reset(OpenWhileBusy(target, GENERIC_WRITE, 0));
    } while (!state_->file && IsBusy(GetLastError()) && wait.Pause());
}

InPlaceFile::~InPlaceFile() = default;

InPlaceFile::operator bool() const
{
    return bool(state_->file);
}

bool InPlaceFile::Write(std::uint64_t offset, std::span<const std::string_view> pieces)
{
    if (Faulted(WriteStep::WriteInPlace))
        return false;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(state_->file.get(), to, nullptr, FILE_BEGIN))
        return false;
    // A gathering write wants whole pages of unbuffered memory. What fits a
    // few pages goes out joined, in one call, as the gathered write makes it
    // elsewhere; more, piece by piece, sparing a copy of a large file.
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    if (pieces.size() > 1 && size <= (64u << 10)) {
        std::string joined;
        for (const std::string_view piece : pieces) joined += piece;
        return WriteAll(state_->file.get(), joined);
    }
    for (const std::string_view piece : pieces) {
        if (!WriteAll(state_->file.get(), piece))
            return false;
    }
    return true;
}

bool InPlaceFile::Cut(std::uint64_t size)
{
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    return !Faulted(WriteStep::TruncateInPlace) &&
           SetFilePointerEx(state_->file.get(), to, nullptr, FILE_BEGIN) &&
           SetEndOfFile(state_->file.get());
}

bool InPlaceFile::Flush()
{
    return !Faulted(WriteStep::Flush) && FlushFileBuffers(state_->file.get());
}

bool InPlaceFile::Close()
{
    return state_->file.Close();
}

}  // namespace pictoclip::file_io

namespace pictoclip {

std::optional<std::string> ReadFileBytes(const fs::path &path)
{
    using file_io::Handle;
    const Handle file(file_io::OpenWhileBusy(
        path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        throw std::system_error(static_cast<int>(error), std::system_category());
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    if (static_cast<std::uintmax_t>(size.QuadPart) > kMaxFileBytes)
        throw std::system_error(std::make_error_code(std::errc::file_too_large));
    auto readSome = [&](char *to, std::size_t n) {
        DWORD got = 0;
        if (!ReadFile(file.get(), to, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got,
                      nullptr))
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
        return static_cast<std::size_t>(got);
    };
    return file_io::ReadSeenSize(static_cast<std::size_t>(size.QuadPart), readSome);
}

}  // namespace pictoclip
