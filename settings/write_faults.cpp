/*
 * Lets every write step go ahead, whichever one is asked about.
 */
#include "settings/write_faults.h"

namespace pictoclip {

bool WriteStepFails(WriteStep)
{
    return false;
}

}  // namespace pictoclip
