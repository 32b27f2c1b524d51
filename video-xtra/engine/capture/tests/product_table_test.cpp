// The scaler's multiplication table.
#include <gtest/gtest.h>

#include <vector>

#include "product_table.h"

namespace kx::engine {
namespace {

// Checks that entry a * 256 + b holds a * b; the -1 prefill exposes an entry left unwritten, since
// no product is negative.
TEST(ProductTable, HoldsEveryProductOfTwoBytes) {
  std::vector<int32_t> table(kProductTableEntries, -1);
  FillProductTable(table.data());
  for (int32_t a = 0; a < 256; ++a)
    for (int32_t b = 0; b < 256; ++b) ASSERT_EQ(table[a * 256 + b], a * b) << a << " " << b;
}

}  // namespace
}  // namespace kx::engine
