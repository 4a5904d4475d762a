#include <acl/libacl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "process/process.h"
#include "settings/file_io_platform.h"
#include "settings/write_faults.h"

namespace fs = std::filesystem;

namespace pictoclip::file_io {
namespace {

// True, with errno set as a full disk sets it, when the fault seam fails `step`.
bool Faulted(WriteStep step)
{
    if (!WriteStepFails(step))
        return false;
    errno = ENOSPC;
    return true;
}

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor &&other) noexcept : fd_(other.Release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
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

// Errors that say a new file cannot take the old one's place, though the old
// one may still be written.
bool MeansCannotReplace(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV ||
           error == ENAMETOOLONG;
}

// Reads what `call(buffer, size)` returns into a buffer that grows as needed;
// nothing when it fails.
template <typename Call>
std::optional<std::string> GrowingRead(Call call)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = call(buffer.data(), buffer.size());
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        if (errno != ERANGE)
            return std::nullopt;
        // The value grew since it was sized: ask again.
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(needed) + 256);
    }
}

// Gives `to` every extended attribute of `from` but the ACL's, which
// perm_copy_fd carries: all the system lists, whatever the system's list of
// attributes worth copying leaves out. False when one cannot be read or set.
bool CopyExtendedAttributes(int from, int to)
{
    const std::optional<std::string> names =
        GrowingRead([from](char *b, std::size_t n) { return flistxattr(from, b, n); });
    if (!names)
        return errno == ENOTSUP;  // a file system without them
    for (std::size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
        const char *name = names->c_str() + at;
        if (std::strcmp(name, "system.posix_acl_access") == 0 ||
            std::strcmp(name, "system.posix_acl_default") == 0)
            continue;
        const std::optional<std::string> value = GrowingRead(
            [from, name](char *b, std::size_t n) { return fgetxattr(from, name, b, n); });
        if (!value)
            return false;
        // Some are the system's to give, and a new file has them already.
        if (GrowingRead([to, name](char *b, std::size_t n) { return fgetxattr(to, name, b, n); }) ==
            value)
            continue;
        if (fsetxattr(to, name, value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Writes the pieces one after the other from `offset` on, gathered into as
// few calls as the system allows.
bool WriteAt(int fd, std::uint64_t offset, std::span<const std::string_view> pieces)
{
    std::vector<iovec> left;
    for (const std::string_view piece : pieces) {
        if (!piece.empty())
            left.push_back({const_cast<char *>(piece.data()), piece.size()});
    }
    std::size_t first = 0;
    while (first < left.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
        const ssize_t n = pwritev(fd, &left[first], count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        offset += static_cast<std::uint64_t>(n);
        for (auto done = static_cast<std::size_t>(n); done > 0;) {
            const std::size_t part = std::min(done, left[first].iov_len);
            left[first].iov_base = static_cast<char *>(left[first].iov_base) + part;
            left[first].iov_len -= part;
            done -= part;
            if (left[first].iov_len == 0)
                ++first;
        }
    }
    return true;
}

// Gone: the old file is no longer there to take from (replaced through
// another mount of its folder).
enum class Carried { All, NotAll, Failed, Gone };

// A new file beside the target, readable by its owner only until it has the
// old file's permissions: a crash must not leave a private file's copy open
// to all. Removed unless it has taken the target's place.
class TemporaryFile {
public:
    ~TemporaryFile()
    {
        if (!path_.empty()) {
            fd_.Close();
            unlink(path_.c_str());
        }
    }

    // False, with errno saying why, when no new file can be made in `folder`.
    bool Create(const fs::path &folder)
    {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            if (Faulted(WriteStep::CreateTemporary))
                return false;
            const fs::path name = TemporaryName(folder);
            fd_.Reset(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (fd_) {
                path_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    bool Write(std::span<const std::string_view> content)
    {
        return !Faulted(WriteStep::Write) && WriteAt(fd_.get(), 0, content);
    }

    // Gives it the old file's owner and group, extended attributes, ACL and
    // mode.
    Carried CarryOver(const fs::path &target, const struct stat &old)
    {
        if (Faulted(WriteStep::CopyAttributes))
            return Carried::Failed;
        // Owner first: a change of owner drops set-id bits that the mode then sets.
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            if (fchown(fd_.get(), old.st_uid, old.st_gid) != 0)
                (void)!fchown(fd_.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        struct stat now = {};
        if (fstat(fd_.get(), &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid)
            return Carried::NotAll;
        const Descriptor source(open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!source && errno == ENOENT)
            return Carried::Gone;
        if (!source || !CopyExtendedAttributes(source.get(), fd_.get()) ||
            perm_copy_fd(target.c_str(), source.get(), path_.c_str(), fd_.get(), nullptr) != 0)
            return Carried::NotAll;
        // The ACL set the permission bits; the set-id and sticky bits come
        // last, and the system may refuse some of them to this user
        // silently (set-group-ID outside the file's group).
        const mode_t mode = old.st_mode & 07777;
        if (fchmod(fd_.get(), mode) != 0 || fstat(fd_.get(), &now) != 0 ||
            (now.st_mode & 07777) != mode)
            return Carried::NotAll;
        return Carried::All;
    }

    // What a new file gets: everything the umask allows of read and write.
    bool TakeNewFileMode() { return fchmod(fd_.get(), 0666 & ~CurrentUmask()) == 0; }

    bool Flush() { return !Faulted(WriteStep::Flush) && fsync(fd_.get()) == 0; }

    bool Close()
    {
        const bool faulted = Faulted(WriteStep::Close);
        return fd_.Close() && !faulted;
    }

    // Where `exclusive`, fails with EEXIST when a file has the target's name.
    bool RenameOver(const fs::path &target, bool exclusive)
    {
        if (Faulted(WriteStep::Rename))
            return false;
        int renamed = exclusive ? renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(),
                                            RENAME_NOREPLACE)
                                : -1;
        // Without exclusive renames (FUSE, some network file systems), a
        // new name is exclusive too; a file system without either gets a
        // plain rename.
        if (exclusive && renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            if (link(path_.c_str(), target.c_str()) == 0) {
                (void)unlink(path_.c_str());
                path_.clear();
                return true;
            }
            if (errno == EEXIST)
                return false;
            exclusive = false;
        }
        if (!exclusive)
            renamed = rename(path_.c_str(), target.c_str());
        if (renamed != 0)
            return false;
        path_.clear();
        return true;
    }

private:
    fs::path path_;
    Descriptor fd_;
};

// A signal ignored for as long as this lives.
class SignalIgnored {
public:
    explicit SignalIgnored(int signal) : signal_(signal)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ignored_ = sigaction(signal, &ignore, &previous_) == 0;
    }
    ~SignalIgnored()
    {
        if (ignored_)
            sigaction(signal_, &previous_, nullptr);
    }
    SignalIgnored(const SignalIgnored &) = delete;
    SignalIgnored &operator=(const SignalIgnored &) = delete;

private:
    int signal_;
    struct sigaction previous_ = {};
    bool ignored_ = false;
};

// Reads a regular file whose size was seen as `size`.
std::string ReadAll(int fd, std::size_t size)
{
    return ReadSeenSize(size, [fd](char *to, std::size_t n) {
        for (;;) {
            const ssize_t got = read(fd, to, n);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category());
        }
    });
}

// Whether the file lies where another machine can change it under this
// one's cache: FUSE, NFS, SMB, 9p, Ceph.
bool IsShared(int fd)
{
    struct statfs st = {};
    if (fstatfs(fd, &st) != 0)
        return false;
    switch (static_cast<unsigned long>(st.f_type)) {
        case 0x65735546:  // FUSE
        case 0x6969:      // NFS
        case 0xFE534D42:  // SMB2
        case 0xFF534D42:  // CIFS
        case 0x01021997:  // 9p
        case 0x00C36400:  // Ceph
            return true;
        default:
            return false;
    }
}

// Whether the file reads again, fetched anew, as `bytes`: on a shared file
// system, pages cached from an earlier version can mix with the ones just
// fetched, and another machine can replace the file during the read.
bool ReadsAgainAs(int fd, std::string_view bytes)
{
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    char chunk[64 << 10];
    for (std::size_t at = 0;;) {
        const ssize_t got = pread(fd, chunk, sizeof chunk, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return at == bytes.size();
        const auto n = static_cast<std::size_t>(got);
        if (at + n > bytes.size() || bytes.compare(at, n, std::string_view(chunk, n)) != 0)
            return false;
        at += n;
    }
}

// The size of the open file, as the file system itself gives it: FUSE and
// network file systems keep sizes cached for a while, and a read stops at
// the cached end, short of a file that another machine has just replaced
// with a longer one. False, with errno set, when it cannot be had.
bool FreshStatus(int fd, struct statx &st)
{
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_SIZE, &st) == 0)
        return true;
    struct stat plain = {};
    if ((errno != ENOSYS && errno != EINVAL) || fstat(fd, &plain) != 0)
        return false;
    st.stx_mode = static_cast<std::uint16_t>(plain.st_mode);
    st.stx_size = static_cast<std::uint64_t>(plain.st_size);
    return true;
}

// The file opened for reading and its size; nothing when it does not exist.
// Throws what ReadFileBytes throws.
std::optional<std::pair<Descriptor, std::size_t>> OpenForReading(const fs::path &path)
{
    Descriptor fd;
    struct statx st = {};
    for (int attempt = 0;; ++attempt) {
        // Never waits for a writer, as opening a FIFO would.
        fd.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd) {
            if (errno == ENOENT || errno == ENOTDIR)
                return std::nullopt;
            throw std::system_error(errno, std::generic_category());
        }
        if (FreshStatus(fd.get(), st))
            break;
        // A file replaced through another mount of its folder, after it was
        // opened through this one, can be asked for by that name no more.
        if (errno != ENOENT || attempt == 100)
            throw std::system_error(errno, std::generic_category());
    }
    if (!S_ISREG(st.stx_mode))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    if (st.stx_size > kMaxFileBytes)
        throw std::system_error(std::make_error_code(std::errc::file_too_large));
    return std::pair(std::move(fd), static_cast<std::size_t>(st.stx_size));
}

// Makes a rename in `folder` durable; a failure here changes nothing already done.
void SyncFolder(const fs::path &folder)
{
    if (const Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        (void)fsync(dir.get());
}

}  // namespace

bool IsHeld(const std::system_error &error)
{
    return error.code().category() == std::generic_category() &&
           (error.code().value() == EWOULDBLOCK || error.code().value() == EAGAIN);
}

Replaced ReplaceWithNewFile(const fs::path &target, std::span<const std::string_view> content)
{
    struct stat old = {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Replaced::Refused;
    // A file without a write bit is read-only for all: root, whom the access
    // check always lets write, too.
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return Replaced::Refused;
    // A new file would leave the other names with the old content.
    if (exists && old.st_nlink > 1)
        return Replaced::InPlace;
    const auto failed = [exists](bool cannotReplace) {
        return exists && cannotReplace ? Replaced::InPlace : Replaced::Refused;
    };

    const fs::path folder = FolderOf(target);
    TemporaryFile temp;
    if (!temp.Create(folder))
        return failed(MeansCannotReplace(errno));
    if (!temp.Write(content))
        return Replaced::Refused;
    if (exists) {
        const Carried carried = temp.CarryOver(target, old);
        if (carried == Carried::Gone)
            return Replaced::Raced;
        if (carried != Carried::All)
            return failed(carried == Carried::NotAll);
    } else if (!temp.TakeNewFileMode()) {
        return Replaced::Refused;
    }
    if (!temp.Flush() || !temp.Close())
        return Replaced::Refused;
    // A link put in the file's place meanwhile leads to the file to write.
    struct stat now = {};
    if (lstat(target.c_str(), &now) == 0 && S_ISLNK(now.st_mode))
        return Replaced::Raced;
    if (!temp.RenameOver(target, !exists)) {
        // Another machine's save through another mount of the folder can
        // have replaced the file that this mount still names: start again.
        if ((!exists && errno == EEXIST) || (exists && errno == ENOENT))
            return Replaced::Raced;
        return failed(MeansCannotReplace(errno));
    }
    SyncFolder(folder);
    return Replaced::Stored;
}

// A lock on the file itself, which needs no right to the folder but to
// search it. A copy that replaced the file let go of the old one, so a
// lock is only had once the name still leads to the file locked.
struct EditLock::State {
    fs::path target;
    Descriptor file;  // closing it lets the lock go
    // Over the file-size limit (RLIMIT_FSIZE) the system sends SIGXFSZ,
    // which ends the program; ignored, the write fails with EFBIG.
    SignalIgnored fileSizeSignal{SIGXFSZ};
};

EditLock::EditLock(const fs::path &target) : state_(std::make_unique<State>())
{
    state_->target = target;
}

EditLock::~EditLock() = default;

bool EditLock::Take(WaitBudget &wait)
{
    if (Faulted(WriteStep::Lock))
        return false;
    for (;;) {
        // Never waits for a writer, as opening a FIFO would, nor for another
        // program's lease on the file: that is waited for here.
        Descriptor file(open(state_->target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!file && errno == EWOULDBLOCK) {
            if (!wait.Pause())
                return false;
            continue;
        }
        struct stat locked = {};
        // Nothing to lock: a missing file is created exclusively, and one
        // that cannot be read is not written either.
        if (!file || fstat(file.get(), &locked) != 0 || !S_ISREG(locked.st_mode))
            return true;
        while (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            // No locks on this file system.
            if (errno != EWOULDBLOCK)
                return true;
            if (!wait.Pause())
                return false;
        }
        struct stat now = {};
        if (stat(state_->target.c_str(), &now) != 0 ||
            (now.st_dev == locked.st_dev && now.st_ino == locked.st_ino)) {
            state_->file.Reset(file.Release());
            return true;
        }
    }
}

// A write by a process that may not set them drops a file's set-user-ID and
// set-group-ID bits; its owner puts them back at the close.
struct InPlaceFile::State {
    Descriptor fd;
    mode_t setIdMode = 0;  // the whole mode, where it has set-id bits
};

InPlaceFile::InPlaceFile(const fs::path &target, WaitBudget &wait)
    : state_(std::make_unique<State>())
{
    struct stat st = {};
    if (!Faulted(WriteStep::OpenInPlace)) {
        // Another program's read lease is broken by this open: without
        // O_NONBLOCK it would wait for the kernel's lease-break time (45 s),
        // unpainted. A link that has taken the file's name leads elsewhere
        // than the bytes this write was made from.
        do {
            state_->fd.Reset(
                open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
        } while (!state_->fd && errno == EWOULDBLOCK && wait.Pause());
    }
    if (state_->fd && fstat(state_->fd.get(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID)))
        state_->setIdMode = st.st_mode & 07777;
}

InPlaceFile::~InPlaceFile()
{
    Close();
}

InPlaceFile::operator bool() const
{
    return bool(state_->fd);
}

bool InPlaceFile::Write(std::uint64_t offset, std::span<const std::string_view> pieces)
{
    return !Faulted(WriteStep::WriteInPlace) && WriteAt(state_->fd.get(), offset, pieces);
}

bool InPlaceFile::Cut(std::uint64_t size)
{
    return !Faulted(WriteStep::TruncateInPlace) &&
           ftruncate(state_->fd.get(), static_cast<off_t>(size)) == 0;
}

bool InPlaceFile::Flush()
{
    return !Faulted(WriteStep::Flush) && fsync(state_->fd.get()) == 0;
}

bool InPlaceFile::Close()
{
    struct stat st = {};
    if (state_->setIdMode && fstat(state_->fd.get(), &st) == 0 &&
        (st.st_mode & 07777) != state_->setIdMode)
        (void)fchmod(state_->fd.get(), state_->setIdMode);
    return state_->fd.Close();
}

}  // namespace pictoclip::file_io

namespace pictoclip {

std::optional<std::string> ReadFileBytes(const fs::path &path)
{
    for (int attempt = 0;; ++attempt) {
        auto opened = file_io::OpenForReading(path);
        if (!opened)
            return std::nullopt;
        const int fd = opened->first.get();
        const bool shared = file_io::IsShared(fd);
        if (shared)
            (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        std::string bytes = file_io::ReadAll(fd, opened->second);
        // A file that reads differently each time is being replaced: it is
        // held for now, as a lease holds it.
        if (!shared || file_io::ReadsAgainAs(fd, bytes))
            return bytes;
        if (attempt == 10)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

}  // namespace pictoclip
