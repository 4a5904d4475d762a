#include "settings/file_io.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "settings/settings_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pictoclip {
namespace {

[[noreturn]] void RefuseWrite(const fs::path &path)
{
    throw UnableToWrite(path);
}

bool Fails(const WriteStepHook &hook, WriteStep step)
{
    return hook && hook(step);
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

// A name beside `target` that no other copy of the program will pick.
fs::path TemporaryName(const fs::path &target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    std::string suffix = ".";
#ifdef _WIN32
    suffix += std::to_string(GetCurrentProcessId());
#else
    suffix += std::to_string(getpid());
#endif
    for (const unsigned part : {unsigned(std::random_device{}() % 1000000000u), counter++, attempt}) {
        suffix += '-';
        suffix += std::to_string(part);
    }
    suffix += ".tmp";
    fs::path name = ".";
    name += target.filename().native();
    name += suffix;
    return target.parent_path() / name;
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

// Rewrites the file where it stands. Not crash-safe; only used when the folder
// refuses new files but the file itself may be written.
bool WriteInPlace(const fs::path &target, std::string_view content, const WriteStepHook &hook)
{
    // Without the old bytes a failure could not be undone.
    const std::optional<std::string> old = ReadFileOrNothing(target);
    if (!old || Fails(hook, WriteStep::OpenInPlace))
        return false;
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    auto truncateTo = [&](std::string_view bytes) {
        LARGE_INTEGER start{};
        return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteAll(file, bytes) &&
               SetEndOfFile(file);
    };
    bool ok = !Fails(hook, WriteStep::WriteInPlace) && truncateTo(content) &&
              !Fails(hook, WriteStep::Flush) && FlushFileBuffers(file);
    if (!ok)
        truncateTo(*old);  // put back what was there, as far as the disk allows
    ok = CloseHandle(file) && ok;
    return ok;
}

void ReplaceAtomically(const fs::path &shown, const fs::path &target, std::string_view content,
                 const WriteStepHook &hook)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        RefuseWrite(shown);

    fs::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TemporaryName(target, attempt);
        if (Fails(hook, WriteStep::CreateTemporary)) {
            SetLastError(ERROR_DISK_FULL);
            break;
        }
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (exists && GetLastError() == ERROR_ACCESS_DENIED && WriteInPlace(target, content, hook))
            return;
        RefuseWrite(shown);
    }

    bool ok = !Fails(hook, WriteStep::Write) && WriteAll(file, content) &&
              !Fails(hook, WriteStep::Flush) && FlushFileBuffers(file);
    const bool closeFails = Fails(hook, WriteStep::Close);
    ok = CloseHandle(file) && !closeFails && ok;
    // Set by name, so only once our handle, which shares nothing, is closed.
    // ReplaceFileW is documented to carry them over too, but not every
    // implementation of it does.
    if (ok && exists) {
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD carried = attributes & kept;
        ok = !Fails(hook, WriteStep::CopyAttributes) &&
             SetFileAttributesW(temp.c_str(), carried ? carried : FILE_ATTRIBUTE_NORMAL);
    }
    if (ok && !Fails(hook, WriteStep::Rename)) {
        // ReplaceFileW keeps the old file's security too.
        ok = exists ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                    : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    } else {
        ok = false;
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        RefuseWrite(shown);
    }
}

#else

// Rewrites the file where it stands. This cannot be crash-safe: it is only
// used when the folder refuses new files but the file itself may be written,
// and on a failure it puts the old bytes back as far as the disk allows.
bool WriteInPlace(const fs::path &target, std::string_view content, const WriteStepHook &hook)
{
    // Without the old bytes a failure could not be undone.
    const std::optional<std::string> old = ReadFileOrNothing(target);
    if (!old || Fails(hook, WriteStep::OpenInPlace))
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    auto writeFromStart = [fd](std::string_view bytes) {
        return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) &&
               ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    };
    bool ok = !Fails(hook, WriteStep::WriteInPlace) && writeFromStart(content) &&
              !Fails(hook, WriteStep::Flush) && fsync(fd) == 0;
    if (!ok)
        writeFromStart(*old);
    ok = close(fd) == 0 && ok;
    return ok;
}

void ReplaceAtomically(const fs::path &shown, const fs::path &target, std::string_view content,
                 const WriteStepHook &hook)
{
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        RefuseWrite(shown);
    if (exists &&
        (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        RefuseWrite(shown);

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (exists && WriteInPlace(target, content, hook))
            return;
        RefuseWrite(shown);
    }

    fs::path temp;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        if (Fails(hook, WriteStep::CreateTemporary))
            RefuseWrite(shown);
        temp = TemporaryName(target, attempt);
        // 0666 lets the umask decide a new file's mode, as for any new file.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            RefuseWrite(shown);
    }
    if (fd < 0)
        RefuseWrite(shown);

    bool ok = !Fails(hook, WriteStep::Write) && WriteAll(fd, content);
    if (ok && exists) {
        ok = !Fails(hook, WriteStep::CopyAttributes);
        // Only a privileged process may give the file away; otherwise it
        // becomes ours, as any rewritten file would.
        if (ok && (old.st_uid != geteuid() || old.st_gid != getegid()))
            (void)!fchown(fd, old.st_uid, old.st_gid);
        ok = ok && fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && !Fails(hook, WriteStep::Flush) && fsync(fd) == 0;
    const bool closeFails = Fails(hook, WriteStep::Close);
    ok = close(fd) == 0 && !closeFails && ok;
    ok = ok && !Fails(hook, WriteStep::Rename) && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        RefuseWrite(shown);
    }

    // Makes the rename itself durable; a failure here changes nothing already done.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
}

#endif

}  // namespace

#ifndef _WIN32
bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
#endif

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
    if (fs::file_size(path, ec) > kMaxFileBytes || ec)
        throw std::system_error(std::make_error_code(std::errc::file_too_large));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(std::make_error_code(std::errc::permission_denied));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::system_error(std::make_error_code(std::errc::io_error));
    return bytes;
}

void ReplaceFileContents(const fs::path &path, std::string_view content, const WriteStepHook &hook)
{
    ReplaceAtomically(path, FollowLinks(path), content, hook);
}

}  // namespace pictoclip
