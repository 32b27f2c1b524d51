#include "bmp_header.h"

#include <cstdlib>

namespace kx::check {

namespace {

std::uint32_t U16(std::string_view b, std::size_t at) {
  return std::uint32_t(static_cast<unsigned char>(b[at])) |
         std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

BmpInfo Refused(std::string why) {
  BmpInfo info;
  info.problem = std::move(why);
  return info;
}

}  // namespace

BmpInfo ReadBmpHeader(std::string_view file) {
  constexpr std::size_t kFileHeader = 14;
  if (file.size() < 2 || file[0] != 'B' || file[1] != 'M')
    return Refused("not a BMP file (it does not begin with \"BM\")");
  if (file.size() < kFileHeader + 12) return Refused("the BMP headers are cut short");
  const std::uint32_t pixelOffset = U32(file, 10);
  const std::uint32_t headerSize = U32(file, kFileHeader);
  BmpInfo info;
  std::uint32_t planes, compression = 0, colorsUsed = 0;
  std::int64_t width, height;
  std::size_t paletteEntry = 4;
  if (headerSize == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte palette entries
    width = U16(file, 18);
    height = U16(file, 20);
    planes = U16(file, 22);
    info.bitCount = int(U16(file, 24));
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (file.size() < kFileHeader + headerSize) return Refused("the BMP headers are cut short");
    width = std::int32_t(U32(file, 18));
    height = std::int32_t(U32(file, 22));
    planes = U16(file, 26);
    info.bitCount = int(U16(file, 28));
    compression = U32(file, 30);
    colorsUsed = U32(file, 46);
  } else {
    return Refused("a BMP info header of " + std::to_string(headerSize) +
                   " bytes, which Windows does not know");
  }
  if (width <= 0 || height == 0) return Refused("a picture without width or height");
  if (planes != 1)
    return Refused("a BMP with " + std::to_string(planes) + " planes (Windows wants 1)");
  const int bits = info.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Refused(std::to_string(bits) + " bits a pixel, which Windows does not draw");
  const bool rle = compression == 1 || compression == 2;
  if (compression == 1 && bits != 8)
    return Refused("RLE8 compression on a picture that is not 8-bit");
  if (compression == 2 && bits != 4)
    return Refused("RLE4 compression on a picture that is not 4-bit");
  if (compression == 3 && bits != 16 && bits != 32)
    return Refused("bit-field masks on a picture that is neither 16- nor 32-bit");
  if (compression == 4 || compression == 5)
    return Refused("a JPEG or PNG inside a BMP, which LoadImage does not decode");
  if (compression > 5) return Refused("an unknown BMP compression");
  if (rle && height < 0) return Refused("a top-down picture with RLE compression");
  if (bits <= 8 && colorsUsed > (1u << bits))
    return Refused("a palette larger than its bit depth allows");

  const std::uint64_t rows = std::uint64_t(height < 0 ? -height : height);
  const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
  std::uint64_t palette = 0;
  if (bits <= 8) palette = std::uint64_t(colorsUsed ? colorsUsed : 1u << bits) * paletteEntry;
  if (compression == 3 && headerSize == 40) palette = 12;  // the three masks follow the header
  if (std::uint64_t(kFileHeader) + headerSize + palette > file.size())
    return Refused("the palette is cut short");
  if (pixelOffset < kFileHeader + headerSize || pixelOffset > file.size())
    return Refused("the pixel data offset points outside the file");
  if (!rle && pixelOffset + stride * rows > file.size())
    return Refused("the pixel data are cut short (" + std::to_string(file.size() - pixelOffset) +
                   " bytes where " + std::to_string(stride * rows) + " are needed)");
  info.loadable = true;
  info.width = std::int32_t(width);
  info.height = std::int32_t(rows);
  return info;
}

}  // namespace kx::check
