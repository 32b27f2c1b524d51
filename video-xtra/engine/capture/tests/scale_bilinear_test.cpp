#include "scale_bilinear.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "product_table.h"
#include "scale_reference.h"

namespace kx::engine {
namespace {

using capture::ScaleBilinear24;

std::vector<int32_t> ProductTable() {
  std::vector<int32_t> table(kProductTableEntries);
  FillProductTable(table.data());
  return table;
}

// An image of 24-bit pixels with rows `stride` bytes apart; padding bytes hold a
// sentinel so that a write past a row's pixels shows.
struct Image {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> bytes;
  Image(int w, int h, int pad = 0, uint8_t fill = 0xA5)
      : width(w), height(h), stride(3 * w + pad), bytes(size_t(stride) * h, fill) {}
  uint8_t* row(int r) { return bytes.data() + size_t(stride) * r; }
  uint8_t& at(int x, int y, int c) { return row(y)[3 * x + c]; }
};

Image Random(int w, int h, int pad, unsigned seed) {
  Image img(w, h, pad);
  std::mt19937 gen(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) img.row(y)[x] = static_cast<uint8_t>(gen());
  return img;
}

bool Scale(Image& src, Image& dst, const std::vector<int32_t>& table) {
  return ScaleBilinear24({src.bytes.data(), src.width, src.height, src.stride},
                         {dst.bytes.data(), dst.width, dst.height, dst.stride}, table.data());
}

// Worked examples of the mapping, on one channel (the others stay 0).
TEST(ScaleBilinear24, KnownRowsAndSameSize) {
  struct Case {
    int sw, sh;
    std::vector<uint8_t> in;  // channel 0, rows bottom first
    int dw, dh;
    std::vector<uint8_t> out;
  } cases[] = {
      {2, 1, {0, 255}, 4, 1, {0, 63, 191, 255}},
      {4, 1, {10, 20, 30, 40}, 2, 1, {15, 35}},
      // Same size: weights of 1, never 0, and still no change.
      {2, 2, {0, 255, 255, 255}, 2, 2, {0, 255, 255, 255}},
      // The same mappings down a column.
      {1, 2, {0, 255}, 1, 4, {0, 63, 191, 255}},
      {1, 4, {10, 20, 30, 40}, 1, 2, {15, 35}},
      // Row weights in single precision: kept in x87 extended precision, row 24 gives 126.
      {1, 2, {0, 255}, 1, 49, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,
                               12,  22,  32,  43,  53,  64,  74,  85,  95,  106, 116, 127,
                               137, 147, 158, 168, 179, 189, 200, 210, 221, 231, 241, 252,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
  };
  const auto table = ProductTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                 std::to_string(c.dw) + "x" + std::to_string(c.dh));
    Image src(c.sw, c.sh, 0, 0), dst(c.dw, c.dh, 0, 0x77);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) src.at(x, y, 0) = c.in[size_t(y * c.sw + x)];
    ASSERT_TRUE(Scale(src, dst, table));
    std::vector<uint8_t> got;
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) {
        got.push_back(dst.at(x, y, 0));
        EXPECT_EQ(dst.at(x, y, 1), 0);
        EXPECT_EQ(dst.at(x, y, 2), 0);
      }
    EXPECT_EQ(got, c.out);
  }
}

TEST(ScaleBilinear24, UniformImagesStayUniformAtEverySize) {
  const auto table = ProductTable();
  const int sizes[][2] = {{1, 1}, {2, 3}, {5, 1}, {7, 7}, {64, 48}, {320, 240}};
  const uint8_t colour[3] = {0, 128, 255};
  for (auto& s : sizes)
    for (auto& d : sizes) {
      Image src(s[0], s[1]), dst(d[0], d[1]);
      for (int y = 0; y < s[1]; ++y)
        for (int x = 0; x < s[0]; ++x) std::memcpy(&src.at(x, y, 0), colour, 3);
      ASSERT_TRUE(Scale(src, dst, table));
      for (int y = 0; y < d[1]; ++y)
        for (int x = 0; x < d[0]; ++x)
          ASSERT_EQ(std::memcmp(&dst.at(x, y, 0), colour, 3), 0)
              << s[0] << "x" << s[1] << " to " << d[0] << "x" << d[1] << " at " << x << "," << y;
    }
}

// Compares with the pixel-by-pixel transcription over many odd sizes, strong
// reductions and enlargements, padded strides on both sides, and with a product
// table that is not a·b (halved), which shows that every product is a table read.
TEST(ScaleBilinear24, MatchesDirectTranscriptionOnOddSizes) {
  struct Size { int w, h; };
  std::vector<std::pair<Size, Size>> pairs;
  for (int sw = 1; sw <= 7; ++sw)
    for (int sh = 1; sh <= 3; ++sh)
      for (int dw = 1; dw <= 9; ++dw)
        for (int dh : {1, 2, 5}) pairs.push_back({{sw, sh}, {dw, dh}});
  const std::pair<Size, Size> strong[] = {
      {{320, 240}, {160, 120}}, {{640, 480}, {320, 240}}, {{320, 240}, {640, 480}},
      {{720, 576}, {80, 60}},   {{720, 576}, {1, 1}},     {{1, 1}, {13, 7}},
      {{3, 2}, {200, 3}},       {{2, 300}, {5, 1}},       {{641, 1}, {3, 1}},
      {{17, 13}, {101, 97}},    {{101, 97}, {17, 13}},    {{352, 288}, {333, 277}},
      // Sizes at which a weight computed in double rather than single precision (rows),
      // or a column position summed in single precision, comes out one step off.
      {{2, 2}, {28, 49}},       {{2, 2}, {12, 71}},
  };
  pairs.insert(pairs.end(), std::begin(strong), std::end(strong));

  std::vector<int32_t> halved = ProductTable();
  for (auto& p : halved) p /= 2;
  const std::vector<int32_t> table = ProductTable();
  unsigned seed = 1;
  for (const std::vector<int32_t>* t : {&table, const_cast<const std::vector<int32_t>*>(&halved)})
    for (const auto& [s, d] : pairs) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " to " +
                   std::to_string(d.w) + "x" + std::to_string(d.h));
      const int srcPad = int(seed % 4), dstPad = int((seed / 4) % 4);
      Image src = Random(s.w, s.h, srcPad, seed++);
      Image got(d.w, d.h, dstPad), want(d.w, d.h, dstPad);
      ASSERT_TRUE(Scale(src, got, *t));
      capture_reference::ScaleBilinear24(src.bytes.data(), s.w, s.h, src.stride,
                                         want.bytes.data(), d.w, d.h, want.stride, t->data());
      ASSERT_EQ(got.bytes, want.bytes);  // padding included: still the sentinel
    }
}

// So wide that (2k + 1) * Ws no longer fits 32 bits: the column table must still
// stay inside the source row (the sanitizers see any read past it).
TEST(ScaleBilinear24, WideRowsKeepTheColumnTableInside) {
  const auto table = ProductTable();
  Image src = Random(40000, 2, 0, 7);
  Image got(30000, 1), want(30000, 1);
  ASSERT_TRUE(Scale(src, got, table));
  capture_reference::ScaleBilinear24(src.bytes.data(), src.width, src.height, src.stride,
                                     want.bytes.data(), want.width, want.height, want.stride,
                                     table.data());
  EXPECT_EQ(got.bytes, want.bytes);
}

// A table that does not hold products (sums beyond 16 bits, negative entries) gives
// meaningless pixels, but every read stays inside the table and the images.
TEST(ScaleBilinear24, StrangeTablesStayInBounds) {
  for (int32_t entry : {0x00FFFFFF, -1, 0x7FFFFFFF}) {
    std::vector<int32_t> table(kProductTableEntries, entry);
    Image src = Random(3, 2, 1, 3), dst(8, 6, 2);
    EXPECT_TRUE(Scale(src, dst, table)) << entry;
  }
}

TEST(ScaleBilinear24, RefusesWhatItCannotScale) {
  const auto table = ProductTable();
  std::vector<uint8_t> src(3 * 4 * 4, 9), dst(3 * 4 * 4, 0x5A);
  const uint8_t* s = src.data();
  uint8_t* d = dst.data();
  struct Case {
    const char* what;
    capture::ConstImageView src;
    capture::ImageView dst;
    const int32_t* table;
    bool ok;
  } cases[] = {
      {"no source", {nullptr, 4, 4, 12}, {d, 4, 4, 12}, table.data(), false},
      {"no destination", {s, 4, 4, 12}, {nullptr, 4, 4, 12}, table.data(), false},
      {"no table", {s, 4, 4, 12}, {d, 4, 4, 12}, nullptr, false},
      {"negative source width", {s, -4, 4, 12}, {d, 4, 4, 12}, table.data(), false},
      {"negative source height", {s, 4, -4, 12}, {d, 4, 4, 12}, table.data(), false},
      {"negative destination width", {s, 4, 4, 12}, {d, -4, 4, 12}, table.data(), false},
      {"negative destination height", {s, 4, 4, 12}, {d, 4, -1, 12}, table.data(), false},
      {"source stride shorter than a row", {s, 4, 4, 11}, {d, 4, 4, 12}, table.data(), false},
      {"destination stride shorter than a row", {s, 4, 4, 12}, {d, 4, 4, 11}, table.data(), false},
      {"empty source, pixels to make", {s, 0, 4, 0}, {d, 4, 4, 12}, table.data(), false},
      {"zero-height source", {s, 4, 0, 12}, {d, 4, 4, 12}, table.data(), false},
      {"zero destination width", {s, 4, 4, 12}, {d, 0, 4, 0}, table.data(), true},
      {"zero destination height", {s, 4, 4, 12}, {d, 4, 0, 12}, table.data(), true},
      {"both empty", {s, 0, 0, 0}, {d, 0, 0, 0}, table.data(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScaleBilinear24(c.src, c.dst, c.table), c.ok);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x5A)) << "destination written";
  }
}

}  // namespace
}  // namespace kx::engine
