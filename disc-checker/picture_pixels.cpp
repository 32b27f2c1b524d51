/*
 * Estimates what a picture would cost and lose as a 256-colour file. DecodeBmp turns a BMP into
 * top-to-bottom RGB rows, and Quantise counts those colours in 5-bit bins, splits them into boxes,
 * averages each box into a palette entry and gives every pixel an index. Compare then measures the
 * palettised pixels against the decoded ones, while the two size functions add up file bytes
 * without writing a file. The index array has to come from the same picture whose pixels, width
 * and height are passed beside it.
 */
#include "picture_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "picture_file.h"

namespace kx::check {

namespace {

constexpr std::size_t kHeaders = 14 + 40;

// One colour of the picture, with how often it occurs (5 bits a channel).
struct Bin {
  std::uint32_t count = 0;
  double r = 0, g = 0, b = 0;  // sums of the full 8-bit values
};

// Packs a colour into 15 bits, red on top, so a bin number is also the colour itself: pure red
// (255, 0, 0) gives 31 << 10 = 31744. WidestChannel and Split take the channels back out of it, so
// the three must keep the same layout.
int BinOf(const Rgb& c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); }

// A group of bins that will become one palette colour; count is the pixels in those bins, not the
// number of bins, and Split keeps it in step with the list.
struct Box {
  std::vector<int> bins;  // indexes of bins with a count
  std::uint64_t count = 0;
};

// The channel (0 r, 1 g, 2 b) along which a box spreads most, and that spread.
int WidestChannel(const Box& box, int& spread) {
  int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
  for (int bin : box.bins)
    for (int c = 0; c < 3; ++c) {
      const int v = (bin >> (10 - 5 * c)) & 31;
      low[c] = std::min(low[c], v);
      high[c] = std::max(high[c], v);
    }
  int best = 0;
  // The strict comparison lets the earlier channel win a tie, red before green before blue.
  for (int c = 1; c < 3; ++c)
    if (high[c] - low[c] > high[best] - low[best]) best = c;
  spread = high[best] - low[best];
  return best;
}

// Splits a box at the median of its pixels along its widest channel.
bool Split(Box& box, Box& other, const std::vector<Bin>& bins) {
  int spread = 0;
  const int c = WidestChannel(box, spread);
  // Distinct bins differ in at least one channel, so a spread of 0 means one colour is left and
  // there is nothing to divide.
  if (spread == 0 || box.bins.size() < 2) return false;
  const int shift = 10 - 5 * c;
  std::sort(box.bins.begin(), box.bins.end(),
            [&](int a, int b) { return ((a >> shift) & 31) < ((b >> shift) & 31); });
  std::uint64_t half = 0;
  std::size_t cut = 0;
  // Takes bins while they stay within half of the pixels and leaves at least one for the other
  // box. Counts 5, 3, 2 give half 5 and cut 1, so the boxes get 5 pixels each.
  while (cut + 1 < box.bins.size() && half + bins[std::size_t(box.bins[cut])].count <= box.count / 2)
    half += bins[std::size_t(box.bins[cut++])].count;
  // The first bin alone can outweigh half, as with counts 9 and 1; it is then taken by itself, so
  // neither box ends up empty.
  if (cut == 0) half = bins[std::size_t(box.bins[cut++])].count;
  other.bins.assign(box.bins.begin() + std::ptrdiff_t(cut), box.bins.end());
  other.count = box.count - half;
  box.bins.resize(cut);
  box.count = half;
  return true;
}

// Averages the full 8-bit sums rather than the bin's 5-bit values, which keeps the precision the
// bins dropped. The box must hold pixels, as n is the divisor; Quantise checks the count first.
Rgb Mean(const Box& box, const std::vector<Bin>& bins) {
  double r = 0, g = 0, b = 0, n = 0;
  for (int i : box.bins) {
    const Bin& bin = bins[std::size_t(i)];
    r += bin.r, g += bin.g, b += bin.b, n += bin.count;
  }
  return {std::uint8_t(std::lround(r / n)), std::uint8_t(std::lround(g / n)),
          std::uint8_t(std::lround(b / n))};
}

int Nearest(const std::vector<Rgb>& palette, const Rgb& c) {
  int best = 0, bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
    // At most 3 * 255 * 255 = 195075, well within an int. Equal distances keep the lower index.
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = int(i), bestDistance = d;
  }
  return best;
}

// Bytes of one row of RLE8: runs of two or more as (count, index), other pixels in
// absolute mode (three or more, padded to 16 bits) or as runs of one; then the row's end.
std::uint64_t Rle8RowBytes(const std::uint8_t* row, int width) {
  std::uint64_t bytes = 0;
  int x = 0, literal = 0;
  auto flushLiteral = [&] {
    for (int left = literal; left > 0;) {
      const int n = std::min(left, 255);
      // Five literals cost 2 + 5 + 1 = 8 bytes. One or two go out as runs of one at 2 bytes each,
      // because RLE8 uses the counts 0 to 2 after a zero byte as escape codes.
      bytes += n >= 3 ? 2 + std::uint64_t(n) + (n & 1) : 2 * std::uint64_t(n);
      left -= n;
    }
    literal = 0;
  };
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      // Literals collected so far lie left of this run and are closed first. The row 7 7 7 1 2 3
      // costs 2 for the run, 6 for the literals and 2 for the row's end: 10 bytes.
      flushLiteral();
      bytes += 2;
    } else {
      ++literal;
    }
    x += run;
  }
  flushLiteral();
  return bytes + 2;
}

}  // namespace

std::optional<Pixels> DecodeBmp(std::string_view file) {
  const LittleEndianBytes f(file);
  // The size is tested first, so the fixed header fields read below lie within the file.
  if (file.size() < kHeaders || file[0] != 'B' || file[1] != 'M' || f.U32(14) < 40)
    return std::nullopt;
  const std::int32_t width = std::int32_t(f.U32(18)), rawHeight = std::int32_t(f.U32(22));
  const int bits = int(f.U16(28));
  const std::uint32_t compression = f.U32(30);
  // Bit fields with these masks lay out blue, green, red and a spare byte just as plain 32-bit
  // pixels do, so the same reading serves both.
  const bool standardMasks = compression == 3 && bits == 32 && f.U32(54) == 0xFF0000 &&
                             f.U32(58) == 0xFF00 && f.U32(62) == 0xFF;
  if (width <= 0 || rawHeight == 0 || (compression != 0 && !standardMasks)) return std::nullopt;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  const std::uint64_t stride = ((std::uint64_t(width) * std::uint64_t(bits) + 31) / 32) * 4;
  const std::uint64_t start = f.U32(10);
  if (start == 0 || start + stride * std::uint64_t(height) > file.size()) return std::nullopt;
  // Zero in the colours-used field means the full 256.
  const std::uint32_t colours = f.U32(46) ? f.U32(46) : 256;
  Pixels p;
  p.width = width;
  p.height = height;
  p.rgb.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    // A positive height stores the bottom row first, so y = 0 reads the last stored row; a
    // negative one is stored top down.
    const std::uint64_t row = start + stride * std::uint64_t(rawHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      Rgb& c = p.rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      if (bits == 8) {
        // An index past the palette takes its last entry instead of reading pixel bytes as a
        // colour.
        const std::uint32_t i = std::min(f.U8(std::size_t(row) + std::size_t(x)), colours - 1);
        const std::size_t entry = 14 + f.U32(14) + 4 * i;
        c = {std::uint8_t(f.U8(entry + 2)), std::uint8_t(f.U8(entry + 1)), std::uint8_t(f.U8(entry))};
      } else if (bits == 16) {
        const std::uint32_t v = f.U16(std::size_t(row) + 2 * std::size_t(x));
        // Repeats the top bits in the low ones so the range stays full: 31 becomes 255 and 0 stays
        // 0, where a plain shift would stop at 248.
        auto wide = [](std::uint32_t five) { return std::uint8_t(five << 3 | five >> 2); };
        c = {wide(v >> 10 & 31), wide(v >> 5 & 31), wide(v & 31)};
      } else {
        const std::size_t at = std::size_t(row) + std::size_t(x) * std::size_t(bits / 8);
        c = {std::uint8_t(f.U8(at + 2)), std::uint8_t(f.U8(at + 1)), std::uint8_t(f.U8(at))};
      }
    }
  }
  return p;
}

Palettised Quantise(const Pixels& picture, int colours) {
  std::vector<Bin> bins(1 << 15);
  for (const Rgb& c : picture.rgb) {
    Bin& b = bins[std::size_t(BinOf(c))];
    ++b.count, b.r += c.r, b.g += c.g, b.b += c.b;
  }
  std::vector<Box> boxes(1);
  for (int i = 0; i < int(bins.size()); ++i)
    if (bins[std::size_t(i)].count) boxes[0].bins.push_back(i), boxes[0].count += bins[std::size_t(i)].count;
  // Split the box of most pixels that can still be split, until there are enough.
  while (int(boxes.size()) < colours) {
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorted afresh each round, since every split changes the counts and adds a box.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].count > boxes[b].count; });
    bool split = false;
    for (std::size_t i : order) {
      Box other;
      if (Split(boxes[i], other, bins)) {
        boxes.push_back(std::move(other));
        split = true;
        break;
      }
    }
    // No box could be split, so each is down to one bin: the picture has fewer distinct 5-bit
    // colours than asked for, and the palette stays shorter.
    if (!split) break;
  }
  Palettised out;
  for (const Box& box : boxes)
    if (box.count) out.palette.push_back(Mean(box, bins));
  // Each distinct colour (5 bits a channel) once to its nearest palette colour.
  std::vector<int> nearest(bins.size(), -1);
  out.index.resize(picture.rgb.size());
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    const Rgb& c = picture.rgb[i];
    int& n = nearest[std::size_t(BinOf(c))];
    // The first pixel of a bin decides for all others in it, so the palette is searched at most
    // once a bin, not once a pixel.
    if (n < 0) n = Nearest(out.palette, c);
    // The index is one byte, so `colours` must not exceed 256.
    out.index[i] = std::uint8_t(n);
  }
  return out;
}

Difference Compare(const Pixels& original, const Palettised& shown) {
  Difference d;
  double squares = 0, sum = 0;
  for (std::size_t i = 0; i < original.rgb.size(); ++i) {
    const Rgb& a = original.rgb[i];
    const Rgb& b = shown.palette[shown.index[i]];
    for (int e : {a.r - b.r, a.g - b.g, a.b - b.b}) {
      squares += double(e) * e;
      sum += std::abs(e);
      d.maxError = std::max(d.maxError, std::abs(e));
    }
  }
  const double n = 3.0 * double(original.rgb.size());
  d.meanError = n > 0 ? sum / n : 0;
  // This is 10 * log10(255² / mean square error). If every channel is off by 1, squares equals n
  // and the result is about 48.1 dB.
  d.psnr = squares > 0 ? 10 * std::log10(255.0 * 255.0 * n / squares)
                       : std::numeric_limits<double>::infinity();
  return d;
}

std::uint64_t Palette8FileBytes(const Palettised& p, int width, int height) {
  // Rounds the row up to four bytes, so a width of 5 takes 8; RLE8 rows have no such padding.
  const std::uint64_t stride = (std::uint64_t(width) + 3) / 4 * 4;
  return kHeaders + 4 * p.palette.size() + stride * std::uint64_t(height);
}

std::uint64_t Rle8FileBytes(const Palettised& p, int width, int height) {
  std::uint64_t bytes = kHeaders + 4 * p.palette.size();
  for (int y = 0; y < height; ++y)
    bytes += Rle8RowBytes(p.index.data() + std::size_t(y) * std::size_t(width), width);
  return bytes + 2;  // the end mark, after the last row's own end
}

}  // namespace kx::check
