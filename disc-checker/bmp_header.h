// What the launcher makes of its picture file: the files whose rows run past their end, which
// it refuses itself, then what LoadImageA(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) makes of
// the others, as measured under Wine, where the launcher's tests run: which give a bitmap and
// of what size, and which are refused. Wine is lenient where Windows may not be, and that is
// said apart.
#ifndef KX_DISC_CHECKER_BMP_HEADER_H
#define KX_DISC_CHECKER_BMP_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::check {

struct BmpInfo {
  bool loadable = false;  // the launcher gets a bitmap
  std::string problem;    // why it is refused (when not loadable)
  // For a file that loads under Wine: what is wrong with it, and why Windows may refuse it
  // or show it otherwise. Empty for a sound BMP.
  std::string windowsMayRefuse;
  std::int32_t width = 0;   // the bitmap's size, as GetObject reports it (1 x 1 for a
  std::int32_t height = 0;  // header of zero width or height)
  bool empty = false;       // the header gives no width or no height
  int bitCount = 0;
  std::uint32_t compression = 0;  // BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3, ...
  std::uint64_t pixelOffset = 0;  // where the pixels begin in the file
  // Compressed pixels (RLE8, RLE4) whose bytes end before the stream reaches its last row:
  // the rows from the top that it never draws, which stay black. 0 for a whole stream.
  int rowsNotDrawn = 0;
  bool topDown = false;
};

// The compression's name for people: "none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG".
const char* CompressionName(std::uint32_t compression);

// Walks an RLE8 (`bits` 8) or RLE4 (`bits` 4) stream of a bottom-up picture: the rows,
// from the bottom, that it draws whole before its bytes end or it marks its end.
int RleRowsDrawn(std::string_view stream, int width, int height, int bits);

// `file` holds the whole file.
BmpInfo ReadBmpHeader(std::string_view file);

}  // namespace kx::check

#endif
