/*
 * Computes the products of all byte pairs, at most 65025, into caller-supplied memory.
 */
#include "product_table.h"

namespace kx::engine {

void FillProductTable(int32_t* table) {
  for (int32_t a = 0; a < 256; ++a) {
    for (int32_t b = 0; b < 256; ++b) table[a * 256 + b] = a * b;
  }
}

}  // namespace kx::engine
