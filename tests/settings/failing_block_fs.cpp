// A FUSE file system of one read-only folder that holds two settings files,
// as a failing disk or network share serves them:
//   pictoclip.ini  its second 4 KiB block cannot be read: each read that
//                  touches it fails with EIO;
//   cut.ini        its size says three blocks, but it ends after the first,
//                  as a file cut after its size was taken.
// Runs in the foreground until it is unmounted or sent SIGTERM.
// usage: failing_block_fs MOUNT_POINT

#define FUSE_USE_VERSION 31

#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr off_t kBlock = 4096;

// Values worth keeping, then a comment to `size` bytes.
std::string Settings(off_t size)
{
    std::string text = "[Form]\r\nLeft=150\r\nTop=120\r\n[Font]\r\nSize=12\r\n;";
    text.resize(static_cast<size_t>(size) - 2, 'x');
    return text + "\r\n";
}

struct File {
    const char *name;
    std::string content;
    off_t size;         // what its attributes say
    off_t failingFrom;  // the part whose reads fail with EIO
    off_t failingTo;
};

const File kFiles[] = {
    {"pictoclip.ini", Settings(3 * kBlock), 3 * kBlock, kBlock, 2 * kBlock},
    {"cut.ini", Settings(kBlock), 3 * kBlock, 0, 0},
};

const File *Find(const char *path)
{
    for (const File &file : kFiles) {
        if (path[0] == '/' && std::strcmp(path + 1, file.name) == 0)
            return &file;
    }
    return nullptr;
}

int GetAttr(const char *path, struct stat *st, fuse_file_info *)
{
    *st = {};
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    const File *file = Find(path);
    if (!file)
        return -ENOENT;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = file->size;
    return 0;
}

int ReadDir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
            fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    for (const char *name : {".", ".."}) fill(buffer, name, nullptr, 0, fuse_fill_dir_flags{});
    for (const File &file : kFiles) fill(buffer, file.name, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int Open(const char *path, fuse_file_info *)
{
    return Find(path) ? 0 : -ENOENT;
}

int Read(const char *path, char *to, size_t size, off_t offset, fuse_file_info *)
{
    const File *file = Find(path);
    if (!file)
        return -ENOENT;
    if (offset < file->failingTo && offset + static_cast<off_t>(size) > file->failingFrom)
        return -EIO;
    if (offset >= static_cast<off_t>(file->content.size()))
        return 0;
    const size_t n = std::min(size, file->content.size() - static_cast<size_t>(offset));
    file->content.copy(to, n, static_cast<size_t>(offset));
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
