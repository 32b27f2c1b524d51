#include "scale_bilinear.h"

#include "scale_bilinear_paths.h"
#include "scratch_vector.h"

#include <cstring>

namespace kx::engine::capture {
namespace {

// Whether two weights' sums may share one 32-bit word (one in each half): the table has
// no negative entry and, for each weight w, row 256 - w and row w add up to less than
// 65536. A product table always passes; the table is read once, when first asked.
class PackCheck {
public:
  explicit PackCheck(const int32_t* table) : table_(table) {}
  bool Fits(int32_t w1, int32_t w2) {
    if (!checked_) {
      for (int a = 0; a < 256; ++a) {
        int32_t high = 0;
        for (int b = 0; b < 256; ++b) {
          const int32_t v = table_[a * 256 + b];
          if (v < 0) nonNegative_ = false;
          if (v > high) high = v;
        }
        rowMax_[a] = high;
      }
      checked_ = true;
    }
    return nonNegative_ && int64_t{rowMax_[256 - w1]} + rowMax_[w1] <= 0xFFFF &&
           int64_t{rowMax_[256 - w2]} + rowMax_[w2] <= 0xFFFF;
  }

private:
  const int32_t* table_;
  bool checked_ = false, nonNegative_ = true;
  int32_t rowMax_[256] = {};
};

// Two weights' table rows packed into one word per source value: first weight low,
// second high, so one read and one add give both sums.
struct PackedRows {
  int32_t w1 = 0, w2 = 0;
  uint32_t nearProducts[256];  // rows 256 - w1 and 256 - w2
  uint32_t farProducts[256];   // rows w1 and w2
};

// Horizontal sampling of one destination column, or of two neighbouring columns that
// take the same source pixels (an enlargement), the same for every row.
struct Step {
  int32_t offset;  // byte offset of the left neighbour P in a source row
  int32_t next;    // 3, or 0 in the last source column (Q is then P)
  bool pair;       // two columns: the tables below are packed
  const uint32_t* nearProducts;  // table row 256 - w
  const uint32_t* farProducts;   // table row w
};

// Blends one source row horizontally into destWidth pixels (the "near" or "far" values
// that the vertical blend combines). Stored as bytes: with a product table they never
// exceed 255.
void BlendRow(const uint8_t* row, const ScratchVector<Step>& steps, uint8_t* out) {
  for (const Step& s : steps) {
    const uint8_t* p = row + s.offset;
    const uint8_t* q = p + s.next;
    const uint32_t* a = s.nearProducts;
    const uint32_t* b = s.farProducts;
    const uint32_t s0 = a[p[0]] + b[q[0]], s1 = a[p[1]] + b[q[1]], s2 = a[p[2]] + b[q[2]];
    out[0] = static_cast<uint8_t>(s0 >> 8);
    out[1] = static_cast<uint8_t>(s1 >> 8);
    out[2] = static_cast<uint8_t>(s2 >> 8);
    if (s.pair) {
      out[3] = static_cast<uint8_t>(s0 >> 24);
      out[4] = static_cast<uint8_t>(s1 >> 24);
      out[5] = static_cast<uint8_t>(s2 >> 24);
      out += 6;
    } else {
      out += 3;
    }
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

// Packed tables take 2 KB each; an enlargement by a steady factor needs only a few.
constexpr size_t kMaxPackedColumnPairs = 16;

}  // namespace

bool ScaleBilinear24(const ConstImageView& source, const ImageView& dest,
                     const int32_t* productTable) {
  if (!source.pixels || !dest.pixels || !productTable) return false;
  if (source.width < 0 || source.height < 0 || dest.width < 0 || dest.height < 0) return false;
  if (dest.width == 0 || dest.height == 0) return true;
  if (source.width == 0 || source.height == 0) return false;
  if (static_cast<int64_t>(source.rowBytes) < int64_t{3} * source.width ||
      static_cast<int64_t>(dest.rowBytes) < int64_t{3} * dest.width)
    return false;
  auto vector = ProcessorHasSsse3() ? ScaleBilinear24Ssse3 : ScaleBilinear24Vector;
  return vector(source, dest, productTable) || ScaleBilinear24Plain(source, dest, productTable);
}

bool ScaleBilinear24Plain(const ConstImageView& source, const ImageView& dest,
                          const int32_t* productTable) {
  const int32_t sourceWidth = source.width, sourceHeight = source.height;
  const int32_t destWidth = dest.width, destHeight = dest.height, destRowBytes = dest.rowBytes;
  // Sums of products are formed unsigned: a table that breaks its contract then gives
  // wrong pixels, never an overflow (same-width signed and unsigned may alias).
  const uint32_t* products = reinterpret_cast<const uint32_t*>(productTable);

  ScratchVector<ScaleSample> samples;
  ScratchVector<Step> steps;
  ScratchVector<PackedRows> packed;
  ScratchVector<uint8_t> rows;
  ScratchVector<RowPlan> plan;
  ScratchVector<ScaleSample> rowSamples;
  if (!samples.Resize(static_cast<size_t>(destWidth)) ||
      !steps.Reserve(static_cast<size_t>(destWidth)) || !packed.Reserve(kMaxPackedColumnPairs) ||
      !rows.Resize(size_t{2} * 3 * static_cast<size_t>(destWidth)) ||
      !plan.Resize(static_cast<size_t>(destHeight)) ||
      !rowSamples.Resize(static_cast<size_t>(destHeight)))
    return false;
  const int64_t ws = sourceWidth, wd = destWidth;
  ColumnSamples(sourceWidth, destWidth, samples.data());

  // Neighbouring columns on the same source pixels go as one step with packed rows, for
  // as many distinct weight pairs as are worth their tables; the rest one by one.
  PackCheck packCheck(productTable);
  auto packedRows = [&](int32_t w1, int32_t w2) -> const PackedRows* {
    for (const PackedRows& r : packed)
      if (r.w1 == w1 && r.w2 == w2) return &r;
    if (packed.size() == kMaxPackedColumnPairs || !packCheck.Fits(w1, w2)) return nullptr;
    packed.emplace_back();
    PackedRows& r = packed.back();
    r.w1 = w1;
    r.w2 = w2;
    for (int v = 0; v < 256; ++v) {
      r.nearProducts[v] = products[(256 - w1) * 256 + v] | products[(256 - w2) * 256 + v] << 16;
      r.farProducts[v] = products[w1 * 256 + v] | products[w2 * 256 + v] << 16;
    }
    return &r;
  };
  for (size_t k = 0; k < samples.size();) {
    const ScaleSample& c = samples[k];
    Step step;
    step.offset = static_cast<int32_t>(3 * c.index);
    step.next = c.index + 1 < ws ? 3 : 0;
    const PackedRows* pair = nullptr;
    if (k + 1 < samples.size() && samples[k + 1].index == c.index)
      pair = packedRows(c.weight, samples[k + 1].weight);
    step.pair = pair != nullptr;
    step.nearProducts = pair ? pair->nearProducts : products + (256 - c.weight) * 256;
    step.farProducts = pair ? pair->farProducts : products + c.weight * 256;
    steps.push_back(step);
    k += pair ? 2 : 1;
  }

  // Rows step down the source the same way. Each source row is blended horizontally
  // once and kept while destination rows still sample it (two slots: near and far).
  uint8_t* slot[2] = {rows.data(), rows.data() + 3 * static_cast<size_t>(destWidth)};
  int64_t slotRow[2] = {-1, -1};
  // Inlined into the row loop, as the compiler did by itself while the tables were
  // std::vectors: called twice a row, it costs about 7% of a reduction as a call.
  auto blended = [&](int64_t row) __attribute__((always_inline)) -> const uint8_t* {
    for (int s = 0; s < 2; ++s)
      if (slotRow[s] == row) return slot[s];
    // Replace the slot holding the lower row: rows only move forward.
    const int s = slotRow[0] < slotRow[1] ? 0 : 1;
    BlendRow(source.pixels + row * source.rowBytes, steps, slot[s]);
    slotRow[s] = row;
    return slot[s];
  };

  // Row plan first: source row and weight of every destination row.
  const int64_t hsrc = sourceHeight, hd = destHeight;
  RowSamples(sourceHeight, destHeight, rowSamples.data());
  for (size_t j = 0; j < plan.size(); ++j) {
    const int64_t i = rowSamples[j].index;
    const int32_t u = rowSamples[j].weight;
    plan[j] = {i, u, products + (256 - u) * 256, products + u * 256};
  }

  // An enlargement samples the same pair of source rows for several destination rows in
  // a row; those go two at a time, reading the pair once.
  const size_t bytes = static_cast<size_t>(3 * wd);
  for (int64_t j = 0; j < hd;) {
    const RowPlan& r = plan[static_cast<size_t>(j)];
    const uint8_t* nearRow = blended(r.source);
    const uint8_t* farRow = r.source + 1 < hsrc ? blended(r.source + 1) : nearRow;
    uint8_t* out = dest.pixels + j * destRowBytes;
    if (j + 1 < hd && plan[static_cast<size_t>(j + 1)].source == r.source &&
        packCheck.Fits(r.weight, plan[static_cast<size_t>(j + 1)].weight)) {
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

}  // namespace kx::engine::capture
