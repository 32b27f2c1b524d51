#pragma once
// The captured frame as handed to the host: a 40-byte BITMAPINFOHEADER, then 24-bit
// rows, bottom row first, each padded with zeros to a multiple of 4 bytes.
#include <cstdint>

namespace kx::engine::capture {

constexpr uint32_t kResultHeaderBytes = 40;

struct ResultLayout {
  int32_t rowBytes = 0;     // 3 * width rounded up to a multiple of 4
  uint32_t totalBytes = 0;  // header and every row
};

// The layout of a width x height result. False for a negative size and for one whose
// block would not fit 32 bits. A zero width or height gives a header and no pixels.
bool ComputeResultLayout(int32_t width, int32_t height, ResultLayout* layout);

// Writes the header of a width x height result into the block's first 40 bytes.
void WriteResultHeader(uint8_t* block, int32_t width, int32_t height);

}  // namespace kx::engine::capture
