// CaptureFrame under Wine with its real DirectShow, on a clip made by ffmpeg, against
// ffmpeg's own decode of the same frames (an independent decoder and scaler).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graph_keeper.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

constexpr int kFirstReference = 44, kLastReference = 56;
constexpr double kPosition = 2.02;  // inside frame 50 (25 frames a second)
constexpr int kFrameAtPosition = 50;

std::string MediaFile(const std::string& name) {
  return std::string(KX_CAPTURE_MEDIA_DIR) + "/" + name;
}

std::string WindowsPath(std::string path) {
  path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A 24-bit picture, rows bottom first, 3 bytes a pixel with no padding.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// The rows of a 24-bit bottom-up BITMAPINFOHEADER and its pixels (a capture result).
Picture FromDib(const uint8_t* dib) {
  Picture p;
  p.width = static_cast<int32_t>(U32(dib + 4));
  p.height = static_cast<int32_t>(U32(dib + 8));
  const size_t rowBytes = (3 * size_t(p.width) + 3) & ~size_t{3};
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = dib + 40 + rowBytes * y;
    p.pixels.insert(p.pixels.end(), row, row + 3 * p.width);
  }
  return p;
}

bool ReadBmp(const std::string& file, Picture* picture) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint8_t* dib = bytes.data() + 14;
  if (dib[14] != 24 || static_cast<int32_t>(U32(dib + 8)) <= 0) return false;
  const uint8_t* pixels = bytes.data() + U32(bytes.data() + 10);
  Picture p;
  p.width = static_cast<int32_t>(U32(dib + 4));
  p.height = static_cast<int32_t>(U32(dib + 8));
  const size_t rowBytes = (3 * size_t(p.width) + 3) & ~size_t{3};
  if (size_t(pixels - bytes.data()) + rowBytes * p.height > bytes.size()) return false;
  for (int y = 0; y < p.height; ++y)
    p.pixels.insert(p.pixels.end(), pixels + rowBytes * y, pixels + rowBytes * y + 3 * p.width);
  *picture = p;
  return true;
}

// Saves a capture result as a .bmp file: a file header in front of the block.
void SaveBmp(const std::string& file, const uint8_t* dib, size_t bytes) {
  uint8_t header[14] = {'B', 'M'};
  const uint32_t total = uint32_t(14 + bytes), offset = 14 + 40;
  std::memcpy(header + 2, &total, 4);
  std::memcpy(header + 10, &offset, 4);
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr) << file;
  std::fwrite(header, 1, sizeof header, f);
  std::fwrite(dib, 1, bytes, f);
  std::fclose(f);
}

double Psnr(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = double(a.pixels[i]) - double(b.pixels[i]);
    sum += d * d;
  }
  const double mse = sum / double(a.pixels.size());
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct GlobalBlock {
  HGLOBAL handle;
  ~GlobalBlock() {
    if (handle) GlobalFree(handle);
  }
  const uint8_t* data() const { return static_cast<const uint8_t*>(handle); }
  size_t size() const { return handle ? GlobalSize(handle) : 0; }
};

class CaptureFrameOnWine : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(stage, nullptr);
    player.AttachHost(stage);
    player.SetWindowRect(0, 0, 320, 240);
  }
  void TearDown() override { player.Close(); }
  void OpenClip(double position) {
    const std::string clip = WindowsPath(MediaFile("moving.avi"));
    std::snprintf(player.settings.path, sizeof player.settings.path, "%s", clip.c_str());
    player.Open(player.settings.path);
    ASSERT_EQ(player.state(), VideoPlayer::Stopped);
    player.SetPosition(position);
  }

  test::GraphKeeper factory;
  testkit::StageWindow stageWindow{0, 0};
  HWND stage = stageWindow.get();
  VideoPlayer player{factory};
};

// The capture at a known position, saved as a .bmp, scores highest against the frame
// that ffmpeg decodes at that position, clearly above its neighbours, at every size.
TEST_F(CaptureFrameOnWine, MatchesFfmpegsDecodeOfTheSameFrame) {
  OpenClip(kPosition);
  player.Pause();
  for (auto [w, h] : {std::pair{320, 240}, {160, 120}, {80, 60}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    player.settings.captureSizeSet = 1;
    player.settings.captureWidth = w;
    player.settings.captureHeight = h;
    GlobalBlock block{player.CaptureFrame()};
    ASSERT_NE(block.handle, nullptr);
    const size_t rowBytes = (3 * size_t(w) + 3) & ~size_t{3};
    ASSERT_GE(block.size(), 40 + rowBytes * h);
    SaveBmp(MediaFile("capture_" + size + ".bmp"), block.data(), 40 + rowBytes * h);
    const Picture captured = FromDib(block.data());

    int best = -1;
    double bestScore = -1, runnerUp = -1;
    std::string scores;
    for (int n = kFirstReference; n <= kLastReference; ++n) {
      Picture reference;
      ASSERT_TRUE(ReadBmp(MediaFile("ref_" + size + "_" + std::to_string(n) + ".bmp"), &reference));
      const double score = Psnr(captured, reference);
      char line[48];
      std::snprintf(line, sizeof line, " %d:%.1f", n, score);
      scores += line;
      if (score > bestScore) {
        runnerUp = bestScore;
        bestScore = score;
        best = n;
      } else if (score > runnerUp) {
        runnerUp = score;
      }
    }
    std::printf("capture.psnr.%s frame %d %.2f dB, next best %.2f dB;%s\n", size.c_str(), best,
                bestScore, runnerUp, scores.c_str());
    EXPECT_EQ(best, kFrameAtPosition) << scores;
    EXPECT_GE(bestScore, 20.0) << scores;
    EXPECT_GE(bestScore - runnerUp, 3.0) << scores;
  }
}

// Without a capture size the window rectangle gives it; the block is laid out exactly.
TEST_F(CaptureFrameOnWine, BlockLayoutFollowsTheWindowRectangle) {
  OpenClip(1.0);
  struct Case { int w, h; size_t bytes; } cases[] = {
      {160, 120, 57640},          // rows of 480 bytes, no padding
      {5, 4, 40 + 16 * 4},        // rows of 15 bytes padded to 16
      {0, 120, 40},               // a header and no pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    player.SetWindowRect(10, 20, 10 + c.w, 20 + c.h);
    GlobalBlock block{player.CaptureFrame()};
    ASSERT_NE(block.handle, nullptr);
    ASSERT_GE(block.size(), c.bytes);
    const uint8_t* d = block.data();
    EXPECT_EQ(U32(d), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(d + 4)), c.w);
    EXPECT_EQ(static_cast<int32_t>(U32(d + 8)), c.h);
    EXPECT_EQ(d[12] | d[13] << 8, 1);
    EXPECT_EQ(d[14] | d[15] << 8, 24);
    EXPECT_EQ(U32(d + 16), 0u);
    EXPECT_EQ(U32(d + 24), 2800u);
    EXPECT_EQ(U32(d + 28), 2800u);
    if (c.w == 5) {
      for (int y = 0; y < c.h; ++y) EXPECT_EQ(d[40 + 16 * y + 15], 0) << "padding of row " << y;
    }
    if (c.w == 160) {
      // A real picture, not a blank one: the waves span most of the range.
      uint8_t lo = 255, hi = 0;
      for (size_t i = 40; i < c.bytes; ++i) lo = std::min(lo, d[i]), hi = std::max(hi, d[i]);
      EXPECT_LT(lo, 64);
      EXPECT_GT(hi, 192);
    }
  }
  player.SetWindowRect(0, 0, -1, 10);
  EXPECT_EQ(player.CaptureFrame(), nullptr) << "negative width";
}

// The capture reads the player's position and nothing more: state, position, graph and
// windows are as they were, whether the player stands stopped or paused. Paused, the player's
// own renderer gives the image and no second graph is built; stopped, one is.
TEST_F(CaptureFrameOnWine, LeavesThePlayerAsItWas) {
  factory.keep = true;  // the player's graph is the first one made; the capture's come after it
  OpenClip(1.5);
  ASSERT_EQ(factory.graphs.size(), 1u);
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "stopped");
    if (paused) player.Pause();
    const uint32_t state = player.state();
    const double position = player.GetPosition();
    const ULONG held = test::GraphKeeper::OthersHolding(factory.graphs[0]);
    HWND renderer = player.rendererWindow();
    const int32_t visible = player.visible();
    const size_t graphs = factory.graphs.size();
    GlobalBlock block{player.CaptureFrame()};
    EXPECT_NE(block.handle, nullptr);
    EXPECT_EQ(player.state(), state);
    EXPECT_DOUBLE_EQ(player.GetPosition(), position);
    EXPECT_EQ(test::GraphKeeper::OthersHolding(factory.graphs[0]), held);
    if (paused) {
      EXPECT_EQ(factory.graphs.size(), graphs);
    } else {
      EXPECT_GT(factory.graphs.size(), graphs);
    }
    for (size_t i = 1; i < factory.graphs.size(); ++i)
      EXPECT_EQ(test::GraphKeeper::OthersHolding(factory.graphs[i]), 0u) << "capture graph " << i;
    EXPECT_EQ(player.rendererWindow(), renderer);
    EXPECT_EQ(player.visible(), visible);
    EXPECT_EQ(player.nativeWidth(), 320);
  }
}

TEST_F(CaptureFrameOnWine, NoImageWithoutARenderableMedium) {
  std::snprintf(player.settings.path, sizeof player.settings.path, "%s",
                WindowsPath(MediaFile("missing.mpg")).c_str());
  player.settings.captureSizeSet = 1;
  player.settings.captureWidth = 80;
  player.settings.captureHeight = 60;
  EXPECT_EQ(player.CaptureFrame(), nullptr);
}

}  // namespace
}  // namespace kx::engine
