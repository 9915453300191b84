#pragma once
#include <cstdint>

// Pictures the splash shows before the first frame, scaled and converted when the program is
// built (app/tools/PrerenderImage.cpp): premultiplied ARGB words, row after row, for a device
// pixel ratio of one.
namespace prerendered {
extern const int splashLogoWidth;
extern const int splashLogoHeight;
extern const std::uint32_t splashLogoPixels[];
}  // namespace prerendered
