#include "runtime/platform/RuntimePlatform.h"

#include <cstdio>
#include <iostream>

namespace runtime::platform {

// Linux scales through the toolkit; a monitor has no DPI of its own here.
std::uint32_t monitorDpi(void*) { return 96; }

void resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios::sync_with_stdio(true);
}

}  // namespace runtime::platform
