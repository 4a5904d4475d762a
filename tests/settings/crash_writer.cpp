// Saves the settings once, between two calls of getppid that mark where the
// save's own system calls begin and end in a trace of it; the crash table
// runs it under strace and kills it at each of those calls.
// usage: settings_crash_writer FILE LEFT TOP SIZE
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/settings.h"
#include "settings/settings_error.h"

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    syscall(SYS_getppid);
    int code = 0;
    try {
        pictoclip::SaveSettings(argv[1], {std::atoi(argv[2]), std::atoi(argv[3]), argv[4]});
    } catch (const pictoclip::SettingsError &) {
        code = 1;
    }
    syscall(SYS_getppid);
    return code;
}
