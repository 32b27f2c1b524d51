// The vector blend against the table-reading blend: the same bytes, or no bytes at all.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "product_table.h"
#include "scale_bilinear.h"
#include "scale_bilinear_paths.h"

namespace kx::engine {
namespace {

struct Size {
  int w, h;
};

std::vector<int32_t> ProductTable() {
  std::vector<int32_t> table(kProductTableEntries);
  FillProductTable(table.data());
  return table;
}

// A random source whose buffer ends with the last pixel (padding random too), so that a
// read past the image is a read past the allocation.
struct Source {
  int stride;
  std::vector<uint8_t> bytes;
  Source(Size s, int pad, std::mt19937& gen)
      : stride(3 * s.w + pad), bytes(size_t(stride) * (s.h - 1) + 3 * size_t(s.w)) {
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  }
};

// Both ways over one scaling; destinations start as the same sentinel, padding included.
void ExpectSameBytes(Size from, Size to, int sourcePad, int destPad, std::mt19937& gen,
                     const std::vector<int32_t>& table) {
  SCOPED_TRACE(std::to_string(from.w) + "x" + std::to_string(from.h) + " to " +
               std::to_string(to.w) + "x" + std::to_string(to.h) + ", padding " +
               std::to_string(sourcePad) + " and " + std::to_string(destPad));
  const Source src(from, sourcePad, gen);
  const int destStride = 3 * to.w + destPad;
  std::vector<uint8_t> vector(size_t(destStride) * to.h, 0x5A), plain(vector);
  ASSERT_TRUE(capture::ScaleBilinear24Vector(src.bytes.data(), from.w, from.h, src.stride,
                                             vector.data(), to.w, to.h, destStride,
                                             table.data()));
  ASSERT_TRUE(capture::ScaleBilinear24Plain(src.bytes.data(), from.w, from.h, src.stride,
                                            plain.data(), to.w, to.h, destStride, table.data()));
  ASSERT_EQ(vector, plain);
}

// Widths around the vector's 16-byte blocks and the gather's last columns, up to 2048; the
// other side stays small. Each pair takes the next of the sixteen paddings in turn.
TEST(ScaleBilinear24Vector, SameBytesAsTableReadsAlongEachSide) {
  const int sides[] = {1,  2,  3,  4,  5,   6,   7,   8,   9,    11,   15,   16,   17,  21,
                       31, 32, 33, 63, 100, 127, 129, 255, 333, 513, 1023, 1025, 2047, 2048};
  const auto table = ProductTable();
  std::mt19937 gen(2024);
  int turn = 0;
  for (int from : sides)
    for (int to : sides) {
      const int pads = turn++, other = 1 + pads % 3;
      ExpectSameBytes({from, other}, {to, 1 + (pads / 3) % 3}, pads % 4, pads / 4 % 4, gen, table);
      ExpectSameBytes({other, from}, {1 + (pads / 3) % 3, to}, pads / 4 % 4, pads % 4, gen, table);
    }
}

TEST(ScaleBilinear24Vector, SameBytesAsTableReadsOnWholeFrames) {
  const std::pair<Size, Size> pairs[] = {
      {{320, 240}, {160, 120}}, {{640, 480}, {320, 240}}, {{320, 240}, {640, 480}},
      {{720, 576}, {80, 60}},   {{352, 288}, {640, 480}}, {{640, 480}, {1024, 768}},
      {{352, 288}, {333, 277}}, {{17, 13}, {101, 97}},    {{101, 97}, {17, 13}},
      {{1, 1}, {2048, 2048}},   {{2048, 2048}, {1, 1}},   {{2048, 7}, {5, 2048}},
  };
  const auto table = ProductTable();
  std::mt19937 gen(7);
  int turn = 0;
  for (const auto& [from, to] : pairs) {
    ExpectSameBytes(from, to, turn % 4, (turn + 1) % 4, gen, table);
    ++turn;
  }
}

// One entry off a * b in a row that the scaling reads: the vector way declines, writing
// nothing, and the public scaler gives what the table reads give.
TEST(ScaleBilinear24Vector, DeclinesATableThatIsNotProducts) {
  std::mt19937 gen(5);
  const Source src({64, 48}, 1, gen);
  const int destStride = 3 * 32 + 2;
  // 64 to 32 columns and 48 to 24 rows: every weight is 128.
  for (int entry : {128 * 256 + 0, 128 * 256 + 255, 128 * 256 + 77}) {
    SCOPED_TRACE(entry);
    auto table = ProductTable();
    table[size_t(entry)] += 1;
    std::vector<uint8_t> untouched(size_t(destStride) * 24, 0x5A), got(untouched),
        plain(untouched);
    EXPECT_FALSE(capture::ScaleBilinear24Vector(src.bytes.data(), 64, 48, src.stride, got.data(),
                                                32, 24, destStride, table.data()));
    EXPECT_EQ(got, untouched);
    ASSERT_TRUE(capture::ScaleBilinear24(src.bytes.data(), 64, 48, src.stride, got.data(), 32, 24,
                                         destStride, table.data()));
    ASSERT_TRUE(capture::ScaleBilinear24Plain(src.bytes.data(), 64, 48, src.stride, plain.data(),
                                              32, 24, destStride, table.data()));
    EXPECT_EQ(got, plain);
  }
  // A row that this scaling never reads may hold anything.
  auto table = ProductTable();
  table[3 * 256 + 9] = -1;
  std::vector<uint8_t> got(size_t(destStride) * 24);
  EXPECT_TRUE(capture::ScaleBilinear24Vector(src.bytes.data(), 64, 48, src.stride, got.data(), 32,
                                             24, destStride, table.data()));
}

}  // namespace
}  // namespace kx::engine
