#include "result_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::engine {
namespace {

using capture::ComputeResultLayout;
using capture::ResultLayout;

TEST(ResultBlock, Layout) {
  struct Case { int32_t w, h; bool ok; int32_t rowBytes; uint32_t total; } cases[] = {
      {160, 120, true, 480, 57640},  // no padding needed
      {320, 240, true, 960, 230440},
      {5, 3, true, 16, 40 + 48},     // 15 rounded up to 16
      {1, 1, true, 4, 44},
      {0, 120, true, 0, 40},         // a header and no pixels
      {160, 0, true, 480, 40},
      {-1, 120, false, 0, 0},
      {160, -1, false, 0, 0},
      {0x7FFFFFFF, 1, false, 0, 0},  // a row beyond 31 bits
      {40000, 40000, false, 0, 0},   // a block beyond 32 bits
      {65536, 21845, true, 196608, 40 + 196608u * 21845u},
  };
  for (const Case& c : cases) {
    ResultLayout layout;
    ASSERT_EQ(ComputeResultLayout(c.w, c.h, &layout), c.ok) << c.w << "x" << c.h;
    if (!c.ok) continue;
    EXPECT_EQ(layout.rowBytes, c.rowBytes) << c.w << "x" << c.h;
    EXPECT_EQ(layout.totalBytes, c.total) << c.w << "x" << c.h;
  }
}

TEST(ResultBlock, HeaderFields) {
  std::vector<uint8_t> block(40, 0xFF);
  capture::WriteResultHeader(block.data(), 161, 7);
  const std::vector<uint8_t> want = {
      40, 0, 0, 0,   161, 0, 0, 0,   7, 0, 0, 0,  // biSize, biWidth, biHeight
      1, 0,          24, 0,                       // biPlanes, biBitCount
      0, 0, 0, 0,    0, 0, 0, 0,                  // biCompression, biSizeImage
      0xF0, 0x0A, 0, 0,  0xF0, 0x0A, 0, 0,        // 2800 pixels a metre, both ways
      0, 0, 0, 0,    0, 0, 0, 0};                 // biClrUsed, biClrImportant
  EXPECT_EQ(block, want);
}

}  // namespace
}  // namespace kx::engine
