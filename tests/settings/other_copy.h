#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/file_io.h"

namespace pictoclip::test {

// Another copy of the program, in a child process, in the middle of an edit
// of `file`, so that it holds the file's save lock: it appends `line` once
// let go, or after three seconds.
class OtherCopyEditing {
public:
    OtherCopyEditing(const std::filesystem::path &file, std::string line)
    {
        if (pipe(held_) != 0 || pipe(release_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            EditFileContents(file, [&](std::string_view bytes) {
                (void)!write(held_[1], "x", 1);
                pollfd told{release_[0], POLLIN, 0};
                poll(&told, 1, 3000);
                return std::vector<Splice>{{bytes.size(), 0, line}};
            });
            _exit(0);
        }
        char c = 0;
        holding_ = child_ > 0 && read(held_[0], &c, 1) == 1;
    }
    ~OtherCopyEditing()
    {
        Finished();
        for (const int fd : {held_[0], held_[1], release_[0], release_[1]}) close(fd);
    }
    OtherCopyEditing(const OtherCopyEditing &) = delete;
    OtherCopyEditing &operator=(const OtherCopyEditing &) = delete;

    // True once it holds the lock.
    bool Holding() const { return holding_; }
    void LetGo() { (void)!write(release_[1], "x", 1); }
    // True when it ended well; waits for it.
    bool Finished()
    {
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, 0) == child_)
            finished_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        child_ = -1;
        return finished_;
    }

private:
    int held_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool holding_ = false;
    bool finished_ = false;
};

}  // namespace pictoclip::test
