#pragma once
// The window messages and values the host reacts to, as Windows numbers them; the Windows
// build checks each against the system headers.
#include <cstdint>

namespace host {
inline constexpr std::uint32_t kWmDestroy = 0x0002;
inline constexpr std::uint32_t kWmSize = 0x0005;
inline constexpr std::uint32_t kWmActivate = 0x0006;
inline constexpr std::uint32_t kWmFontChange = 0x001D;
inline constexpr std::uint32_t kWmNcCreate = 0x0081;
inline constexpr std::uint32_t kWmTimer = 0x0113;
inline constexpr std::uint32_t kWmDpiChanged = 0x02E0;
inline constexpr std::uint32_t kWmDwmColorizationColorChanged = 0x0320;
// Not in every SDK's headers (mingw-w64 10 lacks it).
inline constexpr std::uint32_t kDwmwaUseImmersiveDarkMode = 20;
}  // namespace host
