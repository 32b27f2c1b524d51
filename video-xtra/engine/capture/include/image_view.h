#pragma once
// A view of pixels that someone else owns: where the first stored row starts, the size, and
// how far apart rows lie. Plain C++; builds for Windows and natively.
#include <cstdint>

namespace kx::engine::capture {

template <class Byte>
struct BasicImageView {
  Byte* pixels;      // the first stored row; not owned
  int32_t width;     // pixels a row
  int32_t height;    // rows
  int32_t rowBytes;  // from one stored row to the next, padding included
};
using ImageView = BasicImageView<uint8_t>;             // pixels the callee writes
using ConstImageView = BasicImageView<const uint8_t>;  // pixels the callee only reads

inline ConstImageView AsConst(const ImageView& view) {
  return {view.pixels, view.width, view.height, view.rowBytes};
}

}  // namespace kx::engine::capture
