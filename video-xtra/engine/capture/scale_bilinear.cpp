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
  const uint32_t* nearProducts;  // table row 256 - w
  const uint32_t* farProducts;   // table row w
};

// Blends one source row horizontally into destWidth pixels (the "near" or "far" values
// that the vertical blend combines). Stored as bytes: with a product table they never
// exceed 255.
void BlendRow(const uint8_t* row, const std::vector<Column>& columns, uint8_t* out) {
  for (const Column& c : columns) {
    const uint8_t* p = row + c.offset;
    const uint8_t* q = p + c.next;
    const uint32_t* a = c.nearProducts;
    const uint32_t* b = c.farProducts;
    out[0] = static_cast<uint8_t>((a[p[0]] + b[q[0]]) >> 8);
    out[1] = static_cast<uint8_t>((a[p[1]] + b[q[1]]) >> 8);
    out[2] = static_cast<uint8_t>((a[p[2]] + b[q[2]]) >> 8);
    out += 3;
  }
}

// Four blended sums, each shifted down by 8 and kept to a byte, as one little-endian word.
inline uint32_t Pack(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3) {
  return (s0 >> 8 & 0xFF) | (s1 >> 8 & 0xFF) << 8 | (s2 >> 8 & 0xFF) << 16 | (s3 >> 8 & 0xFF) << 24;
}

// The vertical blend of two horizontally blended rows into a destination row. Four bytes
// at a time through one load and one store each: the byte-wise form spends most of its
// time on loads the compiler cannot move past the byte stores (they may alias).
void BlendRows(const uint8_t* nearRow, const uint8_t* farRow, const uint32_t* a,
               const uint32_t* b, uint8_t* out, size_t bytes) {
  size_t n = 0;
  for (; n + 4 <= bytes; n += 4) {
    uint32_t nv, fv;
    std::memcpy(&nv, nearRow + n, 4);
    std::memcpy(&fv, farRow + n, 4);
    const uint32_t r = Pack(a[nv & 0xFF] + b[fv & 0xFF], a[nv >> 8 & 0xFF] + b[fv >> 8 & 0xFF],
                            a[nv >> 16 & 0xFF] + b[fv >> 16 & 0xFF], a[nv >> 24] + b[fv >> 24]);
    std::memcpy(out + n, &r, 4);
  }
  for (; n < bytes; ++n) out[n] = static_cast<uint8_t>((a[nearRow[n]] + b[farRow[n]]) >> 8);
}

// Two destination rows that blend the same pair of source rows with different weights.
// Their products for one source value are packed into one word (first row low, second
// high), so a single read and a single add make both sums. The caller has checked that
// neither row's sums can carry into the other half; with a product table they stay
// below 65536.
void BlendRowPair(const uint8_t* nearRow, const uint8_t* farRow, const uint32_t* a1,
                  const uint32_t* b1, uint8_t* out1, const uint32_t* a2, const uint32_t* b2,
                  uint8_t* out2, size_t bytes) {
  uint32_t near[256], far[256];
  for (int x = 0; x < 256; ++x) {
    near[x] = a1[x] | a2[x] << 16;
    far[x] = b1[x] | b2[x] << 16;
  }
  size_t n = 0;
  for (; n + 4 <= bytes; n += 4) {
    uint32_t nv, fv;
    std::memcpy(&nv, nearRow + n, 4);
    std::memcpy(&fv, farRow + n, 4);
    const uint32_t s0 = near[nv & 0xFF] + far[fv & 0xFF];
    const uint32_t s1 = near[nv >> 8 & 0xFF] + far[fv >> 8 & 0xFF];
    const uint32_t s2 = near[nv >> 16 & 0xFF] + far[fv >> 16 & 0xFF];
    const uint32_t s3 = near[nv >> 24] + far[fv >> 24];
    const uint32_t r1 = (s0 >> 8 & 0xFF) | (s1 >> 8 & 0xFF) << 8 | (s2 >> 8 & 0xFF) << 16 |
                        (s3 >> 8 & 0xFF) << 24;
    const uint32_t r2 = s0 >> 24 | (s1 >> 24) << 8 | (s2 >> 24) << 16 | (s3 >> 24) << 24;
    std::memcpy(out1 + n, &r1, 4);
    std::memcpy(out2 + n, &r2, 4);
  }
  for (; n < bytes; ++n) {
    const uint32_t sum = near[nearRow[n]] + far[farRow[n]];
    out1[n] = static_cast<uint8_t>(sum >> 8);
    out2[n] = static_cast<uint8_t>(sum >> 24);
  }
}

// Vertical sampling of one destination row.
struct RowPlan {
  int64_t source;               // source row i (R and S come from i + 1)
  int32_t weight;               // u
  const uint32_t* nearProducts;  // table row 256 - u
  const uint32_t* farProducts;   // table row u
};

}  // namespace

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

  // Sums of products are formed unsigned: a table that breaks its contract then gives
  // wrong pixels, never an overflow (same-width signed and unsigned may alias).
  const uint32_t* products = reinterpret_cast<const uint32_t*>(productTable);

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
    c.nearProducts = products + (256 - w) * 256;
    c.farProducts = products + w * 256;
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

  // Row plan first: source row and weight of every destination row.
  const int64_t hsrc = sourceHeight, hd = destHeight;
  std::vector<RowPlan> plan;
  try {
    plan.resize(static_cast<size_t>(destHeight));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int64_t i = 0;
  for (int64_t j = 0; j < hd; ++j) {
    while ((2 * i + 3) * hd <= (2 * j + 1) * hsrc) ++i;
    const int32_t u = ClampWeight((static_cast<float>(j) * vs - static_cast<float>(i) + vo) * 256);
    plan[static_cast<size_t>(j)] = {i, u, products + (256 - u) * 256, products + u * 256};
  }

  // An enlargement samples the same pair of source rows for several destination rows in
  // a row; those go two at a time, reading the pair once. Packing two rows' sums into
  // one word needs each weight's sums to stay within 16 bits: checked on the table once.
  const size_t bytes = static_cast<size_t>(3 * wd);
  int32_t rowMax[256];
  bool tableChecked = false, tableNonNegative = true;
  auto packable = [&](int32_t u1, int32_t u2) {
    if (!tableChecked) {
      for (int a = 0; a < 256; ++a) {
        int32_t high = 0;
        for (int b = 0; b < 256; ++b) {
          const int32_t v = productTable[a * 256 + b];
          if (v < 0) tableNonNegative = false;
          if (v > high) high = v;
        }
        rowMax[a] = high;
      }
      tableChecked = true;
    }
    return tableNonNegative && int64_t{rowMax[256 - u1]} + rowMax[u1] <= 0xFFFF &&
           int64_t{rowMax[256 - u2]} + rowMax[u2] <= 0xFFFF;
  };
  for (int64_t j = 0; j < hd;) {
    const RowPlan& r = plan[static_cast<size_t>(j)];
    const uint8_t* nearRow = blended(r.source);
    const uint8_t* farRow = r.source + 1 < hsrc ? blended(r.source + 1) : nearRow;
    uint8_t* out = dest + j * destRowBytes;
    if (j + 1 < hd && plan[static_cast<size_t>(j + 1)].source == r.source &&
        packable(r.weight, plan[static_cast<size_t>(j + 1)].weight)) {
      const RowPlan& r2 = plan[static_cast<size_t>(j + 1)];
      BlendRowPair(nearRow, farRow, r.nearProducts, r.farProducts, out, r2.nearProducts,
                   r2.farProducts, out + destRowBytes, bytes);
      j += 2;
    } else {
      BlendRows(nearRow, farRow, r.nearProducts, r.farProducts, out, bytes);
      j += 1;
    }
  }
  return true;
}

}  // namespace capture
