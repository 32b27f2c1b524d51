// What LoadImageA(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) needs of a file: a BMP whose
// headers, palette and pixel data hold together.
#ifndef KX_DISC_CHECKER_BMP_HEADER_H
#define KX_DISC_CHECKER_BMP_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::check {

struct BmpInfo {
  bool loadable = false;
  std::string problem;  // why Windows would refuse it, when not loadable
  std::int32_t width = 0;
  std::int32_t height = 0;  // positive: the picture's height, top-down or not
  int bitCount = 0;
};

// `file` holds the whole file (or at least its headers and pixel data).
BmpInfo ReadBmpHeader(std::string_view file);

}  // namespace kx::check

#endif
