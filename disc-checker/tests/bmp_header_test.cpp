// ReadBmpHeader: the BMP files that LoadImageA loads, and the ones it refuses.
#include "bmp_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace kx::check {
namespace {

// A bottom-up BMP with a 40-byte info header and zeroed pixels (palette included).
std::string Bmp(std::int32_t w, std::int32_t h, int bits = 24, std::uint32_t compression = 0) {
  // Four bytes a colour, for depths up to 8 bits only: 8 bytes at 1 bit, 1024 at 8 bits. The cases
  // that cut a file at 62 or 54 + 1024 bytes therefore keep the headers and palette and lose the
  // pixels.
  const std::uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
  // Rows are padded to whole groups of four bytes: 17 pixels at 1 bit take 4 bytes, 320 at 24 bits
  // take 960. A negative width counts as 0, which gives no pixel data.
  const std::uint64_t stride = ((std::uint64_t(w < 0 ? 0 : w) * bits + 31) / 32) * 4;
  // A negative height means a top-down picture and takes as much room as its positive twin.
  const std::uint64_t pixels = stride * std::uint64_t(h < 0 ? -h : h);
  // 54 is the 14-byte file header and the 40-byte info header. The zero fill leaves the fields not
  // set below at 0 and the palette black.
  std::string b(54 + palette + pixels, '\0');
  // Written byte by byte, lowest first, as the format wants, whatever the machine's own order.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  auto put16 = [&](int at, std::uint16_t v) { b[at] = char(v); b[at + 1] = char(v >> 8); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  // The pixels start right after the palette. This and the fields below sit at the offsets that
  // the cases overwrite through With, so the two must stay in step.
  put32(10, 54 + palette);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  put16(26, 1);
  put16(28, std::uint16_t(bits));
  put32(30, compression);
  return b;
}

// Overwrites `size` bytes, lowest first, in a copy of the file, so one good file can serve many
// cases. The range must lie inside the string, and `size` must not exceed 4, the bytes that `v`
// has.
std::string With(std::string b, int at, int size, std::uint32_t v) {
  for (int i = 0; i < size; ++i) b[at + i] = char(v >> (8 * i));
  return b;
}

// A 1-bit picture whose two colours are black and white: a monochrome bitmap.
std::string BlackAndWhite(std::int32_t w, std::int32_t h) {
  // The palette starts at 54 and its first colour stays black; the second starts at 58, where
  // three bytes of FF make it white and the fourth stays 0.
  return With(Bmp(w, h, 1), 58, 3, 0xFFFFFF);
}

// What the launcher was seen doing with each file under Wine (a probe program of LoadImageA
// and the launcher itself, see the checker's Wine tests): a bitmap of which size, or a refusal,
// or the launcher's own refusal of rows that run past the end of the file ("Cut"). "broken":
// a file Wine loads that Windows may refuse.
TEST(ReadBmpHeader, FollowsWhatTheLauncherDoesUnderWine) {
  // Refused and Cut both mean not loadable; they differ in the problem text that ReadBmpHeader has
  // to give.
  enum Outcome { Loads, Refused, Cut };
  // 54 + 960 * 240 = 230454 bytes, the base that many cases damage in one place.
  const std::string good = Bmp(320, 240);
  // Several cases stand in pairs on either side of a limit: width 65535 and 65536, or 12000 and
  // 14000 pixels square at 1 bit. The 12000 x 12000 picture without pixels is made from a one-row
  // file with its height overwritten, which spares building 432 MB only to cut them off. A 320 x
  // 240 picture at 1 bit has 62 + 40 * 240 = 9662 bytes, so the cuts at 9000 and 8000 both lose
  // rows.
  const struct {
    const char* name;
    std::string file;
    Outcome outcome;
    // The size expected of the loaded bitmap, not the header's: -480 rows give 480, and a width of
    // 0 gives 1 x 1. Looked at only for Loads, as is `broken`; the other cases fill in zeros.
    std::int32_t w, h;
    bool broken;
  } cases[] = {
      {"24-bit", good, Loads, 320, 240, false},
      {"top-down", Bmp(640, -480), Loads, 640, 480, false},
      {"1-bit", Bmp(17, 5, 1), Loads, 17, 5, false},
      {"4-bit", Bmp(320, 240, 4), Loads, 320, 240, false},
      {"8-bit", Bmp(3, 2, 8), Loads, 3, 2, false},
      {"16-bit", Bmp(320, 240, 16), Loads, 320, 240, false},
      {"32-bit", Bmp(1, 1, 32), Loads, 1, 1, false},
      {"RLE8 without pixel data", Bmp(320, 240, 8, 1).substr(0, 54 + 1024), Loads, 320, 240, false},
      {"24-bit header alone", good.substr(0, 54), Cut, 0, 0, false},
      {"24-bit, half of the pixels", good.substr(0, 54 + (good.size() - 54) / 2), Cut, 0, 0, false},
      {"8-bit header and palette alone", Bmp(320, 240, 8).substr(0, 54 + 1024), Cut, 0, 0, false},
      {"headers cut at 30 bytes", good.substr(0, 30), Cut, 0, 0, false},
      {"headers cut at 20 bytes: no height, no depth", good.substr(0, 20), Loads, 1, 1, true},
      {"7 bits a pixel", With(good, 28, 2, 7), Loads, 320, 240, true},
      {"two planes", With(good, 26, 2, 2), Loads, 320, 240, true},
      {"a JPEG inside", With(good, 30, 4, 4), Loads, 320, 240, true},
      {"RLE8 on 24 bits", With(good, 30, 4, 1), Loads, 320, 240, true},
      {"pixel offset past the end", With(good, 10, 4, 0x7FFFFFF0), Cut, 0, 0, false},
      {"7 bits a pixel, header alone", With(good, 28, 2, 7).substr(0, 54), Loads, 320, 240, true},
      {"RLE8 on 24 bits, header alone", With(good, 30, 4, 1).substr(0, 54), Loads, 320, 240, true},
      {"width 0", Bmp(0, 8), Loads, 1, 1, true},
      {"height 0", Bmp(8, 0), Loads, 1, 1, true},
      {"negative width", With(good, 18, 4, std::uint32_t(-320)), Loads, 320, 240, true},
      {"65535 x 1, no pixels", Bmp(65535, 1).substr(0, 54), Cut, 0, 0, false},
      {"65535 x 1, 1-bit", Bmp(65535, 1, 1), Loads, 65535, 1, false},
      {"12000 x 12000, no pixels", With(Bmp(12000, 1).substr(0, 54), 22, 4, 12000), Cut, 0, 0,
       false},
      // The bitmap is made at the screen's depth, whatever the file's.
      {"12000 x 12000, 1-bit", Bmp(12000, 12000, 1), Loads, 12000, 12000, false},
      {"black-and-white 1-bit header alone", BlackAndWhite(320, 240).substr(0, 62), Cut, 0, 0, false},
      {"1-bit top-down header alone", Bmp(320, -240, 1).substr(0, 62), Cut, 0, 0, false},
      {"32-bit top-down header alone", Bmp(320, -240, 32).substr(0, 54), Cut, 0, 0, false},
      {"1-bit cut within the last page", Bmp(320, 240, 1).substr(0, 9000), Cut, 0, 0, false},
      {"an empty file", "", Refused, 0, 0, false},
      {"two bytes", "BM", Refused, 0, 0, false},
      {"lower-case magic", "bm" + good.substr(2), Refused, 0, 0, false},
      {"a GIF", "GIF89a........................................................", Refused, 0, 0, false},
      {"header size 0", With(good, 14, 4, 0), Refused, 0, 0, false},
      {"header size 64", With(good, 14, 4, 64), Refused, 0, 0, false},
      {"header size 56", With(good, 14, 4, 56), Refused, 0, 0, false},
      {"width 65536", Bmp(65536, 1).substr(0, 54), Refused, 0, 0, false},
      {"height 100000", Bmp(1, 100000).substr(0, 54), Refused, 0, 0, false},
      {"width 2^31-1", With(good, 18, 4, 0x7FFFFFFF), Refused, 0, 0, false},
      {"14000 x 14000, 1-bit: no memory", Bmp(14000, 14000, 1), Refused, 0, 0, false},
      {"1-bit header alone", Bmp(320, 240, 1).substr(0, 62), Cut, 0, 0, false},
      {"1-bit cut a page short", Bmp(320, 240, 1).substr(0, 8000), Cut, 0, 0, false},
      {"32-bit header alone", Bmp(320, 240, 32).substr(0, 54), Cut, 0, 0, false},
      {"32-bit half of the pixels", Bmp(320, 240, 32).substr(0, 54 + 320 * 120 * 4), Cut, 0, 0, false},
      {"24-bit one byte short", good.substr(0, good.size() - 1), Cut, 0, 0, false},
  };
  for (const auto& c : cases) {
    // Puts the case's name into a failure message, as the whole table runs through the same few
    // lines. The EXPECT checks let the remaining cases run after a failure.
    SCOPED_TRACE(c.name);
    const BmpInfo info = ReadBmpHeader(c.file);
    // On a mismatch the problem text is printed, which shows why a file that should load was
    // turned down.
    EXPECT_EQ(info.loadable, c.outcome == Loads) << info.problem;
    if (c.outcome == Loads) {
      EXPECT_EQ(info.width, c.w);
      EXPECT_EQ(info.height, c.h);
      // Checked both ways: a file marked broken needs a warning about Windows, and a sound one
      // must not have any.
      EXPECT_EQ(!info.windowsMayRefuse.empty(), c.broken) << info.windowsMayRefuse;
    } else {
      EXPECT_FALSE(info.problem.empty());
      // Also checked both ways, so a plain refusal must not speak of cut rows. The phrase is
      // matched literally: rewording it in ReadBmpHeader means changing it here too.
      EXPECT_EQ(info.problem.find("rows run past the end") != std::string::npos, c.outcome == Cut)
          << info.problem;
    }
  }
}

// RLE pixels cut short: the rows from the top that the stream never reaches stay black under
// Wine (the launcher shows the rest). Each row here is 320 pixels wide in a 240-row picture.
TEST(ReadBmpHeader, RlePixelsCutShortLeaveTheTopRowsBlack) {
  // A row of RLE8 as runs (255 + 65 pixels), of RLE8 in absolute mode (a run of 255, then
  // 65 literal bytes and a pad byte), and of RLE4 as runs (two-colour nibbles).
  const std::string runs8("\xFF\x05\x41\x09\x00\x00", 6);
  const std::string literal8 = std::string("\xFF\x05\x00\x41", 4) + std::string(65, '\x07') +
                               std::string(1, '\0') + std::string("\x00\x00", 2);
  const std::string runs4("\xFF\x12\x41\x34\x00\x00", 6);
  const std::string end("\x00\x01", 2);
  auto rows = [](const std::string& row, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += row;
    return out;
  };
  const std::string head8 = Bmp(320, 240, 8, 1).substr(0, 54 + 1024);
  const std::string head4 = Bmp(320, 240, 4, 2).substr(0, 54 + 64);
  const struct {
    const char* name;
    std::string file;
    int notDrawn;
  } cases[] = {
      {"RLE8 whole", head8 + rows(runs8, 240) + end, 0},
      {"RLE8 whole without its end mark", head8 + rows(runs8, 240), 0},
      {"RLE8 ended early by its end mark", head8 + rows(runs8, 100) + end, 0},
      {"RLE8 header alone", head8, 240},
      {"RLE8 cut after 144 rows (60 %)", head8 + rows(runs8, 144), 96},
      {"RLE8 cut inside a row", head8 + rows(runs8, 144) + runs8.substr(0, 2), 96},
      {"RLE8 cut inside an absolute run", head8 + rows(literal8, 10) + literal8.substr(0, 30), 230},
      {"RLE8 absolute runs whole", head8 + rows(literal8, 240) + end, 0},
      {"RLE8 moved up by a delta, then cut", head8 + std::string("\x00\x02\x00\x64", 4), 240 - 100},
      {"RLE4 whole", head4 + rows(runs4, 240) + end, 0},
      {"RLE4 header alone", head4, 240},
      {"RLE4 cut after 60 rows", head4 + rows(runs4, 60), 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpInfo info = ReadBmpHeader(c.file);
    ASSERT_TRUE(info.loadable) << info.problem;
    EXPECT_EQ(info.rowsNotDrawn, c.notDrawn);
    EXPECT_EQ(info.windowsMayRefuse, "");
  }
}

}  // namespace
}  // namespace kx::check
