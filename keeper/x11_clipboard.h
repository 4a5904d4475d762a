#pragma once

#include <functional>
#include <string>

namespace pictoclip {

// Takes the X11 CLIPBOARD with `utf8`, calls `owned` once it owns it, and
// serves it until another program takes the clipboard or the X session ends
// (0). 1 when the clipboard could not be taken or `owned` returned false.
int ServeClipboard(const std::string &utf8, const std::function<bool()> &owned);

}  // namespace pictoclip
