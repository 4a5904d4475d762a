#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pictoclip {

// Takes the X11 CLIPBOARD with `utf8` as of the X server time `time`, calls
// `owned` once it owns it, and serves it until another program takes the
// clipboard or the X session ends (0). 1 when the clipboard could not be
// taken (another program took it after `time`) or `owned` returned false.
int ServeClipboard(const std::string &utf8, std::uint32_t time, const std::function<bool()> &owned);

}  // namespace pictoclip
