#include "settings/file_io.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "settings/file_io_platform.h"
#include "settings/settings_error.h"

namespace fs = std::filesystem;

namespace pictoclip {
namespace file_io {

fs::path FolderOf(const fs::path &file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// No longer than "pictoclip.ini", so that a folder that leaves room for the
// file's own name under the system's limit for a path leaves room for it;
// a name taken already is met by a new one.
fs::path TemporaryName(const fs::path &folder)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned bits = std::random_device{}() ^ (counter++ * 0x9E3779B9u);
    std::string name = ".pc";
    for (int i = 0; i < 6; ++i, bits >>= 4) name += kHex[bits & 15];
    name += ".tmp";
    return folder / name;
}

WaitBudget::WaitBudget(LockWait whileWaiting)
    : whileWaiting_(std::move(whileWaiting)),
      deadline_(std::chrono::steady_clock::now() + kLockWait),
      callBack_(std::chrono::steady_clock::now() + kLockWaitCallback)
{
}

bool WaitBudget::Pause(std::chrono::milliseconds moment)
{
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline_)
        return false;
    if (whileWaiting_ && now >= callBack_) {
        whileWaiting_();
        callBack_ = std::chrono::steady_clock::now() + kLockWaitCallback;
    }
    if (moment.count() > 0)
        std::this_thread::sleep_for(moment);
    return true;
}

std::optional<std::string> ReadWhenFree(const fs::path &path, WaitBudget &wait)
{
    for (;;) {
        try {
            return ReadFileBytes(path);
        } catch (const std::system_error &error) {
            if (!IsHeld(error) || !wait.Pause())
                throw;
        }
    }
}

std::string ReadSeenSize(std::size_t size,
                         const std::function<std::size_t(char *, std::size_t)> &readSome)
{
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = readSome(bytes.data() + done, bytes.size() - done);
        if (n == 0)
            break;
        done += n;
    }
    const bool whole = done == size;
    bytes.resize(done);
    char more[4096];
    while (whole) {
        const std::size_t n = readSome(more, sizeof more);
        if (n == 0)
            break;
        bytes.append(more, n);
        if (bytes.size() > kMaxFileBytes)
            throw std::system_error(std::make_error_code(std::errc::file_too_large));
    }
    return bytes;
}

}  // namespace file_io

namespace {

using namespace file_io;

// Names the file by its full path, as the user is told.
[[noreturn]] void RefuseWrite(const fs::path &path)
{
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    throw WriteRefusedError(ec ? path : full);
}

std::optional<std::string> ReadFileOrNothing(const fs::path &path)
{
    try {
        return ReadFileBytes(path);
    } catch (const std::system_error &) {
        return std::nullopt;
    }
}

// The file a chain of symbolic links ends at; nothing past the 40 links the
// system follows in one name (a loop among them), which no load can open.
std::optional<fs::path> FollowLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(path, ec); ++hops) {
        if (hops == 40)
            return std::nullopt;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// A file's content as the pieces it is written from, one after the other.
using Pieces = std::vector<std::string_view>;

std::size_t SizeOf(const Pieces &pieces)
{
    std::size_t size = 0;
    for (const std::string_view p : pieces) size += p.size();
    return size;
}

// The part [from, to) of the content `pieces` make.
Pieces Part(const Pieces &pieces, std::size_t from, std::size_t to)
{
    Pieces part;
    std::size_t at = 0;
    for (const std::string_view p : pieces) {
        const std::size_t begin = std::max(from, at);
        const std::size_t end = std::min(to, at + p.size());
        if (begin < end)
            part.push_back(p.substr(begin - at, end - begin));
        at += p.size();
    }
    return part;
}

// Where `pieces` first differ from `old`, and, for contents of one length,
// where they last do: the part of the file a rewrite in place must change.
std::pair<std::size_t, std::size_t> ChangedPart(std::string_view old, const Pieces &pieces)
{
    const std::size_t size = SizeOf(pieces);
    std::size_t from = 0;
    for (const std::string_view p : pieces) {
        const std::size_t n = std::min(p.size(), old.size() - std::min(old.size(), from));
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(p.begin(), p.begin() + n, old.begin() + from).first - p.begin());
        from += same;
        if (same < p.size())
            break;
    }
    std::size_t to = std::max(old.size(), size);
    if (old.size() == size) {
        for (auto p = pieces.rbegin(); p != pieces.rend() && to > from; ++p) {
            std::size_t i = p->size();
            while (i > 0 && to > from && (*p)[i - 1] == old[to - 1]) {
                --i;
                --to;
            }
            if (i > 0)
                break;
        }
    }
    return {std::min(from, to), to};
}

// Blanks in the text's own code units (UTF-16 spaces for a UTF-16 file),
// handed out as pieces of one block.
class Blanks {
public:
    Blanks(std::size_t count, bool utf16)
    {
        const std::string_view unit = utf16 ? std::string_view("\x20\x00", 2) : " ";
        while (block_.size() < std::min<std::size_t>(count, 64u << 10)) block_.append(unit);
        for (std::size_t n = 0; count > 0; count -= n) {
            n = std::min(count, block_.size());
            pieces_.push_back(std::string_view(block_).substr(0, n));
        }
    }
    const Pieces &pieces() const { return pieces_; }

private:
    std::string block_;
    Pieces pieces_;
};

// Rewrites the file where it stands, from the first byte that changes: the
// new bytes and the blanks that pad a shorter content to the old length go
// out in one write, and the file is cut only once that is on the disk. So a
// crash leaves the old bytes or the new values, never a piece of the old
// tail behind them; a write that fits one page of the file is one step.
// `old` is the file's content as read; Replaced::Raced where the file no
// longer holds it.
Replaced WriteInPlace(const fs::path &target, std::string_view old, const Pieces &content,
                      WaitBudget &wait)
{
    const std::size_t size = SizeOf(content);
    const auto [from, to] = ChangedPart(old, content);
    if (from == to)
        return Replaced::Stored;
    // Only the changed part is written, so it must go into the bytes it was
    // made from: where no lock keeps other machines out, one of them may
    // have replaced the file since. (Read before the file is opened for
    // writing, which on Windows shares nothing.)
    if (ReadFileOrNothing(target) != old)
        return Replaced::Raced;
    InPlaceFile file(target, wait);
    if (!file)
        return Replaced::Refused;
    Pieces next = Part(content, from, std::min(to, size));
    const bool utf16 =
        (content.empty() ? std::string_view() : content.front()).starts_with("\xFF\xFE");
    const Blanks blanks(to - std::max(std::min(to, size), from), utf16);
    next.insert(next.end(), blanks.pieces().begin(), blanks.pieces().end());
    bool ok = file.Write(from, next) && file.Flush();
    if (ok && size < old.size())
        ok = file.Cut(size) && file.Flush();
    // As far as the disk allows, the old bytes go back.
    const std::string_view back = old.substr(from, to - from);
    if (!ok && file.Write(from, std::span(&back, 1)))
        file.Cut(old.size());
    return file.Close() && ok ? Replaced::Stored : Replaced::Refused;
}

// Stores `content` under `target`: in a new file that takes the old one's
// place, or, where none can, where the old one stands, as `writeInPlace`
// writes it there. False when a missing file was created by another copy
// meanwhile: content `madeForMissing`, made for no file, is never put in
// the place of one, however the file was missed (a network file system
// can answer that a file just replaced through another mount is not there).
template <typename InPlaceFn>
bool Store(const fs::path &shown, const fs::path &target, const Pieces &content,
           bool madeForMissing, InPlaceFn writeInPlace)
{
    if (SizeOf(content) > kMaxFileBytes)
        RefuseWrite(shown);
    std::error_code ec;
    if (madeForMissing && fs::exists(fs::symlink_status(target, ec)))
        return false;
    Replaced replaced = ReplaceWithNewFile(target, content);
    if (replaced == Replaced::InPlace)
        replaced = writeInPlace();
    if (replaced == Replaced::Refused || replaced == Replaced::InPlace)
        RefuseWrite(shown);
    return replaced == Replaced::Stored;
}

// Runs `store` on the file that `shown` leads to while this copy holds the
// file's edit lock, again as long as it returns false (another copy created
// the file meanwhile, or a link took its name); refuses the write when
// another copy keeps the lock too long, or the name leads to no file.
template <typename StoreFn>
void WhileLocked(const fs::path &shown, WaitBudget &wait, StoreFn store)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::optional<fs::path> target = FollowLinks(shown);
        if (!target)
            RefuseWrite(shown);
        EditLock lock(*target);
        if (!lock.Take(wait))
            RefuseWrite(shown);
        try {
            if (store(*target))
                return;
        } catch (const std::bad_alloc &) {
            RefuseWrite(shown);
        }
    }
    RefuseWrite(shown);
}

}  // namespace

std::optional<std::string> ReadFileBytesOnceFree(const fs::path &path)
{
    WaitBudget wait;
    return ReadWhenFree(path, wait);
}

void EditFileContents(const fs::path &path,
                      const std::function<std::vector<Splice>(std::string_view)> &edit,
                      const LockWait &whileWaiting)
{
    WaitBudget wait(whileWaiting);
    WhileLocked(path, wait, [&](const fs::path &target) {
        // Read once, and only read: bytes mapped from the file could change
        // under the edit, or fail to arrive at all, while it writes.
        std::optional<std::string> old;
        try {
            old = ReadWhenFree(target, wait);
        } catch (const std::system_error &) {
            RefuseWrite(path);
        }
        const std::string_view bytes = old ? std::string_view(*old) : std::string_view();
        const std::vector<Splice> splices = edit(bytes);
        const Pieces pieces = SplicedPieces(bytes, splices);
        return Store(path, target, pieces, !old,
                     [&] { return WriteInPlace(target, bytes, pieces, wait); });
    });
}

}  // namespace pictoclip
