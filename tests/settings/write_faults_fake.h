#pragma once

#include <functional>

#include "settings/write_faults.h"

namespace pictoclip::test {

// Makes the writes of this process fail at the steps `fails` picks, for as
// long as it lives. The settings tests link this in place of the program's
// WriteStepFails, which never fails.
class ScopedWriteFaults {
public:
    explicit ScopedWriteFaults(std::function<bool(WriteStep)> fails);
    ~ScopedWriteFaults();
    ScopedWriteFaults(const ScopedWriteFaults &) = delete;
    ScopedWriteFaults &operator=(const ScopedWriteFaults &) = delete;
};

// Fails every step of the kind given.
inline std::function<bool(WriteStep)> FailAt(WriteStep step)
{
    return [step](WriteStep s) { return s == step; };
}

}  // namespace pictoclip::test
