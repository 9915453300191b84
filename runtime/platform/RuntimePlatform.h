#pragma once
// The runtime's few operating-system calls, in plain C++ so that the Windows half is
// cross-compiled and tested under Wine without the toolkit.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace runtime::platform {
// The effective DPI of a monitor; 96 when the system cannot tell (or has no such notion).
std::uint32_t monitorDpi(void* monitor);
// Points this library's stdout and stderr at the process's console after the host opened one.
void resyncOutputStreams();

// Where a host has put a native window of ours: the parent window and the rectangle within
// it, in physical pixels.
struct HostPlacement {
    std::uintptr_t parent = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
// The placement of `window` once a host has made it the child of one of its own windows;
// nothing while it is a top-level window (or the system cannot tell).
std::optional<HostPlacement> hostPlacement(std::uintptr_t window);

// The folder of the loaded library or program that holds `address`; empty when unknown.
std::filesystem::path moduleFolder(const void* address);
}  // namespace runtime::platform
