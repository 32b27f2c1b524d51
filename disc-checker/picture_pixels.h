// The background picture's pixels, for what a smaller format would cost and change: the
// uncompressed BMPs decoded, a 256-colour palette made by median cut, the difference
// measured on the decoded pixels, and the size of the picture written as RLE8.
#ifndef KX_DISC_CHECKER_PICTURE_PIXELS_H
#define KX_DISC_CHECKER_PICTURE_PIXELS_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kx::check {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// Rows top to bottom.
struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgb> rgb;
};

// An uncompressed BMP of 8, 16 (5-5-5), 24 or 32 bits a pixel, whole; nothing for any other.
std::optional<Pixels> DecodeBmp(std::string_view file);

struct Palettised {
  std::vector<Rgb> palette;          // at most 256 colours
  std::vector<std::uint8_t> index;   // a palette index a pixel, rows top to bottom
};

// The picture in at most `colours` colours: median cut over its colours, each pixel then
// given its nearest palette colour (no dithering, which would break RLE8's runs).
Palettised Quantise(const Pixels& picture, int colours = 256);

struct Difference {
  double psnr = 0;       // dB over the three channels; +inf when equal
  double meanError = 0;  // mean absolute channel error, 0 to 255
  int maxError = 0;      // largest channel error
};
Difference Compare(const Pixels& original, const Palettised& shown);

// File sizes of the palettised picture as an 8-bit BMP, uncompressed and as RLE8 (headers,
// palette of its colours, pixels).
std::uint64_t Palette8FileBytes(const Palettised& p, int width, int height);
std::uint64_t Rle8FileBytes(const Palettised& p, int width, int height);

}  // namespace kx::check

#endif
