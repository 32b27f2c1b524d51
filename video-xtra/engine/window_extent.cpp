/*
 * Subtracts in 64 bits, then clamps: -2147483648 to 2147483647 spans 4294967295, returned as
 * 2147483647.
 */
#include "window_extent.h"

namespace kx::engine {

int32_t Extent(int32_t from, int32_t to) {
  int64_t extent = int64_t{to} - from;
  if (extent > INT32_MAX) return INT32_MAX;
  if (extent < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(extent);
}

}  // namespace kx::engine
