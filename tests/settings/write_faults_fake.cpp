/*
 * Holds one process-wide predicate that WriteStepFails asks about each step; a ScopedWriteFaults
 * installs it and its destructor empties it, after which no step fails.
 */
#include "tests/settings/write_faults_fake.h"

#include <utility>

namespace pictoclip {
namespace {

std::function<bool(WriteStep)> &Current()
{
    static std::function<bool(WriteStep)> fails;
    return fails;
}

}  // namespace

bool WriteStepFails(WriteStep step)
{
    return Current() && Current()(step);
}

namespace test {

ScopedWriteFaults::ScopedWriteFaults(std::function<bool(WriteStep)> fails)
{
    Current() = std::move(fails);
}

ScopedWriteFaults::~ScopedWriteFaults()
{
    Current() = nullptr;
}

}  // namespace test
}  // namespace pictoclip
