// The scaler's SSSE3 blends. Only the functions marked for SSSE3 use its instructions, and
// the scaler calls them only on a processor that has them; everything else in this file
// (and in the deliverable) stays within SSE2. No inline function of a shared header is used
// here: a copy compiled for SSSE3 could stand in for everyone's at link time.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "scale_bilinear_paths.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <tmmintrin.h>
#define KX_SCALE_SSSE3 1
#define KX_SSSE3 [[gnu::target("ssse3")]]
#endif

namespace kx::engine::capture {

#if KX_SCALE_SSSE3
namespace {

// A destination group of a halving: 16 pixels, 48 bytes, from 96 bytes of each source row.
constexpr int32_t kHalvingGroupPixels = 16;

// Shuffle controls that gather the first three of every six bytes (pixel 2k of each pair):
// destination vector v is the union, over source vectors s, of s shuffled by kPick[v][s].
struct PickMasks {
  alignas(16) uint8_t bytes[3][6][16];
};
constexpr PickMasks MakePickMasks() {
  PickMasks m{};
  for (int v = 0; v < 3; ++v)
    for (int s = 0; s < 6; ++s)
      for (int i = 0; i < 16; ++i) {
        const int out = 16 * v + i;
        const int from = 6 * (out / 3) + out % 3;
        m.bytes[v][s][i] = static_cast<uint8_t>(from / 16 == s ? from % 16 : 0x80);
      }
  return m;
}
constexpr PickMasks kPick = MakePickMasks();

KX_SSSE3 inline __m128i Pick(__m128i v, int out, int from) {
  return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kPick.bytes[out][from])));
}

KX_SSSE3 inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The complement of the result at every byte n of one 16-byte block i of the group's 96
// source bytes, taking n as a byte of P: both horizontal halves and their vertical half,
// each the rounding-up average of complements. Bytes 13 to 15 of the
// last block would pair a pixel with the next group's: no destination byte takes them, and
// reading them would pass the row's end, so that block's Q bytes come from a shift instead.
KX_SSSE3 inline __m128i Block(const uint8_t* nearRow, const uint8_t* farRow, int i) {
  const __m128i ones = _mm_set1_epi8(-1);
  const __m128i p = _mm_xor_si128(Load(nearRow + 16 * i), ones);
  const __m128i r = _mm_xor_si128(Load(farRow + 16 * i), ones);
  const __m128i q = i < 5 ? _mm_xor_si128(Load(nearRow + 16 * i + 3), ones) : _mm_srli_si128(p, 3);
  const __m128i s = i < 5 ? _mm_xor_si128(Load(farRow + 16 * i + 3), ones) : _mm_srli_si128(r, 3);
  return _mm_avg_epu8(_mm_avg_epu8(p, q), _mm_avg_epu8(r, s));
}

KX_SSSE3 inline void Store(uint8_t* to, __m128i complemented) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(complemented, _mm_set1_epi8(-1)));
}

// One group: the blocks in order, each destination vector stored as soon as its blocks are
// there (few live registers: the 32-bit build has eight).
KX_SSSE3 inline void HalveGroup(const uint8_t* nearRow, const uint8_t* farRow, uint8_t* out) {
  const __m128i a0 = Block(nearRow, farRow, 0), a1 = Block(nearRow, farRow, 1);
  Store(out, _mm_or_si128(Pick(a0, 0, 0), Pick(a1, 0, 1)));
  const __m128i a2 = Block(nearRow, farRow, 2), a3 = Block(nearRow, farRow, 3);
  Store(out + 16, _mm_or_si128(_mm_or_si128(Pick(a1, 1, 1), Pick(a2, 1, 2)), Pick(a3, 1, 3)));
  const __m128i a4 = Block(nearRow, farRow, 4), a5 = Block(nearRow, farRow, 5);
  Store(out + 32, _mm_or_si128(_mm_or_si128(Pick(a3, 2, 3), Pick(a4, 2, 4)), Pick(a5, 2, 5)));
}

// The P and Q of two destination pixels (8-byte loads at their P: P in bytes 0 to 2, Q in
// 3 to 5), as (P - 128, Q - 128) signed byte pairs for each colour, then a zero pair.
KX_SSSE3 inline __m128i PairsOfTwo(const uint8_t* row, const int32_t* offset) {
  const __m128i pair = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m128i loads =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[0])),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[1])));
  return _mm_xor_si128(_mm_shuffle_epi8(loads, pair), _mm_set1_epi8(-128));
}

// Both blends of two destination pixels, as sums less 32 768 in 16-bit lanes (four a pixel,
// the last meaningless). The caller writes out both calls: looped over, the two results
// would go through the stack.
KX_SSSE3 inline __m128i BothBlendsOfTwo(const uint8_t* nearSource, const uint8_t* farSource,
                                        const int32_t* offset, const uint8_t* weightPairs,
                                        __m128i rowPairs) {
  const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weightPairs));
  const __m128i nearSums = _mm_maddubs_epi16(weights, PairsOfTwo(nearSource, offset));
  const __m128i farSums = _mm_maddubs_epi16(weights, PairsOfTwo(farSource, offset));
  const __m128i vertical = _mm_or_si128(
      _mm_srli_epi16(nearSums, 8), _mm_and_si128(farSums, _mm_set1_epi16(static_cast<int16_t>(0xFF00))));
  return _mm_maddubs_epi16(rowPairs, vertical);
}

}  // namespace

// The horizontal blend of a pair is (256 - w) * (P - 128) + w * (Q - 128), the sum less
// 32 768: one unsigned-by-signed multiply-add, within -32 768..32 512 and so never
// saturated. Its high byte, as a signed byte, is the blended value less 128. Two of them
// side by side make the vertical pair, and the same multiply-add blends it; the result's
// high byte, its top bit flipped, is the destination byte.
KX_SSSE3 void BlendTwoRowsSsse3(const uint8_t* nearSource, const uint8_t* farSource,
                                const int32_t* offsets, const uint8_t* weightPairs,
                                size_t pixels, int32_t rowWeight, uint8_t* out) {
  const __m128i rowPairs = _mm_set1_epi16(static_cast<int16_t>(rowWeight << 8 | (256 - rowWeight)));
  const __m128i firstTwo = _mm_setr_epi8(1, 3, 5, 9, 11, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i nextTwo = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 1, 3, 5, 9, 11, 13, -1, -1, -1, -1);
  for (size_t k = 0; k < pixels; k += 4) {
    const __m128i first = BothBlendsOfTwo(nearSource, farSource, offsets + k, weightPairs + 8 * k, rowPairs);
    const __m128i next =
        BothBlendsOfTwo(nearSource, farSource, offsets + k + 2, weightPairs + 8 * k + 16, rowPairs);
    const __m128i bytes =
        _mm_or_si128(_mm_shuffle_epi8(first, firstTwo), _mm_shuffle_epi8(next, nextTwo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), _mm_xor_si128(bytes, _mm_set1_epi8(-128)));
  }
}

// One source row's horizontal blends, each stored as its value less 128 (a signed byte):
// the vertical blends below take them so.
KX_SSSE3 void BlendRowSsse3(const uint8_t* row, const int32_t* offsets, const uint8_t* weightPairs,
                            size_t pixels, uint8_t* out) {
  const __m128i firstTwo = _mm_setr_epi8(1, 3, 5, 9, 11, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i nextTwo = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 1, 3, 5, 9, 11, 13, -1, -1, -1, -1);
  for (size_t k = 0; k < pixels; k += 4) {
    const __m128i first = _mm_maddubs_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weightPairs + 8 * k)), PairsOfTwo(row, offsets + k));
    const __m128i next = _mm_maddubs_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weightPairs + 8 * k + 16)),
        PairsOfTwo(row, offsets + k + 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k),
                     _mm_or_si128(_mm_shuffle_epi8(first, firstTwo), _mm_shuffle_epi8(next, nextTwo)));
  }
}

namespace {

// Sixteen vertical blends of rows kept by BlendRowSsse3, as destination bytes.
KX_SSSE3 inline __m128i Vertical16(__m128i nearValues, __m128i farValues, __m128i rowPairs) {
  const __m128i low = _mm_maddubs_epi16(rowPairs, _mm_unpacklo_epi8(nearValues, farValues));
  const __m128i high = _mm_maddubs_epi16(rowPairs, _mm_unpackhi_epi8(nearValues, farValues));
  return _mm_xor_si128(_mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)),
                       _mm_set1_epi8(-128));
}

KX_SSSE3 inline __m128i RowPairs(int32_t weight) {
  return _mm_set1_epi16(static_cast<int16_t>(weight << 8 | (256 - weight)));
}

}  // namespace

// A row of 16 bytes or more ends with a block that overlaps the one before (the same bytes
// again), so that nothing past the row is written; a shorter one goes through a buffer.
KX_SSSE3 void BlendRowsSsse3(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight,
                             uint8_t* out, size_t bytes) {
  const __m128i w = RowPairs(weight);
  if (bytes < 16) {
    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), Vertical16(Load(nearRow), Load(farRow), w));
    for (size_t n = 0; n < bytes; ++n) out[n] = block[n];
    return;
  }
  size_t n = 0;
  for (; n + 16 <= bytes; n += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), Vertical16(Load(nearRow + n), Load(farRow + n), w));
  if (n < bytes)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes - 16),
                     Vertical16(Load(nearRow + bytes - 16), Load(farRow + bytes - 16), w));
}

// Two destination rows between the same kept rows, with their own weights; ends the same way.
KX_SSSE3 void BlendRowPairSsse3(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight1,
                                uint8_t* out1, int32_t weight2, uint8_t* out2, size_t bytes) {
  const __m128i w1 = RowPairs(weight1), w2 = RowPairs(weight2);
  if (bytes < 16) {
    alignas(16) uint8_t block1[16], block2[16];
    const __m128i a = Load(nearRow), b = Load(farRow);
    _mm_store_si128(reinterpret_cast<__m128i*>(block1), Vertical16(a, b, w1));
    _mm_store_si128(reinterpret_cast<__m128i*>(block2), Vertical16(a, b, w2));
    for (size_t n = 0; n < bytes; ++n) {
      out1[n] = block1[n];
      out2[n] = block2[n];
    }
    return;
  }
  for (size_t n = 0;; n += 16) {
    if (n + 16 > bytes) n = bytes - 16;
    const __m128i a = Load(nearRow + n), b = Load(farRow + n);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + n), Vertical16(a, b, w1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out2 + n), Vertical16(a, b, w2));
    if (n + 16 == bytes) break;
  }
}

// The processor's answer, asked once: 0 not asked yet, 1 no, 2 yes. Constant-initialised,
// where a function-local static would need the C++ library's thread-safe guard (and the
// thread library with it) in the disc's Xtra; two threads that ask at once store the
// same answer.
static std::atomic<int> ssse3Answer{0};

bool ProcessorHasSsse3() {
  int answer = ssse3Answer.load(std::memory_order_relaxed);
  if (answer == 0) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    answer = __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSSE3) != 0 ? 2 : 1;
    ssse3Answer.store(answer, std::memory_order_relaxed);
  }
  return answer == 2;
}

// Every weight 128: each destination byte is ((P + Q) >> 1 + (R + S) >> 1) >> 1 of the
// bytes of source pixels 2k and 2k + 1 on both rows. The rounding-up average of
// complements is the complement of the rounding-down one, so the bytes stay complemented
// through both averages and are complemented back once, after the gather. Averaging every
// byte and gathering half of them costs less than gathering the pixels first.
KX_SSSE3 void HalveRowSsse3(const uint8_t* nearRow, const uint8_t* farRow, uint8_t* out,
                            int32_t destWidth) {
  auto scalarPixels = [&](int32_t from, int32_t to) {
    for (int32_t n = 3 * from; n < 3 * to; ++n) {
      const int32_t s = 2 * n - n % 3;
      const int32_t nearHalf = (nearRow[s] + nearRow[s + 3]) >> 1;
      const int32_t farHalf = (farRow[s] + farRow[s + 3]) >> 1;
      out[n] = static_cast<uint8_t>((nearHalf + farHalf) >> 1);
    }
  };
  if (destWidth < kHalvingGroupPixels) {
    scalarPixels(0, destWidth);
    return;
  }
  // The last group overlaps the one before (the same bytes again) and ends at the row's end.
  for (int32_t k = 0;; k += kHalvingGroupPixels) {
    if (k > destWidth - kHalvingGroupPixels) k = destWidth - kHalvingGroupPixels;
    HalveGroup(nearRow + 6 * static_cast<ptrdiff_t>(k), farRow + 6 * static_cast<ptrdiff_t>(k),
               out + 3 * static_cast<ptrdiff_t>(k));
    if (k == destWidth - kHalvingGroupPixels) break;
  }
}

#else

bool ProcessorHasSsse3() { return false; }
void HalveRowSsse3(const uint8_t*, const uint8_t*, uint8_t*, int32_t) {}
void BlendTwoRowsSsse3(const uint8_t*, const uint8_t*, const int32_t*, const uint8_t*, size_t,
                       int32_t, uint8_t*) {}
void BlendRowSsse3(const uint8_t*, const int32_t*, const uint8_t*, size_t, uint8_t*) {}
void BlendRowsSsse3(const uint8_t*, const uint8_t*, int32_t, uint8_t*, size_t) {}
void BlendRowPairSsse3(const uint8_t*, const uint8_t*, int32_t, uint8_t*, int32_t, uint8_t*,
                       size_t) {}

#endif

}  // namespace kx::engine::capture
