// Each vector way (SSE2 alone, and with SSSE3 where the processor has it) against the
// table-reading blend: the same bytes, or no bytes at all.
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

using capture::ScaleFunction;
struct Variant {
  const char* name;
  ScaleFunction scale;
};

// The ways this processor runs, each forced by calling it directly.
std::vector<Variant> Variants() {
  std::vector<Variant> list = {{"SSE2", capture::ScaleBilinear24Vector}};
  if (capture::ProcessorHasSsse3()) list.push_back({"SSSE3", capture::ScaleBilinear24Ssse3});
  return list;
}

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
  std::vector<uint8_t> plain(size_t(destStride) * to.h, 0x5A);
  ASSERT_TRUE(capture::ScaleBilinear24Plain({src.bytes.data(), from.w, from.h, src.stride},
                                            {plain.data(), to.w, to.h, destStride}, table.data()));
  for (const Variant& variant : Variants()) {
    SCOPED_TRACE(variant.name);
    std::vector<uint8_t> vector(plain.size(), 0x5A);
    ASSERT_TRUE(variant.scale({src.bytes.data(), from.w, from.h, src.stride},
                              {vector.data(), to.w, to.h, destStride}, table.data()));
    ASSERT_EQ(vector, plain);
  }
}

// The processor this runs on is the one the fast way is built for: a missing SSSE3 would
// leave that way untested, so it says so.
TEST(ScaleBilinear24Vector, EveryWayRunsHere) {
  if (!capture::ProcessorHasSsse3()) KX_SKIP_WITHOUT("SSSE3") << "only the SSE2 way is tested";
  EXPECT_EQ(Variants().size(), 2u);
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

// Reductions by two both ways, around the 16-pixel groups and their overlapping last one,
// with odd and even heights; then reductions that halve one way only or miss by a pixel.
TEST(ScaleBilinear24Vector, SameBytesAsTableReadsOnHalvings) {
  const int widths[] = {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 160, 333, 1024};
  const auto table = ProductTable();
  std::mt19937 gen(16);
  int turn = 0;
  for (int w : widths)
    for (int h : {1, 2, 7}) {
      ExpectSameBytes({2 * w, 2 * h}, {w, h}, turn % 4, turn / 4 % 4, gen, table);
      ++turn;
    }
  for (const auto& [from, to] : {std::pair<Size, Size>{{320, 241}, {160, 120}},
                                 {{321, 240}, {160, 120}},
                                 {{320, 480}, {160, 120}},
                                 {{640, 240}, {160, 120}},
                                 {{319, 240}, {160, 120}}}) {
    ExpectSameBytes(from, to, turn % 4, turn / 4 % 4, gen, table);
    ++turn;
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
    for (const Variant& variant : Variants()) {
      SCOPED_TRACE(variant.name);
      EXPECT_FALSE(variant.scale({src.bytes.data(), 64, 48, src.stride},
                                 {got.data(), 32, 24, destStride}, table.data()));
      EXPECT_EQ(got, untouched);
    }
    ASSERT_TRUE(capture::ScaleBilinear24({src.bytes.data(), 64, 48, src.stride},
                                         {got.data(), 32, 24, destStride}, table.data()));
    ASSERT_TRUE(capture::ScaleBilinear24Plain({src.bytes.data(), 64, 48, src.stride},
                                              {plain.data(), 32, 24, destStride}, table.data()));
    EXPECT_EQ(got, plain);
  }
  // A row that this scaling never reads may hold anything.
  auto table = ProductTable();
  table[3 * 256 + 9] = -1;
  std::vector<uint8_t> got(size_t(destStride) * 24);
  for (const Variant& variant : Variants())
    EXPECT_TRUE(variant.scale({src.bytes.data(), 64, 48, src.stride},
                              {got.data(), 32, 24, destStride}, table.data()))
        << variant.name;
}

}  // namespace
}  // namespace kx::engine
