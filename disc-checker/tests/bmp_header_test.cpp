// ReadBmpHeader: the BMP files that LoadImageA loads, and the ones it refuses.
#include "bmp_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace kx::check {
namespace {

// A bottom-up BMP with a 40-byte info header and zeroed pixels (palette included).
std::string Bmp(std::int32_t w, std::int32_t h, int bits = 24, std::uint32_t compression = 0) {
  const std::uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
  const std::uint64_t stride = ((std::uint64_t(w < 0 ? 0 : w) * bits + 31) / 32) * 4;
  const std::uint64_t pixels = stride * std::uint64_t(h < 0 ? -h : h);
  std::string b(54 + palette + pixels, '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  auto put16 = [&](int at, std::uint16_t v) { b[at] = char(v); b[at + 1] = char(v >> 8); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  put32(10, 54 + palette);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  put16(26, 1);
  put16(28, std::uint16_t(bits));
  put32(30, compression);
  return b;
}

TEST(ReadBmpHeader, LoadsWhatWindowsLoads) {
  const struct { std::string file; std::int32_t w, h; } cases[] = {
      {Bmp(640, 480), 640, 480},
      {Bmp(640, -480), 640, 480},  // top-down
      {Bmp(3, 2, 8), 3, 2},
      {Bmp(17, 5, 1), 17, 5},
      {Bmp(1, 1, 32), 1, 1},
  };
  for (const auto& c : cases) {
    const BmpInfo info = ReadBmpHeader(c.file);
    EXPECT_TRUE(info.loadable) << info.problem;
    EXPECT_EQ(info.width, c.w);
    EXPECT_EQ(info.height, c.h);
  }
}

TEST(ReadBmpHeader, RefusesWhatWindowsRefuses) {
  auto with = [](std::string b, int at, char v) { b[at] = v; return b; };
  const std::string cases[] = {
      "",
      "GIF89a........................................................",
      Bmp(640, 480).substr(0, 30),                  // headers cut
      Bmp(640, 480).substr(0, 54 + 640 * 3 * 10),   // pixels cut
      with(Bmp(8, 8), 14, 64),                      // unknown header size
      with(Bmp(8, 8), 26, 2),                       // two planes
      with(Bmp(8, 8), 28, 12),                      // 12 bits a pixel
      with(Bmp(8, 8), 30, 4),                       // a JPEG inside
      with(Bmp(8, 8), 30, 1),                       // RLE8 on 24 bits
      Bmp(0, 8),
      Bmp(8, 0),
      with(Bmp(8, 8), 10, char(0xFF)),              // pixel offset past the end
  };
  for (const std::string& file : cases) {
    const BmpInfo info = ReadBmpHeader(file);
    EXPECT_FALSE(info.loadable) << testing::PrintToString(file.substr(0, 40));
    EXPECT_FALSE(info.problem.empty());
  }
}

}  // namespace
}  // namespace kx::check
