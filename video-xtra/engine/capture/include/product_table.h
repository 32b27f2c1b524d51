#pragma once
// The frame scaler's multiplication table: entry a * 256 + b holds a * b for a, b in 0..255.
#include <cstddef>
#include <cstdint>

namespace kx::engine {

inline constexpr std::size_t kProductTableEntries = 256 * 256;

// Fills `table` (kProductTableEntries entries) row by row: row a holds 0, a, 2a, ..., 255a.
void FillProductTable(int32_t* table);

}  // namespace kx::engine
