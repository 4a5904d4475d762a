// A FUSE file system of one read-only folder that holds one settings file,
// "pictoclip.ini", whose second 4 KiB block cannot be read: each read that
// touches it fails with EIO, as a disk's bad block or a network share's
// failing server makes it fail. Runs in the foreground until it is
// unmounted or sent SIGTERM.
// usage: failing_block_fs MOUNT_POINT

#define FUSE_USE_VERSION 31

#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char *kName = "pictoclip.ini";
constexpr off_t kBlock = 4096;

// Values worth keeping, then a comment over three blocks.
const std::string &Content()
{
    static const std::string content = [] {
        std::string text = "[Form]\r\nLeft=150\r\nTop=120\r\n[Font]\r\nSize=12\r\n;";
        text.resize(3 * kBlock - 2, 'x');
        return text + "\r\n";
    }();
    return content;
}

bool IsTheFile(const char *path)
{
    return path[0] == '/' && std::strcmp(path + 1, kName) == 0;
}

int GetAttr(const char *path, struct stat *st, fuse_file_info *)
{
    *st = {};
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (!IsTheFile(path))
        return -ENOENT;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(Content().size());
    return 0;
}

int ReadDir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
            fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    for (const char *name : {".", "..", kName})
        fill(buffer, name, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int Open(const char *path, fuse_file_info *)
{
    return IsTheFile(path) ? 0 : -ENOENT;
}

int Read(const char *path, char *to, size_t size, off_t offset, fuse_file_info *)
{
    if (!IsTheFile(path))
        return -ENOENT;
    const std::string &content = Content();
    if (offset >= static_cast<off_t>(content.size()))
        return 0;
    const size_t n = std::min(size, content.size() - static_cast<size_t>(offset));
    if (offset < 2 * kBlock && offset + static_cast<off_t>(n) > kBlock)
        return -EIO;
    content.copy(to, n, static_cast<size_t>(offset));
    return static_cast<int>(n);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    char name[] = "failing_block_fs";
    char foreground[] = "-f";
    char singleThreaded[] = "-s";
    char *arguments[] = {name, foreground, singleThreaded, argv[1], nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}
