#include "picture_file.h"

namespace kx {

namespace {

constexpr std::uint64_t kFileHeader = 14;
constexpr std::uint32_t kPlain = 0, kBitFields = 3;
constexpr std::uint64_t kMost = ~std::uint64_t(0);

}  // namespace

PictureRows MeasurePictureRows(std::string_view bytes) {
  PictureRows rows;
  const LittleEndianBytes head(bytes);
  if (head.U8(0) != 'B' || head.U8(1) != 'M') return rows;
  const std::uint32_t infoSize = head.U32(kFileHeader);
  std::int64_t width, height;
  std::uint32_t bits, compression = kPlain, colours = 0;
  std::uint64_t entry = 4;
  if (infoSize == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte colours, never compressed
    width = head.U16(18);
    height = head.U16(20);
    bits = head.U16(24);
    entry = 3;
  } else if (infoSize == 40 || infoSize == 108 || infoSize == 124) {
    width = std::int32_t(head.U32(18));
    height = std::int32_t(head.U32(22));
    bits = head.U16(28);
    compression = head.U32(30);
    colours = head.U32(46);
  } else {
    return rows;
  }
  if (compression != kPlain && compression != kBitFields) return rows;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return rows;
  rows.sized = true;
  const std::uint64_t columns = std::uint64_t(width < 0 ? -width : width);
  const std::uint64_t lines = std::uint64_t(height < 0 ? -height : height);
  // At most 2^34 bytes a row and 2^31 rows: past what a file holds, so saturate.
  const std::uint64_t stride = (columns * bits + 31) / 32 * 4;
  rows.bytes = lines && stride > kMost / lines ? kMost : stride * lines;
  if (const std::uint32_t offset = head.U32(10)) {
    rows.start = offset;
    return rows;
  }
  // No offset: the rows follow the colour table (and the masks a 40-byte header leaves out).
  if (colours > 256) colours = 256;
  if (!colours && bits <= 8) colours = 1u << bits;
  const std::uint64_t masks = compression == kBitFields && infoSize == 40 ? 12 : 0;
  rows.start = kFileHeader + infoSize + masks + colours * entry;
  return rows;
}

bool PictureRowsPastEnd(std::string_view head, std::uint64_t fileSize) {
  const PictureRows rows = MeasurePictureRows(head);
  // A picture without rows (no width or no height) reads none, wherever they would begin.
  return rows.sized && rows.bytes > 0 &&
         (rows.bytes > fileSize || rows.start > fileSize - rows.bytes);
}

}  // namespace kx
