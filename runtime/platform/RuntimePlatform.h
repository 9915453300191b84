#pragma once
// The runtime's few operating-system calls, in plain C++ so that the Windows half is
// cross-compiled and tested under Wine without the toolkit.
#include <cstdint>

namespace runtime::platform {
// The effective DPI of a monitor; 96 when the system cannot tell (or has no such notion).
std::uint32_t monitorDpi(void* monitor);
// Points this library's stdout and stderr at the process's console after the host opened one.
void resyncOutputStreams();
}  // namespace runtime::platform
