#include "scale_bilinear.h"

#include <cstring>
#include <new>
#include <vector>

namespace capture {
namespace {

// A weight is the blend position times 256, truncated toward zero, kept within 1..255
// so that 256 - weight stays a valid table row too. Compared in floating point before
// the conversion, so a value far out of range never reaches an int.
template <typename Real>
int32_t ClampWeight(Real scaled) {
  if (!(scaled < Real(256))) return 255;
  if (scaled < Real(1)) return 1;
  return static_cast<int32_t>(scaled);
}

// Horizontal sampling of one destination column, the same for every row.
struct Column {
  int32_t offset;  // byte offset of the left neighbour P in a source row
  int32_t next;    // 3, or 0 in the last source column (Q is then P)
  const int32_t* nearProducts;  // table row 256 - w
  const int32_t* farProducts;   // table row w
};

// Blends one source row horizontally into destWidth pixels (the "near" or "far" values
// that the vertical blend combines). Stored as bytes: with a product table they never
// exceed 255.
void BlendRow(const uint8_t* row, const std::vector<Column>& columns, uint8_t* out) {
  for (const Column& c : columns) {
    const uint8_t* p = row + c.offset;
    const uint8_t* q = p + c.next;
    const int32_t* a = c.nearProducts;
    const int32_t* b = c.farProducts;
    out[0] = static_cast<uint8_t>((a[p[0]] + b[q[0]]) >> 8);
    out[1] = static_cast<uint8_t>((a[p[1]] + b[q[1]]) >> 8);
    out[2] = static_cast<uint8_t>((a[p[2]] + b[q[2]]) >> 8);
    out += 3;
  }
}

}  // namespace

void FillProductTable(int32_t* productTable) {
  for (int32_t a = 0; a < 256; ++a)
    for (int32_t b = 0; b < 256; ++b) productTable[a * 256 + b] = a * b;
}

bool ScaleBilinear24(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                     int32_t sourceRowBytes, uint8_t* dest, int32_t destWidth,
                     int32_t destHeight, int32_t destRowBytes, const int32_t* productTable) {
  if (!source || !dest || !productTable) return false;
  if (sourceWidth < 0 || sourceHeight < 0 || destWidth < 0 || destHeight < 0) return false;
  if (destWidth == 0 || destHeight == 0) return true;
  if (sourceWidth == 0 || sourceHeight == 0) return false;
  if (static_cast<int64_t>(sourceRowBytes) < int64_t{3} * sourceWidth ||
      static_cast<int64_t>(destRowBytes) < int64_t{3} * destWidth)
    return false;

  // Steps and offsets in single precision; the column position runs in double.
  const float hs = static_cast<float>(sourceWidth) / static_cast<float>(destWidth);
  const float ho = static_cast<float>(sourceWidth - destWidth) / static_cast<float>(2 * int64_t{destWidth});
  const float vs = static_cast<float>(sourceHeight) / static_cast<float>(destHeight);
  const float vo = static_cast<float>(sourceHeight - destHeight) / static_cast<float>(2 * int64_t{destHeight});

  // Column k takes source column t, the smallest (not below the previous one) with
  // (2t + 3) * Wd > (2k + 1) * Ws. The products are formed in 64 bits: in 32 bits
  // a wide destination overflows them and t runs past the last source column.
  std::vector<Column> columns;
  std::vector<uint8_t> rows;
  try {
    columns.resize(static_cast<size_t>(destWidth));
    rows.resize(size_t{2} * 3 * static_cast<size_t>(destWidth));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int64_t ws = sourceWidth, wd = destWidth;
  int64_t t = 0;
  double x = 0.0;
  for (int64_t k = 0; k < wd; ++k) {
    if (k > 0)
      while ((2 * t + 3) * wd <= (2 * k + 1) * ws) ++t;
    const int32_t w = ClampWeight(((x - static_cast<double>(t)) + ho) * 256);
    Column& c = columns[static_cast<size_t>(k)];
    c.offset = static_cast<int32_t>(3 * t);
    c.next = t + 1 < ws ? 3 : 0;
    c.nearProducts = productTable + (256 - w) * 256;
    c.farProducts = productTable + w * 256;
    x += hs;
  }

  // Rows step down the source the same way. Each source row is blended horizontally
  // once and kept while destination rows still sample it (two slots: near and far).
  uint8_t* slot[2] = {rows.data(), rows.data() + 3 * static_cast<size_t>(destWidth)};
  int64_t slotRow[2] = {-1, -1};
  auto blended = [&](int64_t row) -> const uint8_t* {
    for (int s = 0; s < 2; ++s)
      if (slotRow[s] == row) return slot[s];
    // Replace the slot holding the lower row: rows only move forward.
    const int s = slotRow[0] < slotRow[1] ? 0 : 1;
    BlendRow(source + row * sourceRowBytes, columns, slot[s]);
    slotRow[s] = row;
    return slot[s];
  };

  const int64_t hsrc = sourceHeight, hd = destHeight;
  int64_t i = 0;
  for (int64_t j = 0; j < hd; ++j) {
    while ((2 * i + 3) * hd <= (2 * j + 1) * hsrc) ++i;
    const int32_t u = ClampWeight((static_cast<float>(j) * vs - static_cast<float>(i) + vo) * 256);
    const uint8_t* nearRow = blended(i);
    const uint8_t* farRow = i + 1 < hsrc ? blended(i + 1) : nearRow;
    const int32_t* a = productTable + (256 - u) * 256;
    const int32_t* b = productTable + u * 256;
    uint8_t* out = dest + j * destRowBytes;
    const int64_t bytes = 3 * wd;
    for (int64_t n = 0; n < bytes; ++n)
      out[n] = static_cast<uint8_t>((a[nearRow[n]] + b[farRow[n]]) >> 8);
  }
  return true;
}

}  // namespace capture
