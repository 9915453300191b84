#pragma once
#include <cstdint>

namespace host {
// Logical pixels (1/96 inch) to physical ones at `dpi`: the product in double precision,
// truncated toward zero, never rounded.
inline std::int32_t ScaleToPhysical(std::int32_t logical, std::uint32_t dpi)
{
    const double scale = dpi / 96.0;
    return static_cast<std::int32_t>(logical * scale);
}
}  // namespace host
