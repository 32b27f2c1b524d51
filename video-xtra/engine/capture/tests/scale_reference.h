/*
 * Computes each destination pixel from a source pixel and its right, next-row and diagonal
 * neighbours, blending along the row first and between rows second, with products read from the
 * caller's table. Source columns are tabulated once, while the source row only advances as
 * destination rows do. Both destination sizes must be positive, since they divide and column[0] is
 * written unconditionally.
 */
#pragma once
// A direct, slow transcription of the capture's bilinear mapping: column table, row
// stepping, weights and blends exactly as written down, pixel by pixel, with no
// caching. ScaleBilinear24 must agree with it byte for byte.
#include <cmath>
#include <cstdint>
#include <vector>

namespace capture_reference {

// Clamping to 1..255 keeps both w and 256 - w inside the table's 256 rows; a scaled 0.5 gives 128.
inline int32_t Weight(double scaled) {
  const double t = std::trunc(scaled);
  if (t > 255) return 255;
  if (t <= 0) return 1;
  return static_cast<int32_t>(t);
}

inline void ScaleBilinear24(const uint8_t* source, int ws, int hs_, int sourceRowBytes,
                            uint8_t* dest, int wd, int hd, int destRowBytes,
                            const int32_t* table) {
  const float hs = static_cast<float>(ws) / static_cast<float>(wd);
  const float ho = static_cast<float>(ws - wd) / static_cast<float>(2 * wd);
  const float vs = static_cast<float>(hs_) / static_cast<float>(hd);
  const float vo = static_cast<float>(hs_ - hd) / static_cast<float>(2 * hd);

  std::vector<int64_t> column(static_cast<size_t>(wd));
  // Column 0 is pinned, not searched: for 4 columns to 1 the loop's test would have given 1.
  column[0] = 0;
  for (int64_t k = 1; k < wd; ++k) {
    // For 4 columns to 2, k = 1 needs (2t + 3) * 2 > 12, so t = 2.
    int64_t t = column[k - 1];
    while (!((2 * t + 3) * wd > (2 * k + 1) * ws)) ++t;
    column[k] = t;
  }

  auto pixel = [&](int64_t c, int64_t r) { return source + r * sourceRowBytes + 3 * c; };
  int64_t i = 0;
  for (int64_t j = 0; j < hd; ++j) {
    while ((2 * i + 3) * hd <= (2 * j + 1) * int64_t{hs_}) ++i;
    const float rowPosition = (j * vs - i + vo) * 256;  // float arithmetic throughout
    const int32_t u = Weight(rowPosition);
    double x = 0.0;
    for (int64_t k = 0; k < wd; ++k) {
      const int64_t v = column[k];
      const int32_t w = Weight(((x - v) + ho) * 256);
      // At the last column or row the missing neighbour repeats the nearer pixel, so no read
      // leaves the source.
      const bool lastColumn = v + 1 >= ws, lastRow = i + 1 >= hs_;
      const uint8_t* P = pixel(v, i);
      const uint8_t* Q = lastColumn ? P : pixel(v + 1, i);
      const uint8_t* R = lastRow ? P : pixel(v, i + 1);
      const uint8_t* S = lastRow ? Q : (lastColumn ? R : pixel(v + 1, i + 1));
      uint8_t* out = dest + j * destRowBytes + 3 * k;
      for (int c = 0; c < 3; ++c) {
        const int32_t nearValue = (table[(256 - w) * 256 + P[c]] + table[w * 256 + Q[c]]) >> 8;
        const int32_t farValue = (table[(256 - w) * 256 + R[c]] + table[w * 256 + S[c]]) >> 8;
        out[c] = static_cast<uint8_t>(
            (table[(256 - u) * 256 + nearValue] + table[u * 256 + farValue]) >> 8);
      }
      x += hs;
    }
  }
}

}  // namespace capture_reference
