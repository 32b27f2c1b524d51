#pragma once
// The frame scaler: 24-bit pixels (blue, green, red), any size to any size.
// Plain C++ over buffers and strides; builds for Windows and natively.
#include <cstdint>

#include "image_view.h"

namespace kx::engine::capture {

// productTable has 256 * 256 entries: entry a * 256 + b holds a * b (a, b in 0..255), as
// the player builds it.
//
// Scales the whole source image into the whole destination image. Rows keep their
// order: the first row of the source maps onto the first row of the destination.
// Each destination pixel blends exactly four source pixels; every product is
// productTable's entry. When every table row that the scaling reads holds a * b (checked
// on each call), SSE2 multiplies (SSSE3 ones where the processor has them) give those
// products; otherwise each is read from the table. Only the 3 * dest.width pixel bytes of a
// destination row are written; padding stays as the caller left it.
//
// Fails (writes nothing) when a buffer or the table is missing, a size is negative,
// a row stride is shorter than its row, or there is a destination pixel to compute
// from an empty source. A destination of zero width or height succeeds at once.
bool ScaleBilinear24(const ConstImageView& source, const ImageView& dest,
                     const int32_t* productTable);

}  // namespace kx::engine::capture
