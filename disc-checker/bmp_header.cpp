/*
 * Predicts from a BMP file's bytes whether the launcher gets a bitmap and of what size.
 * ReadBmpHeader reads the header, leaves early through Refused where no bitmap would come, and
 * otherwise collects doubts in windowsMayRefuse with AddReason while it works out where palette
 * and pixels must lie. A picture can thus be loadable and still carry reasons. The launcher's own
 * row check comes before these layout sums, and the memory limit comes last.
 */
#include "bmp_header.h"

#include <cstdlib>

#include "picture_file.h"

namespace kx::check {

namespace {

BmpInfo Refused(std::string why) {
  BmpInfo info;
  info.problem = std::move(why);
  return info;
}

void AddReason(std::string& reasons, const std::string& reason) {
  reasons += reasons.empty() ? reason : "; " + reason;
}

// A bitmap as large as the screen's depth (32 bits) makes it; 549 MiB were made, 748 MiB
// were refused for want of memory in the launcher's 32-bit process.
constexpr std::uint64_t kLargestBitmapBytes = 640ull << 20;

}  // namespace

BmpInfo ReadBmpHeader(std::string_view bytes) {
  constexpr std::size_t kFileHeader = 14;
  // The file as LoadImageA sees it: mapped whole pages at a time, zeros past its end.
  const LittleEndianBytes file(bytes);
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    return Refused(bytes.empty() ? "an empty file" : "not a BMP file (it does not begin with \"BM\")");
  const std::uint32_t pixelOffset = file.U32(10);
  const std::uint32_t headerSize = file.U32(kFileHeader);
  BmpInfo info;
  // An alias into info, so the reasons travel with the result. A later Refused starts from a fresh
  // BmpInfo and drops the ones gathered so far.
  std::string& broken = info.windowsMayRefuse;
  std::uint32_t planes, compression = 0, colorsUsed = 0;
  std::int64_t width, height;
  std::size_t paletteEntry = 4;
  if (headerSize == 12) {  // the OS/2 core header: 16-bit sizes, 3-byte palette entries
    width = file.U16(18);
    height = file.U16(20);
    planes = file.U16(22);
    info.bitCount = int(file.U16(24));
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 108 || headerSize == 124) {
    // Signed, unlike the 16-bit core fields: a negative height means rows stored from the top
    // down.
    width = std::int32_t(file.U32(18));
    height = std::int32_t(file.U32(22));
    planes = file.U16(26);
    info.bitCount = int(file.U16(28));
    compression = file.U32(30);
    colorsUsed = file.U32(46);
    if (width > 65535 || height > 65535)
      return Refused("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, larger than LoadImageA takes (65535)");
  } else {
    return Refused("a BMP info header of " + std::to_string(headerSize) +
                   " bytes, which LoadImageA does not know (12, 40, 108 or 124)");
  }
  // Before loading it, the launcher refuses a picture whose rows run past the file's end.
  const std::string_view head = bytes.substr(0, kPictureHeadBytes);
  if (PictureRowsPastEnd(head, bytes.size())) {
    const PictureRows measured = MeasurePictureRows(head);
    const std::uint64_t there = bytes.size() > measured.start ? bytes.size() - measured.start : 0;
    return Refused("its pixel rows run past the end of the file, " + std::to_string(there) +
                   " bytes where " + std::to_string(measured.bytes) +
                   " are needed, and the launcher does not load it");
  }
  if (bytes.size() < kFileHeader + headerSize) AddReason(broken, "the BMP headers are cut short");

  const int bits = info.bitCount;
  const bool rle = compression == 1 || compression == 2;
  if (planes != 1) AddReason(broken, std::to_string(planes) + " planes where Windows wants 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    AddReason(broken, std::to_string(bits) + " bits a pixel, which Windows does not draw");
  if (compression == 1 && bits != 8) AddReason(broken, "RLE8 compression on a picture that is not 8-bit");
  if (compression == 2 && bits != 4) AddReason(broken, "RLE4 compression on a picture that is not 4-bit");
  if (compression == 3 && bits != 16 && bits != 32)
    AddReason(broken, "bit-field masks on a picture that is neither 16- nor 32-bit");
  if (compression == 4 || compression == 5)
    AddReason(broken, "a JPEG or PNG inside a BMP, which LoadImageA does not decode");
  if (compression > 5) AddReason(broken, "an unknown BMP compression");
  if (rle && height < 0) AddReason(broken, "a top-down picture with RLE compression");
  if (bits <= 8 && bits > 0 && colorsUsed > (1u << bits))
    AddReason(broken, "a palette larger than its bit depth allows");
  if (width < 0) AddReason(broken, "a negative width");

  // Width and height are held in 64 bits, so even the lowest 32-bit value can be negated.
  const std::uint64_t columns = std::uint64_t(width < 0 ? -width : width);
  const std::uint64_t rows = std::uint64_t(height < 0 ? -height : height);
  if (columns == 0 || rows == 0) {
    // Wine then makes the platform's 1 x 1 bitmap.
    info.empty = true;
    AddReason(broken, "a picture without width or height");
  }
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  const std::uint64_t stride = ((columns * std::uint64_t(bits) + 31) / 32) * 4;
  std::uint64_t palette = 0;
  // A count of 0 stands for the full palette: 8 bits with 4-byte entries give 256 * 4 = 1024
  // bytes, so after a 40-byte header the table ends at 14 + 40 + 1024 = 1078.
  if (bits <= 8) palette = std::uint64_t(colorsUsed ? colorsUsed : 1ull << bits) * paletteEntry;
  if (compression == 3 && headerSize == 40) palette = 12;  // the three masks follow the header
  const std::uint64_t tableEnd = kFileHeader + headerSize + palette;
  // Speaks up only when the headers themselves are whole; otherwise the cut was already reported
  // above.
  if (tableEnd > bytes.size() && bytes.size() >= kFileHeader + headerSize)
    AddReason(broken, "the palette is cut short");
  // LoadImageA takes the pixels at the file header's offset, or after the palette when it
  // is 0.
  const std::uint64_t pixels = pixelOffset ? pixelOffset : tableEnd;
  if (pixelOffset && (pixelOffset < kFileHeader + headerSize || pixelOffset > bytes.size()))
    AddReason(broken, "the pixel data offset points outside the file");
  const std::uint64_t needed = stride * rows;
  // RLE rows have no fixed length, so stride * rows does not tell how many bytes they need.
  const bool cut = !rle && pixels + needed > bytes.size();
  // Pixels that begin inside the file are reported with the bytes present. A start past the end is
  // reported here only when the table size led there, since a bad offset already has its reason.
  if (cut && pixels <= bytes.size())
    AddReason(broken, "the pixel data are cut short (" + std::to_string(bytes.size() - pixels) +
                          " bytes where " + std::to_string(needed) + " are needed)");
  else if (cut && pixels > bytes.size() && !(pixelOffset > bytes.size()))
    AddReason(broken, "there are no pixel data");

  // Counted at 4 bytes a pixel whatever the file's own depth. The limit is 671088640 bytes: 12952
  // x 12952 passes, 12953 x 12953 is refused.
  if (columns * rows * 4 > kLargestBitmapBytes)
    return Refused("a picture of " + std::to_string(columns) + " x " + std::to_string(rows) +
                   " pixels, too large for the launcher's memory");
  info.loadable = true;
  info.width = info.empty ? 1 : std::int32_t(columns);
  info.height = info.empty ? 1 : std::int32_t(rows);
  return info;
}

}  // namespace kx::check
