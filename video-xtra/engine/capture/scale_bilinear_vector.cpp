#include <algorithm>
#include <cstddef>
#include <cstring>

#include "scale_bilinear_paths.h"
#include "scratch_vector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__i386__) || defined(__x86_64__)
// Built without SSE2 (-msse2), every capture would quietly take the table reads.
#error "the capture scaler's vector blends need SSE2"
#endif

namespace kx::engine::capture {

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
// The widened bytes and differences serve any number of weights.
struct Spread16 {
  __m128i aLow, aHigh, dLow, dHigh;
  Spread16(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    aLow = _mm_unpacklo_epi8(a, zero);
    aHigh = _mm_unpackhi_epi8(a, zero);
    dLow = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLow);
    dHigh = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHigh);
    dLow = _mm_add_epi16(dLow, dLow);
    dHigh = _mm_add_epi16(dHigh, dHigh);
  }
  __m128i Blend(__m128i weightsLow, __m128i weightsHigh) const {
    return _mm_packus_epi16(_mm_add_epi16(aLow, _mm_mulhi_epi16(dLow, weightsLow)),
                            _mm_add_epi16(aHigh, _mm_mulhi_epi16(dHigh, weightsHigh)));
  }
};

inline __m128i Blend16(__m128i a, __m128i b, __m128i weightsLow, __m128i weightsHigh) {
  return Spread16(a, b).Blend(weightsLow, weightsHigh);
}

// The same blend for w = 128 (every column or row of a reduction by an even factor):
// (a + b) >> 1, from the rounding-up average less the bit it rounded up.
inline __m128i Half16(__m128i a, __m128i b) {
  const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(a, b), odd);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The horizontal sampling, the same for every row: where each destination pixel's P lies,
// and its weight (128 * w) four times, once for each byte of a 4-byte pixel. Both run to a
// whole number of 4-pixel groups (the extra pixels repeat the last one). An 8-byte load at
// P must stay inside the row: the pixels from the first group where it would not are read
// from a copy of the row's end, followed by its last pixel again (Q is P in the last column).
struct Columns {
  ScratchVector<int32_t> offsets;  // byte offset of P in the row, or in the end's copy
  ScratchVector<int16_t> weights;
  size_t pixels = 0, groupedPixels = 0;
  size_t rowPixels = 0;  // a multiple of 4: the pixels read from the row itself
  int32_t endStart = 0, endBytes = 0;  // where the copied end of a row starts, its length
  int32_t evenStep = 0;  // when not 0, P of pixel k < rowPixels lies at offsets[0] + k * evenStep
  // For the SSSE3 blends: 256 - w, w three times and 0, 0 for each pixel, and how many of the
  // first pixels they take (loads inside the row, 16-byte stores inside the destination's).
  ScratchVector<uint8_t> weightPairs;
  size_t ssse3Pixels = 0;
};

// The end of a source row copied for the last groups' loads.
const uint8_t* CopyEnd(const uint8_t* row, const Columns& c, uint8_t* copy) {
  if (c.rowPixels == c.groupedPixels) return copy;
  std::memcpy(copy, row + c.endStart, static_cast<size_t>(c.endBytes));
  std::memcpy(copy + c.endBytes, copy + c.endBytes - 3, 3);
  return copy;
}

// The 8-byte load at P of destination pixel k + n, for the groups of one source row: from
// the column table, or, for columns evenly spaced, from the first one and the spacing.
// Takes the column table as a plain pointer: a store through a byte pointer may alias
// anything, and a vector's data pointer would be read again after each.
struct TableColumns {
  const uint8_t* row;
  const int32_t* offset;
  __m128i operator()(size_t k, int n) const {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[k + static_cast<size_t>(n)]));
  }
};
struct EvenColumns {
  const uint8_t* row;  // at the first column's P
  std::ptrdiff_t step;
  __m128i operator()(size_t k, int n) const {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
        row + (static_cast<std::ptrdiff_t>(k) + n) * step));
  }
};

// The P and Q of four destination pixels of one source row, as 4-byte pixels (the fourth
// byte meaningless). Each pixel's P and Q come from one 8-byte load, P in its low 4 bytes
// and Q 3 bytes up.
template <typename At>
inline void Gather4(const At& at, size_t k, __m128i* p, __m128i* q) {
  const __m128i first = _mm_unpacklo_epi64(at(k, 0), at(k, 1));
  const __m128i second = _mm_unpacklo_epi64(at(k, 2), at(k, 3));
  *p = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second),
                                       _MM_SHUFFLE(2, 0, 2, 0)));
  *q = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi64(first, 24)),
                                       _mm_castsi128_ps(_mm_srli_epi64(second, 24)),
                                       _MM_SHUFFLE(2, 0, 2, 0)));
}

// Four destination pixels of one source row, blended horizontally, as 4-byte pixels.
template <bool kHalf, typename At>
inline __m128i Horizontal4(const At& at, size_t k, const int16_t* w) {
  __m128i p, q;
  Gather4(at, k, &p, &q);
  if (kHalf) return Half16(p, q);
  return Blend16(p, q, Load(w), Load(w + 8));
}

// Both blends of four pixels when every weight is 128. The rounding-up average of
// complements is the complement of the rounding-down average, and it stays complemented
// from one blend to the next: one complement of each input and of the result.
template <typename At>
inline __m128i Halves4(const At& nearAt, const At& farAt, size_t k) {
  const __m128i ones = _mm_set1_epi8(-1);
  __m128i p, q, r, s;
  Gather4(nearAt, k, &p, &q);
  Gather4(farAt, k, &r, &s);
  const __m128i nearPixels = _mm_avg_epu8(_mm_xor_si128(p, ones), _mm_xor_si128(q, ones));
  const __m128i farPixels = _mm_avg_epu8(_mm_xor_si128(r, ones), _mm_xor_si128(s, ones));
  return _mm_xor_si128(_mm_avg_epu8(nearPixels, farPixels), ones);
}

// Four pixels of 4 bytes as 12 bytes of 3-byte pixels (the last 4 bytes then meaningless):
// each 64-bit half first, then the halves together.
inline __m128i Pack3(__m128i v) {
  const __m128i first = _mm_set1_epi64x(0x0000000000FFFFFF);
  const __m128i second = _mm_set1_epi64x(0x0000FFFFFF000000);
  const __m128i lowSix = _mm_setr_epi32(-1, 0xFFFF, 0, 0);
  const __m128i nextSix = _mm_setr_epi32(0, static_cast<int>(0xFFFF0000), -1, 0);
  const __m128i halves =
      _mm_or_si128(_mm_and_si128(v, first), _mm_and_si128(_mm_srli_epi64(v, 8), second));
  return _mm_or_si128(_mm_and_si128(halves, lowSix),
                      _mm_and_si128(_mm_srli_si128(halves, 2), nextSix));
}

// Blends one source row horizontally into a row kept for the vertical blends. Each 16-byte
// store runs 4 bytes past its pixels; the next store, or the row's room, takes them.
template <bool kHalf>
void BlendRow(const uint8_t* row, const Columns& c, uint8_t* endCopy, uint8_t* out) {
  const int32_t* offset = c.offsets.data();
  const int16_t* w = c.weights.data();
  const size_t rowPixels = c.rowPixels, groupedPixels = c.groupedPixels;
  size_t k = 0;
  const TableColumns inRow{row, offset};
  for (; k < rowPixels; k += 4) Store(out + 3 * k, Pack3(Horizontal4<kHalf>(inRow, k, w + 4 * k)));
  const TableColumns inEnd{CopyEnd(row, c, endCopy), offset};
  for (; k < groupedPixels; k += 4) Store(out + 3 * k, Pack3(Horizontal4<kHalf>(inEnd, k, w + 4 * k)));
}

// The vertical blend of two blended rows with one weight into bytes of a destination row.
// A row of 16 bytes or more ends with a block that overlaps the one before (same bytes
// again) so that nothing past the row is written; a shorter one goes through a buffer.
void BlendRows(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight, uint8_t* out,
               size_t bytes) {
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(128 * weight));
  auto blend = [&](size_t n) {
    return weight == 128 ? Half16(Load(nearRow + n), Load(farRow + n))
                         : Blend16(Load(nearRow + n), Load(farRow + n), w, w);
  };
  if (bytes < 16) {
    uint8_t block[16];
    Store(block, blend(0));
    std::memcpy(out, block, bytes);
    return;
  }
  size_t n = 0;
  for (; n + 16 <= bytes; n += 16) Store(out + n, blend(n));
  if (n < bytes) Store(out + bytes - 16, blend(bytes - 16));
}

// Two destination rows between the same two blended rows, with their own weights: the
// widened bytes and differences serve both. Ends like BlendRows.
void BlendRowPair(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight1, uint8_t* out1,
                  int32_t weight2, uint8_t* out2, size_t bytes) {
  const __m128i w1 = _mm_set1_epi16(static_cast<int16_t>(128 * weight1));
  const __m128i w2 = _mm_set1_epi16(static_cast<int16_t>(128 * weight2));
  auto blend = [&](size_t n, uint8_t* to1, uint8_t* to2) {
    const Spread16 spread(Load(nearRow + n), Load(farRow + n));
    Store(to1, spread.Blend(w1, w1));
    Store(to2, spread.Blend(w2, w2));
  };
  if (bytes < 16) {
    uint8_t block1[16], block2[16];
    blend(0, block1, block2);
    std::memcpy(out1, block1, bytes);
    std::memcpy(out2, block2, bytes);
    return;
  }
  size_t n = 0;
  for (; n + 16 <= bytes; n += 16) blend(n, out1 + n, out2 + n);
  if (n < bytes) blend(bytes - 16, out1 + bytes - 16, out2 + bytes - 16);
}

// Both passes at once, straight into the destination row, for two source rows that no
// other destination row samples: the horizontal blends stay in registers. Stores that
// would run past the row's pixels go through a buffer. Kept out of line: inlined into the
// scaler's loop over rows, its own loop loses registers to it. Starts at pixel first (a
// multiple of 4): the ones before may have been blended another way.
template <bool kHalfColumns, bool kHalfRow>
[[gnu::noinline]] void BlendTwoRows(const uint8_t* nearSource, const uint8_t* farSource, const Columns& c,
                  uint8_t* endCopies, int32_t weight, uint8_t* out, size_t first) {
  const size_t bytes = 3 * c.pixels;
  const int32_t* offset = c.offsets.data();
  const int16_t* columnWeights = c.weights.data();
  const size_t rowPixels = c.rowPixels, groupedPixels = c.groupedPixels;
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(128 * weight));
  auto group = [&](const auto& nearAt, const auto& farAt, size_t k) {
    __m128i blended;
    if (kHalfColumns && kHalfRow) {
      blended = Pack3(Halves4(nearAt, farAt, k));
    } else {
      const int16_t* columnWeight = columnWeights + 4 * k;
      const __m128i nearPixels = Horizontal4<kHalfColumns>(nearAt, k, columnWeight);
      const __m128i farPixels = Horizontal4<kHalfColumns>(farAt, k, columnWeight);
      blended = Pack3(kHalfRow ? Half16(nearPixels, farPixels)
                               : Blend16(nearPixels, farPixels, w, w));
    }
    if (3 * k + 16 <= bytes) {
      Store(out + 3 * k, blended);
    } else {
      uint8_t block[16];
      Store(block, blended);
      std::memcpy(out + 3 * k, block, bytes - 3 * k < 12 ? bytes - 3 * k : 12);
    }
  };
  size_t k = first;
  if (c.evenStep) {
    const EvenColumns nearAt{nearSource + offset[0], c.evenStep};
    const EvenColumns farAt{farSource + offset[0], c.evenStep};
    for (; k < rowPixels; k += 4) group(nearAt, farAt, k);
  } else {
    const TableColumns nearAt{nearSource, offset}, farAt{farSource, offset};
    for (; k < rowPixels; k += 4) group(nearAt, farAt, k);
  }
  if (k == groupedPixels) return;
  const TableColumns nearEnd{CopyEnd(nearSource, c, endCopies), offset};
  const TableColumns farEnd{CopyEnd(farSource, c, endCopies + c.endBytes + 16), offset};
  for (; k < groupedPixels; k += 4) group(nearEnd, farEnd, k);
}

// The SSE2 way; with ssse3, the rows kept for reuse and their vertical blends go through
// SSSE3 multiply-adds, and so do two source rows that one destination row samples, as far
// as their 16-byte stores stay inside the row.
bool ScaleVector(const ConstImageView& from, const ImageView& to, const int32_t* productTable,
                 bool ssse3) {
  const uint8_t* const source = from.pixels;
  const int32_t sourceWidth = from.width, sourceHeight = from.height;
  const int32_t sourceRowBytes = from.rowBytes;
  uint8_t* const dest = to.pixels;
  const int32_t destWidth = to.width, destHeight = to.height, destRowBytes = to.rowBytes;
  const size_t bytes = 3 * static_cast<size_t>(destWidth);
  const size_t paddedBytes = (bytes + 15) & ~size_t{15};
  ScratchVector<ScaleSample> columnSamples, rowSamples;
  Columns columns;
  columns.pixels = static_cast<size_t>(destWidth);
  columns.groupedPixels = (columns.pixels + 3) & ~size_t{3};
  ScratchVector<uint8_t> buffers;
  if (!columnSamples.Resize(columns.pixels) ||
      !rowSamples.Resize(static_cast<size_t>(destHeight)) ||
      !columns.offsets.Resize(columns.groupedPixels) ||
      !columns.weights.Resize(4 * columns.groupedPixels) ||
      (ssse3 && !columns.weightPairs.Resize(8 * columns.groupedPixels)))
    return false;
  ColumnSamples(sourceWidth, destWidth, columnSamples.data());
  RowSamples(sourceHeight, destHeight, rowSamples.data());

  // Every table row that the table-reading blend would read, checked once.
  bool used[256] = {};
  for (const ScaleSample& s : columnSamples) used[s.weight] = used[256 - s.weight] = true;
  for (const ScaleSample& s : rowSamples) used[s.weight] = used[256 - s.weight] = true;
  for (int32_t r = 1; r < 256; ++r)
    if (used[r] && !RowHoldsProducts(productTable + r * 256, r)) return false;

  bool halves = true;
  for (size_t k = 0; k < columns.groupedPixels; ++k) {
    const ScaleSample& s = columnSamples[k < columns.pixels ? k : columns.pixels - 1];
    halves = halves && s.weight == 128;
    columns.offsets[k] = static_cast<int32_t>(3 * s.index);
    // The 8-byte load reads up to byte 3 * index + 7; the column table never steps back.
    if (s.index + 3 <= sourceWidth && k % 4 == 3) columns.rowPixels = k + 1;
    for (size_t b = 0; b < 4; ++b) columns.weights[4 * k + b] = static_cast<int16_t>(128 * s.weight);
    if (ssse3)
      for (size_t b = 0; b < 8; ++b)
        columns.weightPairs[8 * k + b] =
            static_cast<uint8_t>(b >= 6 ? 0 : b % 2 ? s.weight : 256 - s.weight);
  }
  if (columns.rowPixels >= 4) {
    const int32_t step = columns.offsets[1] - columns.offsets[0];
    bool even = step > 0;
    for (size_t k = 1; even && k < columns.rowPixels; ++k)
      even = columns.offsets[k] - columns.offsets[k - 1] == step;
    if (even) columns.evenStep = step;
  }
  // The last 4-pixel store of the SSSE3 blends ends 4 bytes past its pixels: two pixels
  // before the row's end at the latest.
  if (ssse3 && columns.pixels >= 2)
    columns.ssse3Pixels = std::min(columns.rowPixels, (columns.pixels - 2) & ~size_t{3});
  if (columns.rowPixels < columns.groupedPixels) {
    columns.endStart = columns.offsets[columns.rowPixels];
    columns.endBytes = 3 * sourceWidth - columns.endStart;
    for (size_t k = columns.rowPixels; k < columns.groupedPixels; ++k)
      columns.offsets[k] -= columns.endStart;
  }
  // The two blended rows kept for reuse, each with room for a last 16-byte store, then
  // two copies of a row's end with room for its last 8-byte load.
  if (!buffers.Resize(2 * (paddedBytes + 16) + 2 * (static_cast<size_t>(columns.endBytes) + 16)))
    return false;
  uint8_t* endCopies = buffers.data() + 2 * (paddedBytes + 16);

  const size_t stride = paddedBytes + 16;
  uint8_t* slot[2] = {buffers.data(), buffers.data() + stride};
  int64_t slotRow[2] = {-1, -1};
  auto blended = [&](int64_t row) -> const uint8_t* {
    for (int s = 0; s < 2; ++s)
      if (slotRow[s] == row) return slot[s];
    // Replace the slot holding the lower row: rows only move forward.
    const int s = slotRow[0] < slotRow[1] ? 0 : 1;
    const uint8_t* from = source + row * sourceRowBytes;
    if (ssse3) {
      // Kept less 128, as the SSSE3 vertical blends take them.
      const size_t inRow = columns.rowPixels;
      BlendRowSsse3(from, columns.offsets.data(), columns.weightPairs.data(), inRow, slot[s]);
      BlendRowSsse3(CopyEnd(from, columns, endCopies), columns.offsets.data() + inRow,
                    columns.weightPairs.data() + 8 * inRow, columns.groupedPixels - inRow,
                    slot[s] + 3 * inRow);
    } else {
      halves ? BlendRow<true>(from, columns, endCopies, slot[s])
             : BlendRow<false>(from, columns, endCopies, slot[s]);
    }
    slotRow[s] = row;
    return slot[s];
  };
  auto kept = [&](int64_t row) { return slotRow[0] == row || slotRow[1] == row; };
  for (size_t j = 0; j < rowSamples.size(); ++j) {
    const ScaleSample& r = rowSamples[j];
    const int64_t farIndex = r.index + 1 < sourceHeight ? r.index + 1 : r.index;
    uint8_t* out = dest + static_cast<int64_t>(j) * destRowBytes;
    // A reduction samples each source row once: no row worth keeping.
    const bool sampledAgain = j + 1 < rowSamples.size() && rowSamples[j + 1].index <= farIndex;
    if (!sampledAgain && !kept(r.index) && !kept(farIndex)) {
      const uint8_t* nearSource = source + r.index * sourceRowBytes;
      const uint8_t* farSource = source + farIndex * sourceRowBytes;
      const bool halfRow = r.weight == 128;
      const size_t first = columns.ssse3Pixels;
      if (first)
        BlendTwoRowsSsse3(nearSource, farSource, columns.offsets.data(),
                          columns.weightPairs.data(), first, r.weight, out);
      if (first == columns.groupedPixels) continue;
      if (halves)
        halfRow ? BlendTwoRows<true, true>(nearSource, farSource, columns, endCopies, r.weight, out, first)
                : BlendTwoRows<true, false>(nearSource, farSource, columns, endCopies, r.weight, out, first);
      else
        halfRow ? BlendTwoRows<false, true>(nearSource, farSource, columns, endCopies, r.weight, out, first)
                : BlendTwoRows<false, false>(nearSource, farSource, columns, endCopies, r.weight, out, first);
      continue;
    }
    const uint8_t* nearRow = blended(r.index);
    const uint8_t* farRow = blended(farIndex);
    if (j + 1 < rowSamples.size() && rowSamples[j + 1].index == r.index) {
      // An enlargement: the next destination row lies between the same source rows.
      (ssse3 ? BlendRowPairSsse3 : BlendRowPair)(nearRow, farRow, r.weight, out,
                                                 rowSamples[j + 1].weight, out + destRowBytes, bytes);
      ++j;
    } else {
      (ssse3 ? BlendRowsSsse3 : BlendRows)(nearRow, farRow, r.weight, out, bytes);
    }
  }
  return true;
}

}  // namespace

bool ScaleBilinear24Vector(const ConstImageView& source, const ImageView& dest,
                           const int32_t* productTable) {
  return ScaleVector(source, dest, productTable, false);
}

// A reduction by two both ways (every column k on source pixels 2k and 2k + 1, every weight
// 128) goes row by row through the SSSE3 halving; anything else the SSE2 way.
bool ScaleBilinear24Ssse3(const ConstImageView& source, const ImageView& dest,
                          const int32_t* productTable) {
  if (!ProcessorHasSsse3()) return false;
  const int32_t sourceWidth = source.width, sourceHeight = source.height;
  const int32_t destWidth = dest.width, destHeight = dest.height;
  ScratchVector<ScaleSample> columnSamples, rowSamples;
  if (!columnSamples.Resize(static_cast<size_t>(destWidth)) ||
      !rowSamples.Resize(static_cast<size_t>(destHeight)))
    return false;
  bool halving = int64_t{2} * destWidth <= sourceWidth;
  if (halving) {
    ColumnSamples(sourceWidth, destWidth, columnSamples.data());
    RowSamples(sourceHeight, destHeight, rowSamples.data());
    for (size_t k = 0; halving && k < columnSamples.size(); ++k)
      halving = columnSamples[k].index == static_cast<int64_t>(2 * k) && columnSamples[k].weight == 128;
    for (size_t j = 0; halving && j < rowSamples.size(); ++j) halving = rowSamples[j].weight == 128;
  }
  if (!halving)
    return ScaleVector(source, dest, productTable, true);
  if (!RowHoldsProducts(productTable + 128 * 256, 128)) return false;
  for (size_t j = 0; j < rowSamples.size(); ++j) {
    const int64_t nearIndex = rowSamples[j].index;
    const int64_t farIndex = nearIndex + 1 < sourceHeight ? nearIndex + 1 : nearIndex;
    HalveRowSsse3(source.pixels + nearIndex * source.rowBytes,
                  source.pixels + farIndex * source.rowBytes,
                  dest.pixels + static_cast<int64_t>(j) * dest.rowBytes, destWidth);
  }
  return true;
}

#else

// Not an x86 build: every blend reads the table.
bool ScaleBilinear24Vector(const ConstImageView&, const ImageView&, const int32_t*) {
  return false;
}
bool ScaleBilinear24Ssse3(const ConstImageView&, const ImageView&, const int32_t*) {
  return false;
}

#endif

}  // namespace kx::engine::capture
