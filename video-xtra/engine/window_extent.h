#pragma once
// Widths and heights of the rectangles that scripts hand the player unchecked. Plain
// arithmetic.
#include <cstdint>

namespace kx::engine {

// `to - from` (right - left, bottom - top) without overflow: a difference beyond the
// 32-bit range gives the nearest end of it, which DirectShow refuses like any other
// impossible size. Differences within the range are exact, negative ones included.
int32_t Extent(int32_t from, int32_t to);

}  // namespace kx::engine
