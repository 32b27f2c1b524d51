// Any renderer image, converted and scaled as a capture does it: header, masks, colour
// table, sizes and pixels from outside, and any destination size and row stride.
// Every result is held against a second source: the header and every pixel against a
// direct reading of the block, and every scaler the processor can take (the one the
// dispatcher picks, SSE2, SSSE3) against the plain scaler and the slow transcription of
// the mapping (tests/scale_reference.h), byte for byte.
//
// Input: 3 bytes of destination (width and height as signed bytes; flags: bit 0 widens
// the width by 4, else bit 1 the height; bits 2-3 add padding words to each row; bit 4
// makes the stride one byte short of a row; bit 5 replaces the size by half the source's,
// or with bit 6 too by twice it), then the image block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz_check.h"
#include "product_table.h"
#include "scale_bilinear.h"
#include "scale_bilinear_paths.h"
#include "scale_reference.h"
#include "source_image.h"

namespace {

using namespace kx::engine;

constexpr uint8_t kUntouched = 0xA5;

const int32_t* Products() {
  static const std::vector<int32_t> table = [] {
    std::vector<int32_t> t(kProductTableEntries);
    FillProductTable(t.data());
    return t;
  }();
  return table.data();
}

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int b = bytes - 1; b >= 0; --b) v = v << 8 | p[b];
  return v;
}

// The block's header as its fields say, and where its parts lie; `valid` when all of it
// lies inside the block and the picture has pixels.
struct Header {
  bool valid = false;
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint32_t bitCount = 0, compression = 0, colors = 0;
  uint32_t masks[3] = {};
  uint64_t palette = 0, pixels = 0, rowBytes = 0;
};

Header ReadHeader(const uint8_t* block, size_t size) {
  Header h;
  if (size < 40) return h;
  const uint32_t headerBytes = Le(block, 4);
  h.width = static_cast<int32_t>(Le(block + 4, 4));
  const int64_t height = static_cast<int32_t>(Le(block + 8, 4));
  h.bitCount = Le(block + 14, 2);
  h.compression = Le(block + 16, 4);
  h.colors = Le(block + 32, 4);
  h.topDown = height < 0;
  h.height = height < 0 ? -height : height;
  if (headerBytes < 40 || headerBytes > size) return h;
  if (h.width < 1 || h.height < 1 || h.height > std::numeric_limits<int32_t>::max()) return h;
  if (h.bitCount == 0) return h;
  uint64_t at = headerBytes;
  if (h.compression == 3) {
    if (at + 12 > size) return h;
    for (int c = 0; c < 3; ++c) h.masks[c] = Le(block + at + 4 * c, 4);
    at += 12;
  }
  h.palette = at;
  h.pixels = at + uint64_t{4} * h.colors;
  if (h.pixels > size) return h;
  const uint64_t bytesPerPixel = (h.bitCount + 7) / 8;
  h.rowBytes = (uint64_t(h.width) * bytesPerPixel + 3) / 4 * 4;
  // Every row inside the block; once one row fits, the product of the row (below 2^32
  // bytes, as the block is) and the height (below 2^31) cannot wrap.
  if (h.rowBytes > size - h.pixels || h.rowBytes * uint64_t(h.height) > size - h.pixels) return h;
  if (3 * h.width > std::numeric_limits<int32_t>::max()) return h;
  if (3 * uint64_t(h.width) * uint64_t(h.height) > std::numeric_limits<uint32_t>::max()) return h;
  h.valid = true;
  return h;
}

// A colour mask's channel: its 8 top bits, the highest bit of the mask made bit 7 (bits
// below the lowest one of the mask are 0).
uint8_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  int high = 31;
  while (!(mask >> high & 1u)) --high;
  const uint32_t bits = value & mask;
  return static_cast<uint8_t>(high >= 7 ? bits >> (high - 7) : bits << (7 - high));
}

// Picture pixel (x, y), y counted from the top, as blue, green, red, read from the block.
void Pixel(const Header& h, const uint8_t* block, int64_t x, int64_t y, uint8_t out[3]) {
  const int64_t row = h.topDown ? y : h.height - 1 - y;
  const uint32_t bytes = (h.bitCount + 7) / 8;
  const uint8_t* p = block + h.pixels + uint64_t(row) * h.rowBytes + uint64_t(x) * bytes;
  out[0] = out[1] = out[2] = 0;
  if (h.compression == 3) {
    const uint32_t v = Le(p, bytes < 4 ? int(bytes) : 4);
    const uint8_t lift = h.bitCount == 16 ? 2 : 0;  // a full 5-bit channel reads 250
    out[0] = uint8_t(Channel(v, h.masks[2]) + lift);
    out[1] = uint8_t(Channel(v, h.masks[1]) + lift);
    out[2] = uint8_t(Channel(v, h.masks[0]) + lift);
    return;
  }
  switch (h.bitCount) {
    case 8:
      if (p[0] < h.colors) std::memcpy(out, block + h.palette + 4 * p[0], 3);
      return;
    case 15:
    case 16: {  // 5 bits each, blue lowest, the top bit unused
      const uint32_t v = Le(p, 2);
      for (int c = 0; c < 3; ++c) out[c] = uint8_t((v >> (5 * c) & 31) << 3);
      return;
    }
    case 24:
    case 32:
      std::memcpy(out, p, 3);
      return;
    default:
      return;  // a bit count the capture does not read: black
  }
}

void CheckImage(const uint8_t* block, size_t size, bool accepted,
                const capture::SourceImage& image, const std::vector<uint8_t>& intermediate) {
  const Header h = ReadHeader(block, size);
  FUZZ_CHECK(accepted == h.valid);
  if (!accepted) return;
  FUZZ_CHECK(image.width == h.width && image.height == h.height && image.topDown == h.topDown);
  FUZZ_CHECK(image.pixelOffset == h.pixels && image.rowBytes == h.rowBytes);
  FUZZ_CHECK(image.intermediateBytes == 3 * h.width * h.height);
  bool blank = true;
  for (uint64_t n = 0; n < h.rowBytes * h.height; ++n) blank = blank && block[h.pixels + n] == 0;
  FUZZ_CHECK(capture::IsBlank(block, image) == blank);
  // The intermediate image: bottom row first, rows of exactly 3 * width bytes.
  for (int64_t y = 0; y < h.height; ++y)
    for (int64_t x = 0; x < h.width; ++x) {
      uint8_t want[3];
      Pixel(h, block, x, y, want);
      const uint8_t* got = intermediate.data() + 3 * ((h.height - 1 - y) * h.width + x);
      FUZZ_CHECK(std::memcmp(got, want, 3) == 0);
    }
}

using Scaler = capture::ScaleFunction;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  const bool accepted = capture::ReadSourceImage(block.data(), block.size(), &image);
  std::vector<uint8_t> intermediate;
  if (accepted) {
    (void)capture::IsRgbLayout(image);
    intermediate.resize(image.intermediateBytes);
    capture::ConvertToIntermediate(block.data(), image, intermediate.data());
  }
  CheckImage(block.data(), block.size(), accepted, image, intermediate);
  if (!accepted) return 0;

  // The sizes where the vector scalers take their special ways: halving (SSSE3) and
  // doubling (row and column pairs).
  if (flags & 32) {
    const bool twice = flags & 64;
    destWidth = twice ? 2 * image.width : image.width / 2;
    destHeight = twice ? 2 * image.height : image.height / 2;
    if (int64_t{destWidth} * destHeight > (1 << 18)) return 0;  // a bounded run
  }
  const int32_t rowBytes = 3 * destWidth;
  int32_t destRowBytes = ((rowBytes + 3) & ~3) + 4 * ((flags >> 2) & 3);
  if (flags & 16) destRowBytes = rowBytes - 1;
  const int32_t rows = destHeight > 0 ? destHeight : 0;
  const size_t destBytes = destRowBytes > 0 ? static_cast<size_t>(destRowBytes) * rows : 0;
  std::vector<uint8_t> dest(destBytes + 1, kUntouched);
  const int32_t* products = Products();
  const uint8_t* source = intermediate.data();
  const int32_t sourceRowBytes = 3 * image.width;
  const bool scaled = capture::ScaleBilinear24({source, image.width, image.height, sourceRowBytes},
                                               {dest.data(), destWidth, destHeight, destRowBytes},
                                               products);
  // It fails on a negative size or a short stride (writing nothing), succeeds otherwise,
  // and never writes a row's padding.
  const bool empty = destWidth == 0 || destHeight == 0;
  const bool refused = destWidth < 0 || destHeight < 0 || (!empty && destRowBytes < rowBytes);
  FUZZ_CHECK(scaled == !refused);
  const auto untouched = [](const std::vector<uint8_t>& d, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) FUZZ_CHECK(d[i] == kUntouched);
  };
  if (!scaled || empty) {
    untouched(dest, 0, dest.size());
    return 0;
  }
  const auto checkPadding = [&](const std::vector<uint8_t>& d) {
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row)
      untouched(d, row * destRowBytes + rowBytes, (row + 1) * destRowBytes);
    untouched(d, destBytes, d.size());
  };
  checkPadding(dest);
  const auto samePixels = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row)
      FUZZ_CHECK(std::memcmp(a.data() + row * destRowBytes, b.data() + row * destRowBytes,
                             rowBytes) == 0);
  };

  // The plain scaler against the mapping written out pixel by pixel, then every other way
  // against the plain one.
  std::vector<uint8_t> plain(dest.size(), kUntouched);
  FUZZ_CHECK(capture::ScaleBilinear24Plain({source, image.width, image.height, sourceRowBytes},
                                           {plain.data(), destWidth, destHeight, destRowBytes},
                                           products));
  checkPadding(plain);
  std::vector<uint8_t> reference(dest.size(), kUntouched);
  capture_reference::ScaleBilinear24(source, image.width, image.height, sourceRowBytes,
                                     reference.data(), destWidth, destHeight, destRowBytes,
                                     products);
  samePixels(plain, reference);
  samePixels(dest, plain);
#if defined(__x86_64__) || defined(__i386__)
  const bool x86 = true;
#else
  const bool x86 = false;
#endif
  const struct {
    Scaler scale;
    bool runs;  // declining is allowed only where the processor lacks the instructions
  } ways[] = {{capture::ScaleBilinear24Vector, x86},
              {capture::ScaleBilinear24Ssse3, x86 && capture::ProcessorHasSsse3()}};
  for (const auto& way : ways) {
    std::vector<uint8_t> got(dest.size(), kUntouched);
    const bool ran = way.scale({source, image.width, image.height, sourceRowBytes},
                               {got.data(), destWidth, destHeight, destRowBytes}, products);
    FUZZ_CHECK(ran == way.runs);
    if (!ran) {
      untouched(got, 0, got.size());
      continue;
    }
    checkPadding(got);
    samePixels(got, plain);
  }
  return 0;
}
