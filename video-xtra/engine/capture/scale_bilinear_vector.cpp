#include <cstring>
#include <new>
#include <vector>

#include "scale_bilinear_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace capture {

#if defined(__SSE2__)
namespace {

// Whether row r of the table holds 0, r, 2r, ..., 255r: the products the multiplies give.
bool RowHoldsProducts(const int32_t* row, int32_t r) {
  __m128i expected = _mm_setr_epi32(0, r, 2 * r, 3 * r);
  const __m128i step = _mm_set1_epi32(4 * r);
  __m128i same = _mm_set1_epi32(-1);
  for (int b = 0; b < 256; b += 4) {
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b));
    same = _mm_and_si128(same, _mm_cmpeq_epi32(entries, expected));
    expected = _mm_add_epi32(expected, step);
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// Sixteen blends ((256 - w) * a + w * b) >> 8 of bytes a and b, with 128 * w in each 16-bit
// lane of the weights (low eight bytes, high eight bytes). Written as a + ((w * (b - a)) >> 8),
// which is the same number: 256 * a leaves the floor unchanged. The signed high multiply of
// 2 * (b - a), within +-510, by 128 * w, at most 32 640, is exactly (w * (b - a)) >> 8.
inline __m128i Blend16(__m128i a, __m128i b, __m128i weightsLow, __m128i weightsHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
  __m128i dLow = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLow);
  __m128i dHigh = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHigh);
  dLow = _mm_add_epi16(dLow, dLow);
  dHigh = _mm_add_epi16(dHigh, dHigh);
  return _mm_packus_epi16(_mm_add_epi16(aLow, _mm_mulhi_epi16(dLow, weightsLow)),
                          _mm_add_epi16(aHigh, _mm_mulhi_epi16(dHigh, weightsHigh)));
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline void Copy4(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 4); }

// The horizontal sampling, the same for every row: where each destination pixel's P
// lies, and each output byte's weight (128 * w, zero past the row).
struct Columns {
  std::vector<int32_t> offsets;  // byte offset of P in a source row
  std::vector<int16_t> weights;  // paddedBytes entries
  size_t wholeLoads = 0;  // pixels (a prefix) whose P and Q come by two 4-byte loads
  int32_t sourceBytes = 0;
};

// Gathers P and Q of every destination pixel into two rows of their own, then blends them
// sixteen bytes at a time. Up to wholeLoads the 4-byte loads at P and at Q stay inside the
// source row; beyond, the last columns go byte by byte (Q is P in the last column). Each
// 4-byte store runs one byte into the next pixel, which that pixel then overwrites; the
// gather rows have room for the last one.
void BlendRow(const uint8_t* row, const Columns& c, uint8_t* p, uint8_t* q, uint8_t* out,
              size_t paddedBytes) {
  const size_t pixels = c.offsets.size();
  const int32_t* offset = c.offsets.data();
  size_t k = 0;
  for (; k < c.wholeLoads; ++k) {
    const uint8_t* from = row + offset[k];
    Copy4(p + 3 * k, from);
    Copy4(q + 3 * k, from + 3);
  }
  for (; k < pixels; ++k) {
    const uint8_t* from = row + offset[k];
    const uint8_t* next = offset[k] + 3 < c.sourceBytes ? from + 3 : from;
    for (int ch = 0; ch < 3; ++ch) {
      p[3 * k + ch] = from[ch];
      q[3 * k + ch] = next[ch];
    }
  }
  const int16_t* w = c.weights.data();
  for (size_t n = 0; n < paddedBytes; n += 16)
    Store(out + n, Blend16(Load(p + n), Load(q + n), Load(w + n), Load(w + n + 8)));
}

// The vertical blend of two blended rows with one weight into bytes of a destination row.
// A row of 16 bytes or more ends with a block that overlaps the one before (same bytes
// again) so that nothing past the row is written; a shorter one goes through a buffer.
void BlendRows(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight, uint8_t* out,
               size_t bytes) {
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(128 * weight));
  if (bytes < 16) {
    uint8_t block[16];
    Store(block, Blend16(Load(nearRow), Load(farRow), w, w));
    std::memcpy(out, block, bytes);
    return;
  }
  size_t n = 0;
  for (; n + 16 <= bytes; n += 16) Store(out + n, Blend16(Load(nearRow + n), Load(farRow + n), w, w));
  if (n < bytes) {
    n = bytes - 16;
    Store(out + n, Blend16(Load(nearRow + n), Load(farRow + n), w, w));
  }
}

}  // namespace

bool ScaleBilinear24Vector(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceRowBytes, uint8_t* dest, int32_t destWidth,
                           int32_t destHeight, int32_t destRowBytes, const int32_t* productTable) {
  const size_t bytes = 3 * static_cast<size_t>(destWidth);
  const size_t paddedBytes = (bytes + 15) & ~size_t{15};
  std::vector<ScaleSample> columnSamples, rowSamples;
  Columns columns;
  std::vector<uint8_t> buffers;
  try {
    columnSamples.resize(static_cast<size_t>(destWidth));
    rowSamples.resize(static_cast<size_t>(destHeight));
    columns.offsets.resize(static_cast<size_t>(destWidth));
    columns.weights.resize(paddedBytes);
    // Gathered P and Q, then the two blended rows kept for reuse, each with room for the
    // gather's last store.
    buffers.resize(4 * (paddedBytes + 16));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ColumnSamples(sourceWidth, destWidth, columnSamples.data());
  RowSamples(sourceHeight, destHeight, rowSamples.data());

  // Every table row that the table-reading blend would read, checked once.
  bool used[256] = {};
  for (const ScaleSample& s : columnSamples) used[s.weight] = used[256 - s.weight] = true;
  for (const ScaleSample& s : rowSamples) used[s.weight] = used[256 - s.weight] = true;
  for (int32_t r = 1; r < 256; ++r)
    if (used[r] && !RowHoldsProducts(productTable + r * 256, r)) return false;

  columns.sourceBytes = 3 * sourceWidth;
  for (size_t k = 0; k < columnSamples.size(); ++k) {
    const ScaleSample& s = columnSamples[k];
    columns.offsets[k] = static_cast<int32_t>(3 * s.index);
    // The load at Q reads up to byte 3 * index + 6; the column table never steps back.
    if (s.index + 3 <= sourceWidth) columns.wholeLoads = k + 1;
    for (int ch = 0; ch < 3; ++ch)
      columns.weights[3 * k + static_cast<size_t>(ch)] = static_cast<int16_t>(128 * s.weight);
  }

  const size_t stride = paddedBytes + 16;
  uint8_t* p = buffers.data();
  uint8_t* q = p + stride;
  uint8_t* slot[2] = {q + stride, q + 2 * stride};
  int64_t slotRow[2] = {-1, -1};
  auto blended = [&](int64_t row) -> const uint8_t* {
    for (int s = 0; s < 2; ++s)
      if (slotRow[s] == row) return slot[s];
    // Replace the slot holding the lower row: rows only move forward.
    const int s = slotRow[0] < slotRow[1] ? 0 : 1;
    BlendRow(source + row * sourceRowBytes, columns, p, q, slot[s], paddedBytes);
    slotRow[s] = row;
    return slot[s];
  };
  for (size_t j = 0; j < rowSamples.size(); ++j) {
    const ScaleSample& r = rowSamples[j];
    const uint8_t* nearRow = blended(r.index);
    const uint8_t* farRow = r.index + 1 < sourceHeight ? blended(r.index + 1) : nearRow;
    BlendRows(nearRow, farRow, r.weight, dest + static_cast<int64_t>(j) * destRowBytes, bytes);
  }
  return true;
}

#else

// Without SSE2 every blend reads the table.
bool ScaleBilinear24Vector(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t, int32_t,
                           int32_t, const int32_t*) {
  return false;
}

#endif

}  // namespace capture
