#pragma once

#include <functional>

namespace pictoclip {

// Called every few milliseconds while a write waits for another copy of the
// program to finish its own, so that a window can go on painting meanwhile.
using LockWait = std::function<void()>;

}  // namespace pictoclip
