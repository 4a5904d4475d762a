#pragma once

#include "app/show_request.h"

namespace pictoclip::test {

// A request's name, for the tests' messages and the probe's output.
inline const char *ShowRequestName(ShowRequest request)
{
    switch (request) {
        case ShowRequest::Maximized:
            return "maximized";
        case ShowRequest::MinimizedWithoutActivation:
            return "minimized without activation";
        case ShowRequest::Normal:
            break;
    }
    return "normal";
}

}  // namespace pictoclip::test
