#pragma once
// The frame number that a bar-code clip of make_media.sh shows: nine columns of equal width, the
// first always white, the others the bits of the frame number, highest first. Read from the
// middle row of an image, one sample at the centre of each column.
#include <cstdint>
#include <vector>

namespace kx::engine::test {

// Pixels as 0x00RRGGBB, `width` a row, top row first (the layout of testkit::ReadScreen).
// -1 when the first column is not white: not a bar code, or not yet painted.
inline int ReadBarCode(const std::vector<uint32_t>& pixels, int width, int height) {
  if (width < 9 || height <= 0 || pixels.size() < size_t(width) * height) return -1;
  const uint32_t* row = pixels.data() + size_t(height / 2) * width;
  auto lit = [&](int column, bool* sure) {
    const uint32_t p = row[(2 * column + 1) * width / 18];
    const int luma = (((p >> 16) & 255) * 3 + ((p >> 8) & 255) * 6 + (p & 255)) / 10;
    *sure = luma > 170 || luma < 85;
    return luma > 127;
  };
  bool sure = false;
  if (!lit(0, &sure) || !sure) return -1;
  int number = 0;
  for (int column = 1; column < 9; ++column) {
    const bool bit = lit(column, &sure);
    if (!sure) return -1;  // between two pictures, or blurred
    number = number * 2 + bit;
  }
  return number;
}

// The same over a 24-bit bottom-up bitmap (BITMAPINFOHEADER then rows padded to 4 bytes).
inline int ReadBarCode24(const uint8_t* pixels, int width, int height) {
  std::vector<uint32_t> rgb(size_t(width) * height);
  const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = pixels + size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x)
      rgb[size_t(y) * width + x] =
          uint32_t(source[3 * x + 2]) << 16 | uint32_t(source[3 * x + 1]) << 8 | source[3 * x];
  }
  return ReadBarCode(rgb, width, height);
}

}  // namespace kx::engine::test
