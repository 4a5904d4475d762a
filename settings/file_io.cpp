#include "settings/file_io.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <system_error>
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

// Short, so that a file whose own name is near the system's limit still gets one.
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

}  // namespace file_io

namespace {

using namespace file_io;

[[noreturn]] void RefuseWrite(const fs::path &path)
{
    throw UnableToWrite(path);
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

// The pieces of one write: some bytes, then blanks in the text's own code
// units (UTF-16 spaces for a UTF-16 file), handed out from one block.
class Padded {
public:
    Padded(std::string_view bytes, std::size_t blanks, std::string_view text)
    {
        const std::string_view unit =
            text.starts_with("\xFF\xFE") ? std::string_view("\x20\x00", 2) : " ";
        while (block_.size() < std::min<std::size_t>(blanks, 64u << 10)) block_.append(unit);
        pieces_.push_back(bytes);
        for (std::size_t n = 0; blanks > 0; blanks -= n) {
            n = std::min(blanks, block_.size());
            pieces_.push_back(std::string_view(block_).substr(0, n));
        }
    }
    std::span<const std::string_view> pieces() const { return pieces_; }

private:
    std::string block_;
    std::vector<std::string_view> pieces_;
};

// Rewrites the file where it stands, from the first byte that changes: the
// new bytes and the blanks that pad a shorter content to the old length go
// out in one write, and the file is cut only once that is on the disk. So a
// crash leaves the old bytes or the new values, never a piece of the old
// tail behind them; a write that fits one page of the file is one step.
bool WriteInPlace(const fs::path &target, std::string_view content)
{
    // Without the old bytes a failure could not be undone.
    const std::optional<std::string> old = ReadFileOrNothing(target);
    if (!old)
        return false;
    InPlaceFile file(target);
    if (!file)
        return false;
    const std::size_t from = static_cast<std::size_t>(
        std::mismatch(old->begin(), old->begin() + std::min(old->size(), content.size()),
                      content.begin())
            .first -
        old->begin());
    std::size_t to = std::max(old->size(), content.size());
    if (old->size() == content.size()) {
        while (to > from && (*old)[to - 1] == content[to - 1]) --to;
    }
    const std::size_t newEnd = std::min(to, content.size());
    const Padded next(content.substr(from, newEnd - from), to - std::max(newEnd, from), content);
    bool ok = file.Write(from, next.pieces()) && file.Flush();
    if (ok && content.size() < old->size())
        ok = file.Cut(content.size()) && file.Flush();
    // As far as the disk allows, the old bytes go back.
    const std::string_view back = std::string_view(*old).substr(from, to - from);
    if (!ok && file.Write(from, std::span(&back, 1)))
        file.Cut(old->size());
    return file.Close() && ok;
}

// Stores `content` under `target`: in a new file that takes the old one's
// place, or, where none can, in the old one where it stands. False when a
// missing file was created by another copy meanwhile.
bool Store(const fs::path &shown, const fs::path &target, std::string_view content)
{
    if (content.size() > kMaxFileBytes)
        RefuseWrite(shown);
    switch (ReplaceWithNewFile(target, content)) {
        case Replaced::Stored:
            return true;
        case Replaced::Raced:
            return false;
        case Replaced::InPlace:
            if (WriteInPlace(target, content))
                return true;
            break;
        case Replaced::Refused:
            break;
    }
    RefuseWrite(shown);
}

// Runs `store` while this copy holds the file's edit lock, again as long as
// it returns false (another copy created the file meanwhile); refuses the
// write when another copy keeps the lock too long.
template <typename StoreFn>
void WhileLocked(const fs::path &shown, const fs::path &target, const LockWait &whileWaiting,
                 StoreFn store)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        EditLock lock(target);
        if (!lock.Take(whileWaiting))
            RefuseWrite(shown);
        try {
            if (store())
                return;
        } catch (const std::bad_alloc &) {
            RefuseWrite(shown);
        }
    }
    RefuseWrite(shown);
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

void ReplaceFileContents(const fs::path &path, std::string_view content,
                         const LockWait &whileWaiting)
{
    const fs::path target = FollowLinks(path);
    WhileLocked(path, target, whileWaiting, [&] { return Store(path, target, content); });
}

void EditFileContents(const fs::path &path,
                      const std::function<std::string(std::string_view)> &edit,
                      const LockWait &whileWaiting)
{
    const fs::path target = FollowLinks(path);
    WhileLocked(path, target, whileWaiting, [&] {
        std::optional<std::string> old;
        try {
            old = ReadFileBytes(target);
        } catch (const std::system_error &) {
            RefuseWrite(path);
        }
        const std::string content = edit(old ? std::string_view(*old) : std::string_view());
        return Store(path, target, content);
    });
}

}  // namespace pictoclip
