#pragma once
// Inside the frame scaler: the mapping every way of blending shares, the plain way (every
// product a read of productTable) and the vector ways (SSE2 multiplies; SSSE3 shuffles where
// they pay). ScaleBilinear24 checks its arguments and picks one; tests and the benchmark
// call each directly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image_view.h"

namespace kx::engine::capture {

// Where one destination column (or row) samples the source: the left (lower) neighbour
// and the blend weight towards the next one, 1..255.
struct ScaleSample {
  int64_t index;
  int32_t weight;
};

// One entry per destination column: the column table and the running-sum weights.
void ColumnSamples(int32_t sourceWidth, int32_t destWidth, ScaleSample* out);
// One entry per destination row: the stepped source row and its single-precision weight.
void RowSamples(int32_t sourceHeight, int32_t destHeight, ScaleSample* out);

// The signature every way shares, for tests and benchmarks that run each in turn.
using ScaleFunction = bool (*)(const ConstImageView& source, const ImageView& dest,
                               const int32_t* productTable);

// Both take arguments that ScaleBilinear24 has checked: buffers present, sizes positive,
// strides at least a row. They return false, having written nothing, when memory runs out.
bool ScaleBilinear24Plain(const ConstImageView& source, const ImageView& dest,
                     const int32_t* productTable);

// Multiplies instead of reading the table, so it first makes sure that every table row the
// scaling would read holds a * b; when one does not (or off x86) it also returns false.
bool ScaleBilinear24Vector(const ConstImageView& source, const ImageView& dest,
                     const int32_t* productTable);

// The SSE2 way's plan with SSSE3 blends: byte averages and shuffles for a reduction by two
// both ways, unsigned-by-signed multiply-adds for the rest. Declines like the SSE2 way, and
// also on a processor without SSSE3.
bool ScaleBilinear24Ssse3(const ConstImageView& source, const ImageView& dest,
                     const int32_t* productTable);

// Whether this processor runs SSSE3 (never off x86). Asked once, then remembered.
bool ProcessorHasSsse3();

// One destination row of a reduction by two both ways, every weight 128: pixel k from
// pixels 2k and 2k + 1 of both source rows (each at least 6 * destWidth bytes). SSSE3 only.
void HalveRowSsse3(const uint8_t* nearRow, const uint8_t* farRow, uint8_t* out,
                   int32_t destWidth);

// The first pixels (a multiple of 4) of a destination row blended from two source rows, the
// horizontal blends kept in registers. offsets[k]: byte offset of pixel k's P, an 8-byte
// load there inside the row; weightPairs, 8 bytes a pixel: 256 - w, w three times, then 0, 0.
// Stores 16 bytes for every 4 pixels (4 past them): the caller leaves room. SSSE3 only.
void BlendTwoRowsSsse3(const uint8_t* nearSource, const uint8_t* farSource,
                       const int32_t* offsets, const uint8_t* weightPairs, size_t pixels,
                       int32_t rowWeight, uint8_t* out);

// Kept rows for the vertical blends: one source row's horizontal blends (pixels a multiple
// of 4, loads as above), each stored less 128 as a signed byte, with 4 bytes stored past
// them. Then the vertical blend of two kept rows into bytes of one or two destination rows,
// writing nothing past them. SSSE3 only.
void BlendRowSsse3(const uint8_t* row, const int32_t* offsets, const uint8_t* weightPairs,
                   size_t pixels, uint8_t* out);
void BlendRowsSsse3(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight, uint8_t* out,
                    size_t bytes);
void BlendRowPairSsse3(const uint8_t* nearRow, const uint8_t* farRow, int32_t weight1,
                       uint8_t* out1, int32_t weight2, uint8_t* out2, size_t bytes);

}  // namespace kx::engine::capture
