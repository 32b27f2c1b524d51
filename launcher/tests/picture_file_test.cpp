// The background picture's rows measured from its headers, and the files whose rows run past
// their end.
#include "picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kx {
namespace {

// Writes the low `size` bytes of v at `at`, lowest byte first as BMP fields are stored, into its
// own copy of b. A string too short is first lengthened with NULs, so headers can be built field
// by field and gaps read as zero. `size` must not exceed 4, since a shift by 32 bits or more is
// undefined for v.
std::string With(std::string b, std::size_t at, int size, std::uint32_t v) {
  if (b.size() < at + size) b.resize(at + size, '\0');
  for (int i = 0; i < size; ++i) b[at + i] = char(v >> (8 * i));
  return b;
}

// The first 54 bytes of a BMP with a 40-byte info header; `offset` 0 leaves the rows' place
// to the colour table.
std::string Head(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression = 0,
                 std::uint32_t offset = 54, std::uint32_t coloursUsed = 0) {
  // The image size field at byte 34 is left at zero, so the expected row bytes have to come from
  // width, height and depth. Negative sizes are stored as their two's complement bits.
  std::string b = "BM";
  b = With(b, 10, 4, offset);
  b = With(b, 14, 4, 40);
  b = With(b, 18, 4, std::uint32_t(w));
  b = With(b, 22, 4, std::uint32_t(h));
  b = With(b, 26, 2, 1);
  b = With(b, 28, 2, std::uint32_t(bits));
  b = With(b, 30, 4, compression);
  return With(b, 46, 4, coloursUsed);
}

// The same with the 12-byte OS/2 core header.
std::string CoreHead(std::uint16_t w, std::uint16_t h, int bits, std::uint32_t offset) {
  // Width and height take two bytes each here, not four, which moves the depth to byte 24 and ends
  // the header at byte 26.
  std::string b = "BM";
  b = With(b, 10, 4, offset);
  b = With(b, 14, 4, 12);
  b = With(b, 18, 2, w);
  b = With(b, 20, 2, h);
  b = With(b, 22, 2, 1);
  return With(b, 24, 2, std::uint32_t(bits));
}

TEST(MeasurePictureRows, StartAndSizeFromTheHeaders) {
  // The largest 64-bit value, expected where the product does not fit: 2^31 pixels of 4 bytes
  // times 2^31 rows is 2^64. With INT32_MAX for both sides it still fits, and the exact product is
  // expected.
  const std::uint64_t kMost = ~std::uint64_t(0);
  // A row is its bits rounded up to whole 4-byte units: 321 pixels of 24 bits are 963 bytes,
  // stored as 964. A nonzero offset gives the start directly. With offset 0 the start follows the
  // header and what lies behind it: 54 + 256 * 4 = 1078 for 8-bit, 54 + 12 = 66 with three masks,
  // 26 + 256 * 3 = 794 after a core header.
  const struct {
    const char* name;
    std::string head;
    // False when the headers do not fix the size of the rows. A picture without width or height is
    // still sized, with 0 bytes.
    bool sized;
    std::uint64_t start, bytes;
  } cases[] = {
      {"24-bit, rows padded to 4 bytes", Head(321, 240, 24), true, 54, 964 * 240},
      {"32-bit top-down", Head(320, -240, 32), true, 54, 1280 * 240},
      {"1-bit, 33 pixels take 8 bytes", Head(33, 2, 1, 0, 62), true, 62, 16},
      {"4-bit", Head(9, 3, 4, 0, 118), true, 118, 8 * 3},
      {"8-bit", Head(5, 5, 8, 0, 1078), true, 1078, 8 * 5},
      {"16-bit with bit-field masks", Head(3, 2, 16, 3, 66), true, 66, 8 * 2},
      {"32-bit with bit-field masks", Head(2, 2, 32, 3), true, 54, 16},
      {"negative width: its size", Head(-320, 240, 24), true, 54, 960 * 240},
      {"no offset, 8-bit: after 256 colours", Head(4, 1, 8, 0, 0), true, 54 + 1024, 4},
      {"no offset, 8-bit with 16 colours used", Head(4, 1, 8, 0, 0, 16), true, 54 + 64, 4},
      {"no offset, colours used capped at 256", Head(4, 1, 8, 0, 0, 100000), true, 54 + 1024, 4},
      {"no offset, 1-bit", Head(8, 1, 1, 0, 0), true, 62, 4},
      {"no offset, 24-bit", Head(1, 1, 24, 0, 0), true, 54, 4},
      {"no offset, 24-bit with colours used", Head(1, 1, 24, 0, 0, 2), true, 62, 4},
      {"no offset, bit-field masks after a 40-byte header", Head(1, 1, 32, 3, 0), true, 66, 4},
      {"core header, 24-bit", CoreHead(3, 2, 24, 26), true, 26, 12 * 2},
      {"core header without offset, 8-bit: 3-byte colours", CoreHead(4, 1, 8, 0), true,
       26 + 768, 4},
      {"108-byte header", With(Head(2, 2, 24, 0, 122), 14, 4, 108), true, 122, 16},
      {"124-byte header", With(Head(2, 2, 24, 0, 138), 14, 4, 124), true, 138, 16},
      {"no width", Head(0, 240, 24), true, 54, 0},
      {"no height", Head(320, 0, 24), true, 54, 0},
      {"height -2^31", Head(1, INT32_MIN, 24), true, 54, 4ull << 31},
      {"largest sizes", Head(INT32_MAX, INT32_MAX, 32), true, 54,
       (std::uint64_t(INT32_MAX) * 4) * std::uint64_t(INT32_MAX)},
      {"sizes past 64 bits saturate", Head(INT32_MIN, INT32_MIN, 32), true, 54, kMost},
      {"cut at 30 bytes: compression and colours read as 0", Head(320, 240, 24).substr(0, 30), true,
       54, 960 * 240},
      {"cut at 20 bytes: no depth", Head(320, 240, 24).substr(0, 20), false, 0, 0},
      // Not row-sized: left to the platform.
      {"RLE8", Head(320, 240, 8, 1), false, 0, 0},
      {"RLE4", Head(320, 240, 4, 2), false, 0, 0},
      {"a JPEG inside", Head(320, 240, 24, 4), false, 0, 0},
      {"7 bits a pixel", Head(320, 240, 7), false, 0, 0},
      {"0 bits a pixel", Head(320, 240, 0), false, 0, 0},
      {"64 bits a pixel", Head(320, 240, 64), false, 0, 0},
      {"header size 64", With(Head(320, 240, 24), 14, 4, 64), false, 0, 0},
      {"the file header alone", Head(320, 240, 24).substr(0, 14), false, 0, 0},
      {"lower-case magic", "bm" + Head(320, 240, 24).substr(2), false, 0, 0},
      {"one byte", "B", false, 0, 0},
      {"nothing", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureRows rows = MeasurePictureRows(c.head);
    EXPECT_EQ(rows.sized, c.sized);
    // Start and bytes carry no expectation for an unsized picture; the zeros in those cases are
    // fillers.
    if (!c.sized) continue;
    EXPECT_EQ(rows.start, c.start);
    EXPECT_EQ(rows.bytes, c.bytes);
  }
}

// The head and the file size are passed separately, so a case can claim any length without
// building the file. Rows are past the end when start plus bytes exceeds the size: 54 + 230400 =
// 230454 is whole, and 230453 is one short. Unsized pictures and those with no rows give false,
// even with an offset beyond the end. The case past 64 bits claims a size one below the maximum,
// so a saturated sum still exceeds it where a wrapped one might not.
TEST(PictureRowsPastEnd, RowsAgainstTheFileSize) {
  const std::uint64_t whole24 = 54 + 960 * 240;  // 320 x 240, 24-bit
  const struct {
    const char* name;
    std::string head;
    std::uint64_t fileSize;
    bool past;
  } cases[] = {
      {"whole", Head(320, 240, 24), whole24, false},
      {"longer than its rows", Head(320, 240, 24), whole24 + 4096, false},
      {"one byte short", Head(320, 240, 24), whole24 - 1, true},
      {"the header alone", Head(320, 240, 24), 54, true},
      {"32-bit top-down, a quarter of the rows", Head(320, -240, 32), 54 + 1280 * 60, true},
      {"1-bit, within the last page", Head(320, 240, 1, 0, 62), 9000, true},
      {"1-bit, whole", Head(320, 240, 1, 0, 62), 62 + 40 * 240, false},
      {"rows offset past the end", Head(320, 240, 24, 0, 0x7FFFFFF0), whole24, true},
      {"rows and offset past 64 bits", Head(INT32_MIN, INT32_MIN, 32, 0, 0xFFFFFFFF),
       ~std::uint64_t(0) - 1, true},
      {"no offset: the colour table counts", Head(4, 1, 8, 0, 0), 54 + 1024 + 4, false},
      {"no offset: one byte short", Head(4, 1, 8, 0, 0), 54 + 1024 + 3, true},
      {"cut at 30 bytes", Head(320, 240, 24).substr(0, 30), 30, true},
      {"no width, offset past the end: no rows to read", Head(0, 240, 24, 0, 5000), 54, false},
      {"no height", Head(320, 0, 24), 54, false},
      {"RLE8 without its data: the platform's to judge", Head(320, 240, 8, 1, 1078), 1078, false},
      {"7 bits a pixel, header alone", Head(320, 240, 7), 54, false},
      {"not a BMP", "GIF89a", 6, false},
      {"an empty file", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureRowsPastEnd(c.head, c.fileSize), c.past);
  }
}

}  // namespace
}  // namespace kx
