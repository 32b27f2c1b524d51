/*
 * Builds packed bitmaps byte by byte, has ReadSourceImage work out their layout, and compares what
 * ConvertToIntermediate makes of them with literal pixels: blue, green, red, without padding,
 * bottom row first. Packed describes a bitmap and its Block serialises it; Convert then runs the
 * two calls in the order they need, since conversion relies on a layout that the read has
 * accepted. Further tests check the layout numbers, the blank and RGB queries, and the refusal of
 * blocks whose headers claim more than they hold.
 */
#include "source_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kx::engine {
namespace {

using capture::ConvertToIntermediate;
using capture::ReadSourceImage;
using capture::SourceImage;

constexpr uint32_t kYV12 = 0x32315659;

// Writes the low byte first whatever the host's byte order, so 40 becomes 40, 0, 0, 0. The caller
// must already have four bytes at `at`.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A packed bitmap as a renderer hands it over: header, masks, colours, rows.
struct Packed {
  // The tests fill these members by position, so a member added or moved here shifts the values of
  // every braced Packed below.
  int32_t width = 1, height = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks;    // written after the header when present
  std::vector<uint32_t> colours;  // 0x00RRGGBB, stored as blue, green, red, 0
  std::vector<uint8_t> rows;      // stored rows, padding included
  uint32_t headerBytes = 40;
  // Held in 64 bits so that a claimed count of 0xFFFFFFFF stays distinct from the -1 default.
  int64_t colourCount = -1;       // biClrUsed; -1: colours.size()

  std::vector<uint8_t> Block() const {
    // Header fields not set below stay zero. The last header write ends at byte 36, so headerBytes
    // must be at least 36, the size one malformed case uses.
    std::vector<uint8_t> b(headerBytes + 4 * (masks.size() + colours.size()));
    Put32(b, 0, headerBytes);
    Put32(b, 4, static_cast<uint32_t>(width));
    // A negative height keeps its two's complement bits, so -3 is stored as 0xFFFFFFFD and marks
    // rows stored top first.
    Put32(b, 8, static_cast<uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<uint8_t>(bitCount);
    b[15] = static_cast<uint8_t>(bitCount >> 8);
    Put32(b, 16, compression);
    Put32(b, 32, colourCount < 0 ? static_cast<uint32_t>(colours.size()) : static_cast<uint32_t>(colourCount));
    size_t at = headerBytes;
    for (uint32_t m : masks) Put32(b, at, m), at += 4;
    for (uint32_t c : colours) Put32(b, at, c), at += 4;
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
  }
};

// Reads and converts a block of exactly its own size (so the sanitizers see any
// read past it); empty when there is no image.
std::vector<uint8_t> Convert(const std::vector<uint8_t>& block, SourceImage* out = nullptr) {
  SourceImage image;
  if (!ReadSourceImage(block.data(), block.size(), &image)) return {};
  // The 0xEE fill makes a byte that the conversion skips differ from the expected pixels.
  std::vector<uint8_t> intermediate(image.intermediateBytes, 0xEE);
  ConvertToIntermediate(block.data(), image, intermediate.data());
  if (out) *out = image;
  return intermediate;
}

// Red, green, blue. Cases pass this as a pointer pair, which builds the masks vector from the
// range of three values.
const uint32_t kMasks565[] = {0xF800, 0x07E0, 0x001F};

// The expected bytes follow from the field widths. A full 5-bit channel is 31 * 8 = 248 in plain
// 5-5-5; with 16-bit masks 2 is added, giving 250, and a full 6-bit green gives 63 * 4 + 2 = 254.
// In the 10-bit case green holds 0x201, whose top 8 bits are 0x80.
TEST(ConvertToIntermediate, EverySourceFormat) {
  struct Case {
    const char* what;
    Packed packed;
    std::vector<uint8_t> want;  // blue, green, red per pixel, bottom row first
  } cases[] = {
      {"24-bit rows drop their padding", {2, 1, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0xCC, 0xCC}},
       {1, 2, 3, 4, 5, 6}},
      {"32-bit copies the first three bytes", {2, 1, 32, 0, {}, {}, {1, 2, 3, 99, 4, 5, 6, 98}},
       {1, 2, 3, 4, 5, 6}},
      {"8-bit takes the colour entries", {3, 1, 8, 0, {}, {0x102030, 0xA0B0C0}, {1, 0, 1, 0}},
       {0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0}},
      {"8-bit index beyond the colour table is black", {2, 1, 8, 0, {}, {0x102030}, {0, 7, 0, 0}},
       {0x30, 0x20, 0x10, 0, 0, 0}},
      {"16-bit reads 5-5-5", {3, 1, 16, 0, {}, {}, {0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00, 0, 0}},
       {0xF8, 0xF8, 0xF8, 0, 0, 0xF8, 0xF8, 0, 0}},
      {"15-bit reads 5-5-5", {2, 1, 15, 0, {}, {}, {0xE0, 0x03, 0x00, 0x00}},
       {0, 0xF8, 0, 0, 0, 0}},
      {"16-bit fields 565: white 250, 254, 250; black lifted to 2",
       {3, 1, 16, 3, {kMasks565, kMasks565 + 3}, {}, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0, 0}},
       {250, 254, 250, 2, 2, 2, 2, 2, 250}},
      {"16-bit fields 555 give 250 for a full channel",
       {1, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, {0x1F, 0x00, 0, 0}}, {250, 2, 2}},
      {"16-bit field with a zero mask gives 2",
       {1, 1, 16, 3, {0xF800, 0, 0x001F}, {}, {0xFF, 0xFF, 0, 0}}, {250, 2, 250}},
      {"32-bit fields are not lifted",
       {1, 1, 32, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {}, {0x33, 0x22, 0x11, 0xFF}},
       {0x33, 0x22, 0x11}},
      {"24-bit fields with byte-swapped masks",
       {1, 1, 24, 3, {0x0000FF, 0x00FF00, 0xFF0000}, {}, {0x33, 0x22, 0x11, 0}},
       {0x11, 0x22, 0x33}},
      {"10-bit fields keep their top 8 bits",
       {1, 1, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}, {0x00, 0x04, 0xF8, 0x3F}},
       {0, 0x80, 0xFF}},
      {"a FOURCC label is read by bit count", {1, 1, 32, kYV12, {}, {}, {7, 8, 9, 0}}, {7, 8, 9}},
      {"4-bit is black at the right size", {3, 2, 4, 0, {}, {0xFFFFFF}, std::vector<uint8_t>(8, 0x11)},
       std::vector<uint8_t>(18, 0)},
      {"12-bit YV12 label is black", {2, 2, 12, kYV12, {}, {}, std::vector<uint8_t>(16, 0x80)},
       std::vector<uint8_t>(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused block converts to an empty vector, which matches no case here because each expects
    // at least one pixel.
    EXPECT_EQ(Convert(c.packed.Block()), c.want);
  }
}

TEST(ConvertToIntermediate, TopDownComesOutTheSameWayUpAsBottomUp) {
  // Three rows of two 24-bit pixels (rows padded to 8 bytes), stored bottom row first.
  const std::vector<uint8_t> bottomUp = {1, 1, 1, 2, 2, 2, 0, 0,  //
                                         3, 3, 3, 4, 4, 4, 0, 0,  //
                                         5, 5, 5, 6, 6, 6, 0, 0};
  std::vector<uint8_t> topDown;
  // Copies whole 8-byte rows, padding included, from the last to the first, so the top-down data
  // begins with 5, 5, 5, 6, 6, 6.
  for (int r = 2; r >= 0; --r) topDown.insert(topDown.end(), bottomUp.begin() + 8 * r, bottomUp.begin() + 8 * r + 8);
  for (uint16_t bits : {24, 32}) {
    SCOPED_TRACE(bits);
    Packed up{2, 3, 24, 0, {}, {}, bottomUp};
    Packed down{2, -3, 24, 0, {}, {}, topDown};
    if (bits == 32) {  // the same picture with a fourth byte a pixel
      for (Packed* p : {&up, &down}) {
        std::vector<uint8_t> wide;
        // Each step of i is one stored row: six pixel bytes and two of padding. The padding is
        // dropped, and two 4-byte pixels fill 8 bytes, so the wide row needs none.
        for (size_t i = 0; i < p->rows.size(); i += 8)
          for (size_t x = 0; x < 2; ++x) wide.insert(wide.end(), {p->rows[i + 3 * x], p->rows[i + 3 * x + 1], p->rows[i + 3 * x + 2], 0});
        p->rows = wide;
        p->bitCount = 32;
      }
    }
    SourceImage image;
    const auto a = Convert(up.Block());
    const auto b = Convert(down.Block(), &image);
    EXPECT_TRUE(image.topDown);
    EXPECT_EQ(image.height, 3);
    // The literal pins the row order itself; comparing a with b alone would also pass if both were
    // upside down or empty.
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}));
    EXPECT_EQ(a, b);
  }
}

TEST(ReadSourceImage, LaysOutHeaderMasksColoursAndRows) {
  Packed p{5, -2, 24, 0, {}, {1, 2}, std::vector<uint8_t>(32)};
  p.headerBytes = 124;  // a larger header: the masks and colours follow biSize bytes
  SourceImage image;
  auto block = p.Block();
  ASSERT_TRUE(ReadSourceImage(block.data(), block.size(), &image));
  EXPECT_EQ(image.colorOffset, 124u);
  // 124 header bytes plus two colour entries of 4 bytes.
  EXPECT_EQ(image.pixelOffset, 132u);
  EXPECT_EQ(image.rowBytes, 16u);  // 15 rounded up
  // 5 * 3 * 2: the height counts as positive and the intermediate rows carry no padding.
  EXPECT_EQ(image.intermediateBytes, 30u);

  Packed f{1, 1, 16, 3, {kMasks565, kMasks565 + 3}, {}, {0, 0, 0, 0}};
  block = f.Block();
  ASSERT_TRUE(ReadSourceImage(block.data(), block.size(), &image));
  // 40 header bytes plus three 4-byte masks, with no colour entries.
  EXPECT_EQ(image.pixelOffset, 52u);
  EXPECT_EQ(image.masks[1], 0x07E0u);
}

// A renderer with no frame yet hands over rows of zeros; one lit byte anywhere is a frame.
TEST(ReadSourceImage, IsBlank) {
  // The white colour entry is not zero, so the blank result below also shows that only the rows
  // are examined, not the colour table.
  Packed p{3, 2, 24, 0, {}, {0xFFFFFF}, std::vector<uint8_t>(24, 0)};
  // A row is 9 pixel bytes and 3 of padding. Byte 8 ends the first row's pixels, 23 is padding in
  // the second, so lit padding counts too, and 99 lies outside the rows and lights nothing.
  for (size_t lit : {size_t{0}, size_t{8}, size_t{23}, size_t{99}}) {
    Packed q = p;
    if (lit < q.rows.size()) q.rows[lit] = 1;
    const auto block = q.Block();
    SourceImage image;
    ASSERT_TRUE(ReadSourceImage(block.data(), block.size(), &image));
    EXPECT_EQ(capture::IsBlank(block.data(), image), lit >= q.rows.size()) << "lit byte " << lit;
  }
}

// The answer depends on bit count and compression together: compression 3 is RGB at 16 and 32 bits
// but not at 8. A 32-bit YV12 label is not RGB here, although the conversion above still reads
// such pixels by bit count.
TEST(ReadSourceImage, IsRgbLayout) {
  struct Case { uint16_t bits; uint32_t compression; bool rgb; } cases[] = {
      {8, 0, true},   {15, 0, true},  {16, 0, true},      {24, 0, true},     {32, 0, true},
      {4, 0, false},  {1, 0, false},  {16, 3, true},      {32, 3, true},     {8, 3, false},
      {12, kYV12, false}, {32, kYV12, false}, {32, 1, false},
  };
  for (const Case& c : cases) {
    SourceImage image;
    image.bitCount = c.bits;
    image.compression = c.compression;
    EXPECT_EQ(capture::IsRgbLayout(image), c.rgb) << c.bits << " bits, compression " << c.compression;
  }
}

// Renderer data is outside input: whatever it claims, nothing is read past the block.
TEST(ReadSourceImage, MalformedDataGivesNoImage) {
  // Rows take 4 * 4 = 16 bytes, so the block is 40 + 32 = 72 bytes with nothing to spare. Each
  // case below starts from a copy of it.
  const Packed good{4, 2, 32, 0, {}, {}, std::vector<uint8_t>(32, 1)};
  struct Case {
    const char* what;
    Packed packed;
    size_t trim = 0;  // bytes cut off the end of the block
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, auto change, size_t trim = 0) {
    Packed p = good;
    change(p);
    cases.push_back({what, p, trim});
  };
  with("one byte short of the rows", [](Packed&) {}, 1);
  with("shorter than a header", [](Packed& p) { p.rows.clear(); }, 1);
  with("header size below 40", [](Packed& p) { p.headerBytes = 36; });
  // Trimming 3960 bytes leaves 40: enough for a basic header, but not for the 4000 bytes it
  // claims.
  with("header size beyond the block", [](Packed& p) { p.headerBytes = 4000; p.rows.clear(); }, 3960);
  with("zero width", [](Packed& p) { p.width = 0; });
  with("negative width", [](Packed& p) { p.width = -4; });
  with("zero height", [](Packed& p) { p.height = 0; });
  // -INT32_MIN does not fit in 32 bits, so this height must be refused before it is negated.
  with("height that cannot be negated", [](Packed& p) { p.height = INT32_MIN; });
  // Three rows need 48 bytes and only 32 are stored.
  with("height that lies by one row", [](Packed& p) { p.height = 3; });
  with("top-down height that lies", [](Packed& p) { p.height = -3; });
  with("width that lies", [](Packed& p) { p.width = 5; });
  with("huge dimensions", [](Packed& p) { p.width = 0x7FFFFFFF; p.height = 0x7FFFFFFF; });
  with("row size beyond 32 bits", [](Packed& p) { p.width = 0x7FFFFFFF; p.bitCount = 0xFFFF; });
  // Rows of no bytes fit in any block, so only the intermediate size can refuse this one: 70000 *
  // 70000 * 3 is 14.7 billion bytes, beyond 2^32.
  with("rows of no bytes, intermediate beyond 32 bits",
       [](Packed& p) { p.bitCount = 0; p.width = 70000; p.height = 70000; });
  // The block is 40 + 8 - 2 = 46 bytes, while three masks after the header would end at 52.
  with("masks outside the block", [](Packed& p) { p.compression = 3; p.rows.resize(8); p.width = 1; p.height = 1; }, 2);
  with("colour table outside the block", [](Packed& p) { p.colourCount = 300; });
  // Four bytes an entry would wrap to -4 in 32-bit arithmetic, putting the rows at offset 36,
  // where they would seem to fit.
  with("colour count near 2^32", [](Packed& p) { p.colourCount = 0xFFFFFFFF; });
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto block = c.packed.Block();
    block.resize(block.size() - c.trim);
    // Shrinking a vector keeps its old capacity, so without this copy a read past the trimmed end
    // could still land in allocated memory.
    std::vector<uint8_t> exact(block);  // an allocation of exactly this size
    SourceImage image;
    EXPECT_FALSE(ReadSourceImage(exact.data(), exact.size(), &image));
  }
  // The untouched block converts, and so does one whose rows end exactly at its end.
  EXPECT_EQ(Convert(good.Block()).size(), 24u);
  // The output pointer is null as well, so the refusal has to come before anything is written
  // through it.
  EXPECT_FALSE(ReadSourceImage(nullptr, 100, nullptr));
}

}  // namespace
}  // namespace kx::engine
