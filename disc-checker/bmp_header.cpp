#include "bmp_header.h"

#include <cstdlib>

#include "picture_file.h"

namespace kx::check {

namespace {

constexpr std::size_t kFileHeader = 14;

// A bitmap as large as the screen's depth (32 bits) makes it; 549 MiB were made, 748 MiB
// were refused for want of memory in the launcher's 32-bit process.
constexpr std::uint64_t kLargestBitmapBytes = 640ull << 20;

BmpInfo Refused(std::string why) {
  BmpInfo info;
  info.problem = std::move(why);
  return info;
}

void AddReason(std::string& reasons, const std::string& reason) {
  reasons += reasons.empty() ? reason : "; " + reason;
}

// The fields of the info header that the loader reads, whichever header the file has.
struct InfoHeader {
  std::uint32_t size = 0, planes = 0, compression = 0, colorsUsed = 0;
  std::int64_t width = 0, height = 0;
  std::size_t paletteEntry = 4;
};

// False (with the reason) for a header the loader does not know or sizes it refuses.
bool ReadInfoHeader(const LittleEndianBytes& file, InfoHeader& h, BmpInfo& info) {
  h.size = file.U32(kFileHeader);
  if (h.size == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte palette entries
    h.width = file.U16(18);
    h.height = file.U16(20);
    h.planes = file.U16(22);
    info.bitCount = int(file.U16(24));
    h.paletteEntry = 3;
    return true;
  }
  if (h.size != 40 && h.size != 108 && h.size != 124) {
    info = Refused("a BMP info header of " + std::to_string(h.size) +
                   " bytes, which LoadImageA does not know (12, 40, 108 or 124)");
    return false;
  }
  h.width = std::int32_t(file.U32(18));
  h.height = std::int32_t(file.U32(22));
  h.planes = file.U16(26);
  info.bitCount = int(file.U16(28));
  h.compression = file.U32(30);
  h.colorsUsed = file.U32(46);
  if (h.width > 65535 || h.height > 65535) {
    info = Refused("a picture of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                   " pixels, larger than LoadImageA takes (65535)");
    return false;
  }
  return true;
}

// What Windows may refuse in the format itself: depth, planes, compression, palette.
void FormatProblems(const InfoHeader& h, int bits, std::string& broken) {
  if (h.planes != 1) AddReason(broken, std::to_string(h.planes) + " planes where Windows wants 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    AddReason(broken, std::to_string(bits) + " bits a pixel, which Windows does not draw");
  if (h.compression == 1 && bits != 8)
    AddReason(broken, "RLE8 compression on a picture that is not 8-bit");
  if (h.compression == 2 && bits != 4)
    AddReason(broken, "RLE4 compression on a picture that is not 4-bit");
  if (h.compression == 3 && bits != 16 && bits != 32)
    AddReason(broken, "bit-field masks on a picture that is neither 16- nor 32-bit");
  if (h.compression == 4 || h.compression == 5)
    AddReason(broken, "a JPEG or PNG inside a BMP, which LoadImageA does not decode");
  if (h.compression > 5) AddReason(broken, "an unknown BMP compression");
  if ((h.compression == 1 || h.compression == 2) && h.height < 0)
    AddReason(broken, "a top-down picture with RLE compression");
  if (bits <= 8 && bits > 0 && h.colorsUsed > (1u << bits))
    AddReason(broken, "a palette larger than its bit depth allows");
  if (h.width < 0) AddReason(broken, "a negative width");
}

// Where the pixels begin, and what is missing of the palette and the pixels.
std::uint64_t PixelProblems(std::string_view bytes, const InfoHeader& h, int bits,
                            std::uint64_t columns, std::uint64_t rows, std::string& broken) {
  const std::uint32_t pixelOffset = LittleEndianBytes(bytes).U32(10);
  const std::uint64_t stride = ((columns * std::uint64_t(bits) + 31) / 32) * 4;
  std::uint64_t palette = 0;
  if (bits <= 8) palette = std::uint64_t(h.colorsUsed ? h.colorsUsed : 1ull << bits) * h.paletteEntry;
  if (h.compression == 3 && h.size == 40) palette = 12;  // the three masks follow the header
  const std::uint64_t tableEnd = kFileHeader + h.size + palette;
  if (tableEnd > bytes.size() && bytes.size() >= kFileHeader + h.size)
    AddReason(broken, "the palette is cut short");
  // LoadImageA takes the pixels at the file header's offset, or after the palette when it
  // is 0.
  const std::uint64_t pixels = pixelOffset ? pixelOffset : tableEnd;
  if (pixelOffset && (pixelOffset < kFileHeader + h.size || pixelOffset > bytes.size()))
    AddReason(broken, "the pixel data offset points outside the file");
  const bool rle = h.compression == 1 || h.compression == 2;
  const std::uint64_t needed = stride * rows;
  const bool cut = !rle && pixels + needed > bytes.size();
  if (cut && pixels <= bytes.size())
    AddReason(broken, "the pixel data are cut short (" + std::to_string(bytes.size() - pixels) +
                          " bytes where " + std::to_string(needed) + " are needed)");
  else if (cut && pixels > bytes.size() && !(pixelOffset > bytes.size()))
    AddReason(broken, "there are no pixel data");
  return pixels;
}

}  // namespace

const char* CompressionName(std::uint32_t compression) {
  switch (compression) {
    case 0: return "none";
    case 1: return "RLE8";
    case 2: return "RLE4";
    case 3: return "bit fields";
    case 4: return "JPEG";
    case 5: return "PNG";
    default: return "unknown";
  }
}

int RleRowsDrawn(std::string_view stream, int width, int height, int bits) {
  const LittleEndianBytes s(stream);
  std::size_t at = 0;
  int x = 0, y = 0;
  auto has = [&](std::size_t n) { return at + n <= stream.size(); };
  while (y < height && has(2)) {
    const std::uint32_t count = s.U8(at), value = s.U8(at + 1);
    at += 2;
    if (count > 0) {
      x += int(count);
    } else if (value == 0) {  // end of a row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture: the rest stays as it is, by design
      return height;
    } else if (value == 2) {  // a move right and up
      if (!has(2)) break;
      x += int(s.U8(at));
      y += int(s.U8(at + 1));
      at += 2;
    } else {  // `value` pixels as they are, padded to a 16-bit boundary
      const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
      if (!has(bytes)) break;
      at += bytes + (bytes & 1);
      x += int(value);
    }
    if (x >= width && y + 1 == height) return height;  // the last row whole: nothing missing
  }
  return y < height ? y : height;
}

BmpInfo ReadBmpHeader(std::string_view bytes) {
  // The file as LoadImageA sees it: mapped whole pages at a time, zeros past its end.
  const LittleEndianBytes file(bytes);
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    return Refused(bytes.empty() ? "an empty file" : "not a BMP file (it does not begin with \"BM\")");
  BmpInfo info;
  InfoHeader h;
  if (!ReadInfoHeader(file, h, info)) return info;
  // Before loading it, the launcher refuses a picture whose rows run past the file's end.
  const std::string_view head = bytes.substr(0, kPictureHeadBytes);
  if (PictureRowsPastEnd(head, bytes.size())) {
    const PictureRows measured = MeasurePictureRows(head);
    const std::uint64_t there = bytes.size() > measured.start ? bytes.size() - measured.start : 0;
    return Refused("its pixel rows run past the end of the file, " + std::to_string(there) +
                   " bytes where " + std::to_string(measured.bytes) +
                   " are needed, and the launcher does not load it");
  }
  std::string& broken = info.windowsMayRefuse;
  if (bytes.size() < kFileHeader + h.size) AddReason(broken, "the BMP headers are cut short");
  const int bits = info.bitCount;
  info.compression = h.compression;
  info.topDown = h.height < 0;
  FormatProblems(h, bits, broken);
  const std::uint64_t columns = std::uint64_t(h.width < 0 ? -h.width : h.width);
  const std::uint64_t rows = std::uint64_t(h.height < 0 ? -h.height : h.height);
  if (columns == 0 || rows == 0) {
    // Wine then makes the platform's 1 x 1 bitmap.
    info.empty = true;
    AddReason(broken, "a picture without width or height");
  }
  info.pixelOffset = PixelProblems(bytes, h, bits, columns, rows, broken);
  if (columns * rows * 4 > kLargestBitmapBytes)
    return Refused("a picture of " + std::to_string(columns) + " x " + std::to_string(rows) +
                   " pixels, too large for the launcher's memory");
  const bool rle = (h.compression == 1 && bits == 8) || (h.compression == 2 && bits == 4);
  if (rle && !info.empty && !info.topDown) {
    const std::string_view stream =
        info.pixelOffset < bytes.size() ? bytes.substr(info.pixelOffset) : std::string_view();
    info.rowsNotDrawn = int(rows) - RleRowsDrawn(stream, int(columns), int(rows), bits);
  }
  info.loadable = true;
  info.width = info.empty ? 1 : std::int32_t(columns);
  info.height = info.empty ? 1 : std::int32_t(rows);
  return info;
}

}  // namespace kx::check
