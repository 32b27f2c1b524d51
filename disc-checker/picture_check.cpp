// The background picture: whether the launcher loads it and shows it whole, and what the
// player's drive needs to read before the dialog shows, with a smaller format when one
// shows the same picture or nearly.
#include <cmath>
#include <cstdio>

#include "ansi_text.h"
#include "check_state.h"
#include "dialog_metrics.h"
#include "drive_time.h"
#include "picture_pixels.h"
#include "resource.h"

namespace kx::check {

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// Below this PSNR a palette's banding begins to show on photographs.
constexpr double kNearlySameDb = 30;

std::string Fixed(double v, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string PictureWarning(const CheckState& s) {
  return QuoteMessage(ComposeMessage({IDS_NOT_FOUND, s.r.settings.bitmap,
                                      LauncherMessage::Shape::Quoted},
                                     LauncherString(IDS_NOT_FOUND)));
}

std::string Size(const BmpInfo& b) {
  return std::to_string(b.width) + " x " + std::to_string(b.height);
}

// The findings on a picture the launcher loads: empty, broken, cut, too large or too small.
void CheckLoadedPicture(CheckState& s, const std::string& value, int line) {
  const BmpInfo& b = s.bitmap;
  if (b.empty) {
    s.Add("bitmap-empty", line, "bitmap",
          Quote(value) + " has no width or no height: the launcher's dialog shrinks to 1 x 1 "
          "pixel with its buttons outside it; save the picture at its real size");
  } else if (!b.windowsMayRefuse.empty()) {
    s.Add("bitmap-broken", line, "bitmap",
          Quote(value) + " is a broken BMP (" + b.windowsMayRefuse +
              "): under Wine the launcher shows it as a " + Size(b) +
              " picture, blank or garbled where pixels are wrong; Windows may refuse it and "
              "show " + PictureWarning(s) + " with the dialog at its template's size; save it as a "
              "Windows BMP (24-bit, uncompressed)");
  }
  if (b.rowsNotDrawn > 0)
    s.Add("bitmap-rle-cut", line, "bitmap",
          std::string("the ") + CompressionName(b.compression) + " pixels of " + Quote(value) +
              " end before the picture does: the launcher shows the top " +
              std::to_string(b.rowsNotDrawn) + " of its " + std::to_string(b.height) +
              " rows (" + std::to_string((b.rowsNotDrawn * 100 + b.height / 2) / b.height) +
              " %) black, and what the picture shows there (a title, text) is gone; copy or save the picture again");
  if (b.width > kScreenWidth || b.height > kScreenHeight)
    s.Add("bitmap-too-large", line, "bitmap",
          Quote(value) + " is " + Size(b) +
              ", larger than a 1024 x 768 screen: the dialog takes the picture's size and "
              "passes the screen's edges; make it 1024 x 768 or smaller");
  const TemplatePixels t = TemplateInPixels();
  if (!b.empty && (b.width < 2 * t.buttonWidth || b.height < t.buttonHeight))
    s.Add("bitmap-too-small", line, "bitmap",
          Quote(value) + " is " + Size(b) + ", too small for two buttons of " +
              std::to_string(t.buttonWidth) + " x " + std::to_string(t.buttonHeight) +
              " pixels: they overlap or pass the top and left edges");
}

PictureFormat FormatOf(const CheckState& s, int width, int height, int bits,
                       const char* compression, std::uint64_t bytes, std::uint64_t others,
                       int accesses) {
  PictureFormat f;
  f.width = width;
  f.height = height;
  f.bitsPerPixel = bits;
  f.compression = compression;
  f.bytes = bytes;
  f.dialogSeconds = DriveSeconds(others + bytes, accesses, s.options.driveSpeed);
  return f;
}

// The picture in 256 colours, uncompressed or as RLE8 (whichever is smaller), when its
// own format takes more bits a pixel or no compression; saved in its place on the disc, it
// costs the same accesses.
std::optional<PictureSuggestion> Smaller(const CheckState& s, std::string_view file,
                                         const std::string& name, std::uint64_t others,
                                         int accesses) {
  const std::optional<Pixels> pixels = DecodeBmp(file);
  if (!pixels) return std::nullopt;
  const Palettised p = Quantise(*pixels);
  const std::uint64_t plain = Palette8FileBytes(p, pixels->width, pixels->height);
  const std::uint64_t rle = Rle8FileBytes(p, pixels->width, pixels->height);
  const bool useRle = rle < plain;
  PictureSuggestion out;
  out.format = FormatOf(s, pixels->width, pixels->height, 8, useRle ? "RLE8" : "none",
                        useRle ? rle : plain, others, accesses);
  if (out.format.bytes >= file.size()) return std::nullopt;
  const Difference d = Compare(*pixels, p);
  out.psnr = d.psnr;
  out.meanError = d.meanError;
  out.maxError = d.maxError;
  out.nearlySame = d.psnr >= kNearlySameDb;
  // No dithering: it would scatter the pixels that RLE8 packs into runs. Without -alpha off
  // a picture with an alpha channel stays 32-bit (the launcher's loader draws no alpha). BMP3
  // keeps the 40-byte header that every loader takes.
  std::string path = name;
  for (char& c : path) c = c == '\\' ? '/' : c;
  const std::size_t dot = path.rfind('.');
  const std::string stem = path.substr(0, dot == std::string::npos ? path.size() : dot);
  out.command = "convert '" + path + "' -alpha off +dither -colors 256 -compress " +
                (useRle ? "RLE" : "None") + " BMP3:'" + stem + (useRle ? "-rle8" : "-8bit") +
                ".bmp'";
  return out;
}

std::string Seconds(double s) { return Fixed(s, 2) + " s"; }

// What the drive reads before the dialog shows, and a warning when it takes more than a
// second.
void CostOfPicture(CheckState& s, const std::string& name, const std::string& value,
                   std::string_view file, int line) {
  PictureCost cost;
  cost.path = name;
  if (const std::string* exe = s.FindFile("Autorun.exe")) {
    cost.launcherOnDisc = true;
    if (const auto bytes = s.disc.Read(*exe)) cost.launcherBytes = bytes->size();
  }
  cost.settingsBytes = s.content.size();
  cost.accesses = AccessesBeforeDialog(name);
  cost.accessSeconds = AccessSeconds(s.options.driveSpeed);
  const std::uint64_t others = cost.launcherBytes + cost.settingsBytes;
  const BmpInfo& b = s.bitmap;
  cost.format = FormatOf(s, b.width, b.height, b.bitCount, CompressionName(b.compression),
                         file.size(), others, cost.accesses);
  cost.smaller = Smaller(s, file, name, others, cost.accesses);
  const double seconds = cost.format.dialogSeconds;
  if (seconds > 1.0) {
    std::string advice = "make the picture smaller";
    if (cost.smaller && cost.smaller->nearlySame)
      advice = "in 256 colours (" + cost.smaller->format.compression + ", " +
               std::to_string(cost.smaller->format.bytes) + " bytes, " +
               Seconds(cost.smaller->format.dialogSeconds) +
               (std::isfinite(cost.smaller->psnr) ? ", PSNR " + Fixed(cost.smaller->psnr, 1) + " dB"
                                                  : std::string(", the same pixels")) +
               ") it shows nearly the same: " +
               cost.smaller->command;
    s.Add("dialog-slow", line, "bitmap",
          "a " + std::to_string(s.options.driveSpeed) + "x drive reads Autorun.exe and " +
              Quote(value) + " (" + std::to_string(file.size()) + " bytes, " +
              std::to_string(b.bitCount) + "-bit) in " + Seconds(seconds) +
              " before the dialog shows, more than a second; " + advice);
  }
  s.r.picture = std::move(cost);
}

}  // namespace

void CheckPicture(CheckState& s) {
  const std::string value = s.OnDisc(s.r.settings.bitmap);
  const std::string* name = s.FindFile(value);
  if (!name || !DeviceIn(value).empty()) return;  // reported with the paths
  const std::optional<std::string> bytes = s.disc.Read(*name);
  s.bitmap = ReadBmpHeader(bytes ? *bytes : std::string());
  if (!bytes) s.bitmap.problem = s.disc.IsDirectory(*name) ? "it is a folder" : "it cannot be read";
  const int line = s.RowLine("bitmap");
  if (!s.bitmap.loadable) {
    s.Add("bitmap-unloadable", line, "bitmap",
          Quote(value) + " cannot be loaded as a BMP (" + s.bitmap.problem +
              "): the launcher shows " + PictureWarning(s) +
              "; save it as a Windows BMP (24-bit, uncompressed)");
    return;
  }
  CheckLoadedPicture(s, value, line);
  CostOfPicture(s, *name, value, *bytes, line);
}

}  // namespace kx::check
