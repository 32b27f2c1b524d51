#include "scale_bilinear_paths.h"

namespace kx::engine::capture {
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

}  // namespace

// Column k takes source column t, the smallest (not below the previous one) with
// (2t + 3) * Wd > (2k + 1) * Ws. The products are formed in 64 bits: in 32 bits a wide
// destination overflows them and t runs past the last source column. The step and the
// offset are single precision; the column position runs in double.
void ColumnSamples(int32_t sourceWidth, int32_t destWidth, ScaleSample* out) {
  const float hs = static_cast<float>(sourceWidth) / static_cast<float>(destWidth);
  const float ho = static_cast<float>(sourceWidth - destWidth) /
                   static_cast<float>(2 * int64_t{destWidth});
  const int64_t ws = sourceWidth, wd = destWidth;
  int64_t t = 0;
  double x = 0.0;
  for (int64_t k = 0; k < wd; ++k) {
    if (k > 0)
      while ((2 * t + 3) * wd <= (2 * k + 1) * ws) ++t;
    out[k] = {t, ClampWeight(((x - static_cast<double>(t)) + ho) * 256)};
    x += hs;
  }
}

// Rows step down the source the same way; their weight is single precision throughout.
void RowSamples(int32_t sourceHeight, int32_t destHeight, ScaleSample* out) {
  const float vs = static_cast<float>(sourceHeight) / static_cast<float>(destHeight);
  const float vo = static_cast<float>(sourceHeight - destHeight) /
                   static_cast<float>(2 * int64_t{destHeight});
  const int64_t hs = sourceHeight, hd = destHeight;
  int64_t i = 0;
  for (int64_t j = 0; j < hd; ++j) {
    while ((2 * i + 3) * hd <= (2 * j + 1) * hs) ++i;
    out[j] = {i, ClampWeight((static_cast<float>(j) * vs - static_cast<float>(i) + vo) * 256)};
  }
}

}  // namespace kx::engine::capture
