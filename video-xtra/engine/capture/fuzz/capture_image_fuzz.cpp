// Any renderer image, converted and scaled as a capture does it: header, masks, colour
// table, sizes and pixels from outside, and any destination size and row stride.
//
// Input: 3 bytes of destination (width and height as signed bytes; flags: bit 0 widens
// the width by 4, else bit 1 the height; bits 2-3 add padding words to each row; bit 4
// makes the stride one byte short of a row), then the image block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "product_table.h"
#include "scale_bilinear.h"
#include "source_image.h"

namespace kx::engine {
namespace {

constexpr uint8_t kUntouched = 0xA5;

void Check(bool condition) {
  if (!condition) std::abort();
}

const int32_t* Products() {
  static const std::vector<int32_t> table = [] {
    std::vector<int32_t> t(kProductTableEntries);
    FillProductTable(t.data());
    return t;
  }();
  return table.data();
}

}  // namespace
}  // namespace kx::engine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx::engine;
  if (size < 3) return 0;
  int32_t destWidth = static_cast<int8_t>(data[0]);
  int32_t destHeight = static_cast<int8_t>(data[1]);
  const uint8_t flags = data[2];
  if (flags & 1) {
    destWidth *= 4;
  } else if (flags & 2) {
    destHeight *= 4;
  }
  // The block is a copy of exactly its own size, so a read past it shows.
  const std::vector<uint8_t> block(data + 3, data + size);

  capture::SourceImage image;
  if (!capture::ReadSourceImage(block.data(), block.size(), &image)) return 0;
  Check(image.width > 0 && image.height > 0);
  Check(image.pixelOffset + image.rowBytes * static_cast<size_t>(image.height) <= block.size());
  (void)capture::IsRgbLayout(image);
  (void)capture::IsBlank(block.data(), image);
  std::vector<uint8_t> intermediate(image.intermediateBytes);
  capture::ConvertToIntermediate(block.data(), image, intermediate.data());

  const int32_t rowBytes = 3 * destWidth;
  int32_t destRowBytes = ((rowBytes + 3) & ~3) + 4 * ((flags >> 2) & 3);
  if (flags & 16) destRowBytes = rowBytes - 1;
  const int32_t rows = destHeight > 0 ? destHeight : 0;
  const size_t destBytes = destRowBytes > 0 ? static_cast<size_t>(destRowBytes) * rows : 0;
  std::vector<uint8_t> dest(destBytes + 1, kUntouched);
  const bool scaled = capture::ScaleBilinear24(intermediate.data(), image.width, image.height,
                                               3 * image.width, dest.data(), destWidth,
                                               destHeight, destRowBytes, Products());
  // What the scaler promises: it fails on a negative size or a short stride (writing
  // nothing), succeeds otherwise, and never writes a row's padding.
  const bool empty = destWidth == 0 || destHeight == 0;
  const bool refused = destWidth < 0 || destHeight < 0 || (!empty && destRowBytes < rowBytes);
  Check(scaled == !refused);
  const auto untouched = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) Check(dest[i] == kUntouched);
  };
  if (!scaled || empty) {
    untouched(0, dest.size());
  } else {
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row)
      untouched(row * destRowBytes + rowBytes, (row + 1) * destRowBytes);
    untouched(destBytes, dest.size());
  }
  return 0;
}
