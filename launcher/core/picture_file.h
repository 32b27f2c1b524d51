// What the launcher reads of its background picture before the platform loads it: where a
// BMP file's pixel rows begin and how many bytes they take, from its headers alone.
#ifndef KX_LAUNCHER_PICTURE_FILE_H
#define KX_LAUNCHER_PICTURE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

// The bytes of the file's beginning that MeasurePictureRows needs: the file header and the
// fields of the info header it reads.
inline constexpr std::size_t kPictureHeadBytes = 54;

struct PictureRows {
  // An uncompressed picture (1, 4, 8, 16, 24 or 32 bits a pixel, plain or with bit-field
  // masks) under a file and info header the platform knows. False for anything else,
  // compressed pictures included: their size does not follow from the header.
  bool sized = false;
  std::uint64_t start = 0;  // where the first row begins in the file
  std::uint64_t bytes = 0;  // every row, each padded to 4 bytes
};

// Little-endian fields of a file's bytes; bytes past the end read as zeros, as the platform
// reads them from the file's mapping (whole pages, zero-filled past the file's end).
class LittleEndianBytes {
 public:
  explicit LittleEndianBytes(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t U8(std::size_t at) const {
    return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0;
  }
  std::uint32_t U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }

 private:
  std::string_view bytes_;
};

// `head` is the file's first kPictureHeadBytes bytes, or the whole file when it is shorter;
// header fields past its end read as zeros, as the platform reads them from the file's mapping.
PictureRows MeasurePictureRows(std::string_view head);

// True when the picture's rows, as its headers describe them, run past the end of a file of
// `fileSize` bytes. The platform's loader then reads past the file, and under Wine it may fault
// there: the launcher treats such a picture as one that cannot be loaded.
bool PictureRowsPastEnd(std::string_view head, std::uint64_t fileSize);

}  // namespace kx

#endif
