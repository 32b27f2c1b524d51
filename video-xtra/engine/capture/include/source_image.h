#pragma once
// The renderer's current image (a packed device-independent bitmap) and its conversion
// to the capture's intermediate image: 3 bytes a pixel (blue, green, red), rows of
// exactly 3 * width bytes, bottom row first. Plain C++; builds for Windows and natively.
#include <cstddef>
#include <cstdint>

namespace kx::engine::capture {

constexpr uint32_t kBitFields = 3;  // biCompression of an image with three colour masks

// Where the parts of a packed bitmap lie inside its block, read from its header.
struct SourceImage {
  int32_t width = 0;        // pixels per row
  int32_t height = 0;       // rows (the magnitude of biHeight)
  bool topDown = false;     // biHeight was negative: the top row is stored first
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t masks[3] = {};   // red, green, blue; read only with kBitFields
  uint32_t colorCount = 0;  // biClrUsed
  size_t colorOffset = 0;   // colour entries (blue, green, red, reserved)
  size_t pixelOffset = 0;   // first stored row
  size_t rowBytes = 0;      // stored row: width * ((bitCount + 7) / 8), padded to 4
  uint32_t intermediateBytes = 0;  // 3 * width * height
};

// Reads the header of a block of blockSize bytes. The block comes from outside, so
// everything it describes (header, masks, colour table, every row) must lie inside
// it, and the intermediate image's size must fit 32 bits; otherwise there is no image
// and the result is false. An image without pixels (zero or negative width, zero
// height, a bit count of 0) is no image either.
bool ReadSourceImage(const uint8_t* block, size_t blockSize, SourceImage* image);

// True for the uncompressed and bit-field layouts that the conversion reads as what
// they are. Anything else (a FOURCC label such as YV12) is converted by bit count
// alone, which is rarely the picture.
bool IsRgbLayout(const SourceImage& image);

// True when every stored pixel byte is 0: what a renderer that holds no frame yet hands
// over. (A truly black frame reads the same; asking again after a pause costs nothing.)
bool IsBlank(const uint8_t* block, const SourceImage& image);

// Fills the intermediate image (image.intermediateBytes bytes) from the block that
// ReadSourceImage accepted. Pixels of a bit count it cannot read stay black, and so
// do palette indices beyond the colour table.
void ConvertToIntermediate(const uint8_t* block, const SourceImage& image, uint8_t* intermediate);

}  // namespace kx::engine::capture
