#include "settings/file_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "process/process.h"
#include "settings/settings_error.h"
#include "settings/write_faults.h"

#ifdef _WIN32
#include <windows.h>

#include <cwctype>

#include "settings/windows_replace.h"
#else
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

// How long a write waits for another copy of the program to finish its own.
constexpr std::chrono::seconds kLockWait{10};

enum class Outcome {
    Stored,
    // The file cannot be replaced by a new one, but may still be written where it stands.
    CannotReplace,
    Failed,
};

[[noreturn]] void RefuseWrite(const fs::path &path)
{
    throw UnableToWrite(path);
}

bool Fails(WriteStep step)
{
    return WriteStepFails(step);
}

std::optional<std::string> ReadFileOrNothing(const fs::path &path)
{
    try {
        return ReadFileBytes(path);
    } catch (const std::system_error &) {
        return std::nullopt;
    }
}

// The file a chain of symbolic links ends at; a loop is left for the open to refuse.
fs::path FollowLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

fs::path FolderOf(const fs::path &file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A name in `folder` that no other copy of the program will pick. It is
// short, so that a file whose own name is near the system's limit still gets
// one.
fs::path TemporaryName(const fs::path &folder)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned bits = std::random_device{}() ^ (counter++ * 0x9E3779B9u);
    std::string name = ".pc";
    for (int i = 0; i < 8; ++i, bits >>= 4) name += kHex[bits & 15];
    name += ".tmp";
    return folder / name;
}

// The blank that pads an in-place write: a space in the text's own code units.
std::string_view PaddingUnit(std::string_view content)
{
    return content.starts_with("\xFF\xFE") ? std::string_view("\x20\x00", 2) : " ";
}

// `count` bytes of padding made of `unit`, handed out a block at a time.
template <typename WriteFn>
bool WritePadding(std::size_t count, std::string_view unit, WriteFn write)
{
    if (count == 0)
        return true;
    std::string block;
    while (block.size() < (64u << 10)) block.append(unit);
    while (count > 0) {
        const std::size_t n = std::min(count, block.size());
        if (!write(std::string_view(block).substr(0, n)))
            return false;
        count -= n;
    }
    return true;
}

#ifdef _WIN32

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

// A mutex named after the file, held while one copy edits it: the file
// itself is replaced by every write, so a lock on it would not outlive the
// rename. Where no mutex can be made, the edit goes on unlocked.
class EditLock {
public:
    explicit EditLock(const fs::path &target)
    {
        std::error_code ec;
        std::wstring path = fs::absolute(target, ec).wstring();
        for (wchar_t &c : path) c = wchar_t(std::towupper(c));
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (const wchar_t c : path) hash = (hash ^ std::uint16_t(c)) * 1099511628211ull;
        wchar_t name[64];
        for (const wchar_t *space : {L"Global", L"Local"}) {
            swprintf(name, 64, L"%ls\\PictoClip.settings.%016llx", space,
                     static_cast<unsigned long long>(hash));
            mutex_ = CreateMutexW(nullptr, FALSE, name);
            if (mutex_)
                break;
        }
    }
    ~EditLock()
    {
        if (held_)
            ReleaseMutex(mutex_);
        if (mutex_)
            CloseHandle(mutex_);
    }
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;

    // False when another copy holds it for too long.
    bool Take()
    {
        if (!mutex_)
            return true;
        const DWORD wait = WaitForSingleObject(
            mutex_, static_cast<DWORD>(std::chrono::milliseconds(kLockWait).count()));
        // An abandoned mutex is ours now: its holder ended, and each of its
        // writes either happened whole or not at all.
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        return held_;
    }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

bool HasOtherNames(const fs::path &target)
{
    Handle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
}

// The file an in-place write rewrites, opened for writing and sharing nothing.
class InPlaceFile {
public:
    explicit InPlaceFile(const fs::path &target)
        : file_(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    explicit operator bool() const { return bool(file_); }
    bool Rewind() { return MoveTo(0); }
    bool Write(std::string_view bytes) { return WriteAll(file_.get(), bytes); }
    bool Cut(std::size_t size) { return MoveTo(size) && SetEndOfFile(file_.get()); }
    bool Flush() { return FlushFileBuffers(file_.get()); }
    bool Close() { return file_.Close(); }

private:
    bool MoveTo(std::size_t offset)
    {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN);
    }

    Handle file_;
};

#else

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    bool Close()
    {
        const bool ok = fd_ < 0 || close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// A lock on the folder that holds the file, held while one copy edits it:
// the file itself is replaced by every write, so a lock on it would not
// outlive the rename. Where the folder cannot be locked at all (no locks on
// its file system), the edit goes on unlocked.
class EditLock {
public:
    explicit EditLock(const fs::path &target)
        : folder_(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }

    // False when another copy holds it for too long.
    bool Take()
    {
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (folder_ && flock(folder_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    Descriptor folder_;  // closing it lets the lock go
};

mode_t CurrentUmask()
{
    // Read, not set and set back: another thread may be creating files.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Gives the new file the old one's owner and group, extended attributes,
// ACL and mode; false when any of them cannot be carried over.
bool CarryOver(const fs::path &target, const struct stat &old, int fd, const fs::path &temp)
{
    // Owner first: a change of owner drops set-id bits that the mode then sets.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now = {};
    if (fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        return false;
    const Descriptor source(open(target.c_str(), O_RDONLY | O_CLOEXEC));
    return source &&
           attr_copy_fd(target.c_str(), source.get(), temp.c_str(), fd, nullptr, nullptr) == 0 &&
           perm_copy_fd(target.c_str(), source.get(), temp.c_str(), fd, nullptr) == 0;
}

// Errors that say a new file cannot take the old one's place, though the old
// one may still be written.
bool MeansCannotReplace(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV ||
           error == ENAMETOOLONG;
}

// The file an in-place write rewrites, opened for writing.
class InPlaceFile {
public:
    explicit InPlaceFile(const fs::path &target) : fd_(open(target.c_str(), O_WRONLY | O_CLOEXEC))
    {
    }
    explicit operator bool() const { return bool(fd_); }
    bool Rewind() { return lseek(fd_.get(), 0, SEEK_SET) == 0; }
    bool Write(std::string_view bytes) { return WriteAll(fd_.get(), bytes); }
    bool Cut(std::size_t size) { return ftruncate(fd_.get(), static_cast<off_t>(size)) == 0; }
    bool Flush() { return fsync(fd_.get()) == 0; }
    bool Close() { return fd_.Close(); }

private:
    Descriptor fd_;
};

#endif

// Rewrites the file where it stands. A shorter content is padded with blanks
// to the old length first and cut only once that is on the disk, so a crash
// leaves the old bytes or the new values, never a piece of the old tail.
bool WriteInPlace(const fs::path &target, std::optional<std::string_view> known,
                  std::string_view content)
{
    std::optional<std::string> read;
    if (!known) {
        // Without the old bytes a failure could not be undone.
        read = ReadFileOrNothing(target);
        if (!read)
            return false;
        known = *read;
    }
    const std::string_view old = *known;
    if (Fails(WriteStep::OpenInPlace))
        return false;
    InPlaceFile file(target);
    if (!file)
        return false;
    auto writeFromStart = [&](std::string_view bytes, std::size_t padTo) {
        return file.Rewind() && file.Write(bytes) &&
               WritePadding(padTo - bytes.size(), PaddingUnit(bytes),
                            [&](std::string_view b) { return file.Write(b); });
    };
    bool ok = !Fails(WriteStep::WriteInPlace) &&
              writeFromStart(content, std::max(old.size(), content.size())) &&
              !Fails(WriteStep::Flush) && file.Flush();
    if (ok && content.size() < old.size())
        ok = !Fails(WriteStep::TruncateInPlace) && file.Cut(content.size()) && file.Flush();
    if (!ok && writeFromStart(old, old.size()))  // as far as the disk allows
        file.Cut(old.size());
    return file.Close() && ok;
}

#ifdef _WIN32

Outcome Replace(const fs::path &target, bool exists, DWORD attributes, std::string_view content)
{
    const fs::path folder = FolderOf(target);
    fs::path temp;
    Handle file;
    for (unsigned attempt = 0; attempt < 100 && !file; ++attempt) {
        if (Fails(WriteStep::CreateTemporary))
            return Outcome::Failed;
        temp = TemporaryName(folder);
        // Shares nothing, so no other program reads it half written.
        file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS)
            return GetLastError() == ERROR_ACCESS_DENIED ? Outcome::CannotReplace : Outcome::Failed;
    }
    if (!file)
        return Outcome::Failed;

    bool ok = !Fails(WriteStep::Write) && WriteAll(file.get(), content) &&
              !Fails(WriteStep::Flush) && FlushFileBuffers(file.get());
    const bool closeFails = Fails(WriteStep::Close);
    ok = file.Close() && !closeFails && ok;
    // Set by name, so only once our handle, which shares nothing, is closed.
    // ReplaceFileW is documented to carry them over too, but not every
    // implementation of it does.
    if (ok && exists) {
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD carried = attributes & kept;
        ok = !Fails(WriteStep::CopyAttributes) &&
             SetFileAttributesW(temp.c_str(), carried ? carried : FILE_ATTRIBUTE_NORMAL);
    }
    if (!ok || Fails(WriteStep::Rename)) {
        DeleteFileW(temp.c_str());
        return Outcome::Failed;
    }
    if (!exists) {
        if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return Outcome::Stored;
        DeleteFileW(temp.c_str());
        return Outcome::Failed;
    }
    // With a backup name every failure leaves a copy of the old file that
    // can be put back; ReplaceFileW keeps the old file's security too.
    const fs::path backup = TemporaryName(folder);
    if (ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        return Outcome::Stored;
    }
    switch (RecoverFailedReplace(target, temp, backup)) {
        case ReplaceOutcome::Stored:
            return Outcome::Stored;
        case ReplaceOutcome::OldKept:
            return Outcome::CannotReplace;
        case ReplaceOutcome::Failed:
            break;
    }
    return Outcome::Failed;
}

void Store(const fs::path &shown, const fs::path &target, std::optional<std::string_view> old,
           std::string_view content)
{
    if (content.size() > kMaxFileBytes)
        RefuseWrite(shown);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        RefuseWrite(shown);
    // A new file would leave the other names with the old content.
    const Outcome outcome = exists && HasOtherNames(target)
                                ? Outcome::CannotReplace
                                : Replace(target, exists, attributes, content);
    if (outcome == Outcome::Stored)
        return;
    if (outcome == Outcome::CannotReplace && exists && WriteInPlace(target, old, content))
        return;
    RefuseWrite(shown);
}

#else

// Writes a private temporary file beside the target and renames it over.
Outcome Replace(const fs::path &target, const struct stat *old, std::string_view content)
{
    const fs::path folder = FolderOf(target);
    fs::path temp;
    Descriptor fd;
    for (unsigned attempt = 0; attempt < 100 && !fd; ++attempt) {
        if (Fails(WriteStep::CreateTemporary))
            return Outcome::Failed;
        temp = TemporaryName(folder);
        // Readable by its owner only until it has the old file's permissions:
        // a crash must not leave a private file's copy open to all.
        fd.Reset(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd && errno != EEXIST)
            return MeansCannotReplace(errno) ? Outcome::CannotReplace : Outcome::Failed;
    }
    if (!fd)
        return Outcome::Failed;

    auto discard = [&](Outcome outcome) {
        fd.Close();
        unlink(temp.c_str());
        return outcome;
    };
    if (Fails(WriteStep::Write) || !WriteAll(fd.get(), content))
        return discard(Outcome::Failed);
    if (old) {
        if (Fails(WriteStep::CopyAttributes))
            return discard(Outcome::Failed);
        if (!CarryOver(target, *old, fd.get(), temp))
            return discard(Outcome::CannotReplace);
    } else if (fchmod(fd.get(), 0666 & ~CurrentUmask()) != 0) {
        return discard(Outcome::Failed);
    }
    if (Fails(WriteStep::Flush) || fsync(fd.get()) != 0)
        return discard(Outcome::Failed);
    const bool closeFails = Fails(WriteStep::Close);
    if (!fd.Close() || closeFails)
        return discard(Outcome::Failed);
    if (Fails(WriteStep::Rename))
        return discard(Outcome::Failed);
    if (rename(temp.c_str(), target.c_str()) != 0)
        return discard(old && MeansCannotReplace(errno) ? Outcome::CannotReplace : Outcome::Failed);

    // Makes the rename itself durable; a failure here changes nothing already done.
    if (const Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        (void)fsync(dir.get());
    return Outcome::Stored;
}

void Store(const fs::path &shown, const fs::path &target, std::optional<std::string_view> old,
           std::string_view content)
{
    if (content.size() > kMaxFileBytes)
        RefuseWrite(shown);
    struct stat st = {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        RefuseWrite(shown);
    if (exists &&
        (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        RefuseWrite(shown);
    // A new file would leave the other names with the old content.
    const Outcome outcome = exists && st.st_nlink > 1
                                ? Outcome::CannotReplace
                                : Replace(target, exists ? &st : nullptr, content);
    if (outcome == Outcome::Stored)
        return;
    if (outcome == Outcome::CannotReplace && exists && WriteInPlace(target, old, content))
        return;
    RefuseWrite(shown);
}

#endif

// Runs `store` while this copy holds the file's edit lock; refuses the write
// when another copy keeps it too long.
template <typename StoreFn>
void WhileLocked(const fs::path &shown, const fs::path &target, StoreFn store)
{
    EditLock lock(target);
    if (Fails(WriteStep::Lock) || !lock.Take())
        RefuseWrite(shown);
    try {
        store();
    } catch (const std::bad_alloc &) {
        RefuseWrite(shown);
    }
}

}  // namespace

std::string PathToUtf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

SettingsError UnableToWrite(const fs::path &path)
{
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return SettingsError("Unable to write to " + PathToUtf8(ec ? path : full));
}

std::optional<std::string> ReadFileBytes(const fs::path &path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (ec)
        throw std::system_error(ec);
    if (status.type() != fs::file_type::regular)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes)
        throw std::system_error(std::make_error_code(std::errc::file_too_large));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(std::make_error_code(std::errc::permission_denied));
    // One allocation of the size seen; a file that grew since is read on, to the limit.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    char more[4096];
    while (in && in.read(more, sizeof more).gcount() > 0) {
        bytes.append(more, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFileBytes)
            throw std::system_error(std::make_error_code(std::errc::file_too_large));
    }
    if (in.bad())
        throw std::system_error(std::make_error_code(std::errc::io_error));
    return bytes;
}

void ReplaceFileContents(const fs::path &path, std::string_view content)
{
    const fs::path target = FollowLinks(path);
    WhileLocked(path, target, [&] { Store(path, target, std::nullopt, content); });
}

void EditFileContents(const fs::path &path,
                      const std::function<std::string(std::string_view)> &edit)
{
    const fs::path target = FollowLinks(path);
    WhileLocked(path, target, [&] {
        std::optional<std::string> old;
        try {
            old = ReadFileBytes(target);
        } catch (const std::system_error &) {
            RefuseWrite(path);
        }
        const std::string content = edit(old ? std::string_view(*old) : std::string_view());
        Store(path, target, old ? std::optional<std::string_view>(*old) : std::nullopt, content);
    });
}

}  // namespace pictoclip
