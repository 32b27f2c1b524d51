// A bitmap member's image as a .bmp file, and its size in words.
#include "bitmap_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kxhost {

namespace {

struct BitmapHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, sizeImage;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed, clrImportant;
};
// DescribeBitmap and SaveBitmapFile copy the block's first bytes straight into this struct, so any
// padding would shift the fields behind it.
static_assert(sizeof(BitmapHeader) == 40, "BITMAPINFOHEADER");

// Puts the lowest byte first whatever the machine's own byte order: 54 over 4 bytes becomes 36 00
// 00 00 in hex.
void PutLittle(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::string DescribeBitmap(const void* block) {
  BitmapHeader header;
  std::memcpy(&header, block, sizeof header);
  return std::to_string(header.width) + " " + std::to_string(header.height) + " " +
         std::to_string(header.bitCount);
}

bool SaveBitmapFile(const void* block, const std::string& path, std::string* error) {
  BitmapHeader header;
  std::memcpy(&header, block, sizeof header);
  if (header.size != 40 || header.bitCount != 24 || header.compression != 0 ||
      header.width < 0) {
    *error = "the member holds no 24-bit uncompressed bitmap";
    return false;
  }
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  uint32_t rowBytes = (static_cast<uint32_t>(header.width) * 3 + 3) & ~3u;
  // A negative height marks rows stored top-down; only its magnitude counts here, and the header
  // is written with its sign kept.
  uint32_t rows = static_cast<uint32_t>(header.height < 0 ? -header.height : header.height);
  uint32_t blockBytes = 40 + rowBytes * rows;
  unsigned char fileHeader[14] = {'B', 'M'};
  PutLittle(fileHeader + 2, 14 + blockBytes, 4);
  PutLittle(fileHeader + 10, 14 + 40, 4);  // the pixels follow the two headers
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  bool written = std::fwrite(fileHeader, 1, 14, file) == 14 &&
                 std::fwrite(block, 1, blockBytes, file) == blockBytes;
  // fclose stands first so that it runs even after a failed write; its result counts because
  // buffered bytes may reach the disk only then.
  written = std::fclose(file) == 0 && written;
  if (!written) *error = "cannot write " + path;
  return written;
}

}  // namespace kxhost
