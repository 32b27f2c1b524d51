// What LoadImageA(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) makes of a file, as measured
// under Wine, where the launcher's tests run: which files give a bitmap and of what size,
// which are refused, and which make it read past the end of the file. Wine is lenient
// where Windows may not be, and that is said apart.
#ifndef KX_DISC_CHECKER_BMP_HEADER_H
#define KX_DISC_CHECKER_BMP_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::check {

struct BmpInfo {
  bool loadable = false;  // LoadImageA gives a bitmap
  bool crashes = false;   // LoadImageA reads past the file's end: the process dies
  std::string problem;    // why it is refused or crashes (when not loadable)
  // For a file that loads under Wine: what is wrong with it, and why Windows may refuse it
  // or show it otherwise. Empty for a sound BMP.
  std::string windowsMayRefuse;
  std::int32_t width = 0;   // the bitmap's size, as GetObject reports it (1 x 1 for a
  std::int32_t height = 0;  // header of zero width or height)
  bool empty = false;       // the header gives no width or no height
  int bitCount = 0;
};

// `file` holds the whole file.
BmpInfo ReadBmpHeader(std::string_view file);

}  // namespace kx::check

#endif
