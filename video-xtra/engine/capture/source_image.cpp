/*
 * Turns a packed device-independent bitmap in memory into blue, green, red bytes without row
 * padding, bottom row first. ReadSourceImage comes first: it checks the header against the block's
 * size and records offsets, row size and masks in a SourceImage. IsBlank and ConvertToIntermediate
 * then index the block through those values without checking them again, so they need the same
 * block, unchanged. IsRgbLayout looks at the layout fields alone, because ReadSourceImage also
 * accepts compression codes that are not RGB. Nothing is kept between calls.
 */
#include "source_image.h"

#include <cstring>
#include <limits>

namespace kx::engine::capture {
namespace {

constexpr size_t kInfoHeaderBytes = 40;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened before its shift: p[3] << 24 as a plain int could run into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One colour mask: the channel is (p AND mask) >> shift, widened or narrowed to 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0;  // lowest set bit
  int bits = 0;   // lowest to highest set bit, inclusive
};

Field MakeField(uint32_t mask) {
  Field f;
  f.mask = mask;
  // A zero mask has no set bit for the loops below to stop at; the empty field makes FieldByte
  // give 0.
  if (mask == 0) return f;
  int low = 0;
  while (!(mask >> low & 1u)) ++low;
  int high = 31;
  while (!(mask >> high & 1u)) --high;
  // For mask 0x07E0, low is 5 and high is 10, so shift is 5 and bits is 6.
  f.shift = low;
  f.bits = high - low + 1;
  return f;
}

uint8_t FieldByte(uint32_t p, const Field& f) {
  const uint32_t v = (p & f.mask) >> f.shift;
  // A mask wider than 8 bits keeps its top 8 (a negative left shift is undefined).
  if (f.bits > 8) return static_cast<uint8_t>(v >> (f.bits - 8));
  // Narrow channels move to the top of the byte with zeros below: a full 5-bit value 31 becomes
  // 248.
  return static_cast<uint8_t>(v << (8 - f.bits));
}

}  // namespace

// On failure *image is left untouched, since the fields are gathered in a local copy that is
// assigned at the very end.
bool ReadSourceImage(const uint8_t* block, size_t blockSize, SourceImage* image) {
  if (!block || !image || blockSize < kInfoHeaderBytes) return false;
  const uint32_t headerBytes = ReadU32(block);
  const int32_t width = static_cast<int32_t>(ReadU32(block + 4));
  const int32_t height = static_cast<int32_t>(ReadU32(block + 8));
  SourceImage s;
  s.bitCount = ReadU16(block + 14);
  s.compression = ReadU32(block + 16);
  s.colorCount = ReadU32(block + 32);
  if (headerBytes < kInfoHeaderBytes || headerBytes > blockSize) return false;
  // The smallest int32_t is refused because negating it for the row count would overflow.
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return false;
  s.width = width;
  s.height = height < 0 ? -height : height;
  s.topDown = height < 0;

  // 64-bit sums: every count here is at most 32 bits wide, so none of them can wrap.
  uint64_t offset = headerBytes;
  if (s.compression == kBitFields) {
    if (offset + 12 > blockSize) return false;
    for (int c = 0; c < 3; ++c) s.masks[c] = ReadU32(block + offset + 4 * c);
    offset += 12;
  }
  s.colorOffset = static_cast<size_t>(offset);
  // The colour table is skipped at any bit depth, so a 24-bit image that declares colours has its
  // pixels after them.
  offset += uint64_t{4} * s.colorCount;
  if (offset > blockSize) return false;
  s.pixelOffset = static_cast<size_t>(offset);

  const uint64_t pixelBytes = (uint64_t{s.bitCount} + 7) / 8;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
  const uint64_t rowBytes = (static_cast<uint64_t>(s.width) * pixelBytes + 3) & ~uint64_t{3};
  // Dividing the remaining room avoids a large product; the zero test guards the division when the
  // bit count is 0. The subtraction cannot wrap, as offset was just checked against blockSize.
  if (rowBytes != 0 && static_cast<uint64_t>(s.height) > (blockSize - offset) / rowBytes) return false;
  s.rowBytes = static_cast<size_t>(rowBytes);

  const uint64_t intermediate = uint64_t{3} * static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height);
  if (intermediate > std::numeric_limits<uint32_t>::max() ||
      uint64_t{3} * static_cast<uint64_t>(s.width) > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return false;
  s.intermediateBytes = static_cast<uint32_t>(intermediate);
  *image = s;
  return true;
}

bool IsRgbLayout(const SourceImage& image) {
  switch (image.compression) {
    case 0:
      return image.bitCount == 8 || image.bitCount == 15 || image.bitCount == 16 ||
             image.bitCount == 24 || image.bitCount == 32;
    case kBitFields:
      return image.bitCount == 16 || image.bitCount == 24 || image.bitCount == 32;
    default:
      return false;
  }
}

bool IsBlank(const uint8_t* block, const SourceImage& image) {
  const uint8_t* p = block + image.pixelOffset;
  // The scan covers stored bytes, including row padding and any fourth byte of a pixel, not the
  // colours they stand for.
  const size_t bytes = image.rowBytes * static_cast<size_t>(image.height);
  for (size_t n = 0; n < bytes; ++n)
    if (p[n]) return false;
  return true;
}

// The caller provides at least image.intermediateBytes of room, which is 3 * width * height.
void ConvertToIntermediate(const uint8_t* block, const SourceImage& image, uint8_t* intermediate) {
  std::memset(intermediate, 0, image.intermediateBytes);
  const size_t pixelBytes = (size_t{image.bitCount} + 7) / 8;
  const size_t width = static_cast<size_t>(image.width);
  const uint8_t* colors = block + image.colorOffset;
  const Field red = MakeField(image.masks[0]);
  const Field green = MakeField(image.masks[1]);
  const Field blue = MakeField(image.masks[2]);

  for (size_t r = 0; r < static_cast<size_t>(image.height); ++r) {
    // The intermediate image starts with the bottom row of the picture.
    const size_t stored = image.topDown ? static_cast<size_t>(image.height) - 1 - r : r;
    const uint8_t* in = block + image.pixelOffset + stored * image.rowBytes;
    uint8_t* out = intermediate + r * 3 * width;
    if (image.compression == kBitFields) {
      // 16-bit fields are lifted by 2, so a full 5-bit channel gives 250.
      const uint8_t lift = image.bitCount == 16 ? 2 : 0;
      const size_t used = pixelBytes < 4 ? pixelBytes : 4;  // the masks are 32 bits
      for (size_t x = 0; x < width; ++x, in += pixelBytes, out += 3) {
        uint32_t p = 0;
        // Joining single bytes keeps a 24-bit pixel from reading a fourth byte, which for the last
        // pixel could lie past the block.
        for (size_t b = 0; b < used; ++b) p |= static_cast<uint32_t>(in[b]) << (8 * b);
        out[0] = static_cast<uint8_t>(FieldByte(p, blue) + lift);
        out[1] = static_cast<uint8_t>(FieldByte(p, green) + lift);
        out[2] = static_cast<uint8_t>(FieldByte(p, red) + lift);
      }
      continue;
    }
    // Every compression code except kBitFields arrives here and is read by bit count alone, so
    // 32-bit rows labelled YV12 are copied as packed pixels.
    switch (image.bitCount) {
      case 8:
        for (size_t x = 0; x < width; ++x, out += 3) {
          const uint8_t index = in[x];
          // An index outside the table leaves the pixel at the black set by the memset. Table
          // entries are 4 bytes, of which the first three are copied.
          if (index < image.colorCount) std::memcpy(out, colors + 4 * size_t{index}, 3);
        }
        break;
      case 15:
      case 16:
        for (size_t x = 0; x < width; ++x, in += 2, out += 3) {
          const uint32_t p = ReadU16(in);
          // Five bits a channel, blue lowest, with no lift here: 0x7FFF gives 248 in all three
          // bytes.
          out[0] = static_cast<uint8_t>((p << 3) & 0xFF);
          out[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
          out[2] = static_cast<uint8_t>((p >> 7) & 0xF8);
        }
        break;
      case 24:
      case 32:
        for (size_t x = 0; x < width; ++x, in += pixelBytes, out += 3) std::memcpy(out, in, 3);
        break;
      default:
        break;  // stays black
    }
  }
}

}  // namespace kx::engine::capture
