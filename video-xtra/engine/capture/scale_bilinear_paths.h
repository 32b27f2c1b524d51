#pragma once
// Inside the frame scaler: the mapping both ways of blending share, the plain way (every
// product a read of productTable) and the vector way (SSE2 multiplies). ScaleBilinear24
// checks its arguments and picks one; tests compare the two directly.
#include <cstdint>
#include <vector>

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

// Both take arguments that ScaleBilinear24 has checked: buffers present, sizes positive,
// strides at least a row. They return false, having written nothing, when memory runs out.
bool ScaleBilinear24Plain(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                          int32_t sourceRowBytes, uint8_t* dest, int32_t destWidth,
                          int32_t destHeight, int32_t destRowBytes, const int32_t* productTable);

// Multiplies instead of reading the table, so it first makes sure that every table row the
// scaling would read holds a * b; when one does not (or off x86) it also returns false.
bool ScaleBilinear24Vector(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceRowBytes, uint8_t* dest, int32_t destWidth,
                           int32_t destHeight, int32_t destRowBytes, const int32_t* productTable);

}  // namespace kx::engine::capture
