/*
 * Sizes a 24-bit bitmap block and writes its header. ComputeResultLayout allocates nothing, so a
 * caller can size the memory before WriteResultHeader fills its start; neither touches the pixel
 * rows.
 */
#include "result_block.h"

#include <cstring>
#include <limits>

namespace kx::engine::capture {
namespace {

// Stored byte by byte, so the result is little-endian and p needs no alignment.
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

}  // namespace

bool ComputeResultLayout(int32_t width, int32_t height, ResultLayout* layout) {
  if (width < 0 || height < 0) return false;
  // Width 5: 15 + 3 = 18, masked down to 16, so one padding byte.
  const uint64_t rowBytes = (uint64_t{3} * static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  // Cannot wrap: rowBytes is below 2^33 and height below 2^31.
  const uint64_t total = kResultHeaderBytes + rowBytes * static_cast<uint64_t>(height);
  if (rowBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      total > std::numeric_limits<uint32_t>::max())
    return false;
  layout->rowBytes = static_cast<int32_t>(rowBytes);
  layout->totalBytes = static_cast<uint32_t>(total);
  return true;
}

void WriteResultHeader(uint8_t* block, int32_t width, int32_t height) {
  // The fields skipped below rely on this clearing for their 0.
  std::memset(block, 0, kResultHeaderBytes);
  PutU32(block + 0, kResultHeaderBytes);           // biSize
  PutU32(block + 4, static_cast<uint32_t>(width));  // biWidth
  PutU32(block + 8, static_cast<uint32_t>(height)); // biHeight: bottom row first
  PutU16(block + 12, 1);                            // biPlanes
  PutU16(block + 14, 24);                           // biBitCount
  // biCompression (uncompressed), biSizeImage: 0.
  PutU32(block + 24, 2800);                         // biXPelsPerMeter
  PutU32(block + 28, 2800);                         // biYPelsPerMeter
  // biClrUsed, biClrImportant: 0.
}

}  // namespace kx::engine::capture
