// Writes the show command this program was started with and what it asks
// for, as "<command> <request>", to the file named by its one argument.
#include <cstdio>
#include <string>

#include "app/show_request.h"
#include "tests/app/show_request_name.h"

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const std::optional<int> command = pictoclip::LauncherShowCommand();
    std::fprintf(out, "%s %s\n", command ? std::to_string(*command).c_str() : "none",
                 pictoclip::test::ShowRequestName(pictoclip::ShowRequestFromCommand(command)));
    return std::fclose(out) == 0 ? 0 : 1;
}
