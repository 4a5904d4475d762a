#include "app/show_request.h"

namespace pictoclip {

// No launcher here asks for a way of showing.
std::optional<int> LauncherShowCommand()
{
    return std::nullopt;
}

}  // namespace pictoclip
