#include "dialog_metrics.h"

namespace kx::check {

namespace {

// Advance widths in pixels of the bytes 0x20 to 0xFF in the dialog's font, measured under
// Wine with GetTextExtentPoint32A on the launcher's own dialog (a test measures them again
// and compares). Windows draws the template's font with narrower letters and, through the
// smaller base unit (6 instead of 7), a button narrower in the same proportion, so what
// fits here fits there to within a pixel or two.
constexpr unsigned char kWidths[224] = {
    4, 4, 5, 9, 7, 10, 9, 3, 4, 4, 6, 9, 4, 4, 4, 4,     // 0x20
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 4, 9, 9, 9, 6,      // 0x30
    11, 8, 8, 8, 8, 7, 6, 9, 8, 3, 3, 7, 6, 9, 8, 9,     // 0x40
    7, 9, 8, 7, 7, 8, 8, 11, 8, 7, 8, 4, 4, 4, 9, 6,     // 0x50
    6, 7, 7, 6, 7, 7, 4, 7, 7, 3, 3, 6, 3, 11, 7, 7,     // 0x60
    7, 7, 5, 6, 4, 7, 7, 9, 7, 7, 6, 7, 4, 7, 9, 7,      // 0x70
    7, 7, 4, 4, 6, 11, 6, 6, 6, 15, 7, 4, 12, 7, 8, 7,   // 0x80
    7, 4, 4, 6, 6, 6, 6, 11, 6, 11, 6, 4, 11, 7, 6, 7,   // 0x90
    4, 4, 7, 7, 7, 7, 4, 6, 6, 11, 5, 7, 9, 4, 11, 6,    // 0xA0
    6, 9, 4, 4, 6, 7, 7, 4, 6, 4, 5, 7, 11, 11, 11, 6,   // 0xB0
    8, 8, 8, 8, 8, 8, 11, 8, 7, 7, 7, 7, 3, 3, 3, 3,     // 0xC0
    9, 8, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7,      // 0xD0
    7, 7, 7, 7, 7, 7, 11, 6, 7, 7, 7, 7, 3, 3, 3, 3,     // 0xE0
    7, 7, 7, 7, 7, 7, 7, 9, 7, 7, 7, 7, 7, 7, 7, 7,      // 0xF0
};

// The same for the title bar's font, measured under Wine with GetTextExtentPoint32A in the
// font of SPI_GETNONCLIENTMETRICS's lfCaptionFont (the checker's Wine tests measure again).
constexpr unsigned char kCaptionWidths[224] = {
    4, 5, 6, 9, 8, 11, 10, 3, 5, 5, 6, 9, 4, 5, 4, 4,    // 0x20
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 9, 9, 9, 6,      // 0x30
    11, 9, 8, 8, 9, 8, 8, 9, 9, 4, 4, 9, 7, 11, 9, 9,    // 0x40
    8, 9, 8, 8, 8, 9, 9, 12, 8, 8, 8, 5, 4, 5, 9, 6,     // 0x50
    6, 7, 8, 7, 8, 7, 5, 8, 8, 4, 4, 7, 4, 11, 8, 8,     // 0x60
    8, 8, 5, 7, 5, 8, 7, 10, 7, 7, 6, 8, 4, 8, 9, 7,     // 0x70
    8, 7, 4, 5, 7, 11, 6, 6, 6, 16, 8, 5, 13, 7, 8, 7,   // 0x80
    7, 4, 4, 7, 7, 7, 6, 11, 6, 11, 7, 5, 12, 7, 6, 8,   // 0x90
    4, 5, 8, 8, 7, 8, 4, 6, 6, 11, 6, 7, 9, 5, 11, 6,    // 0xA0
    6, 9, 5, 5, 6, 8, 7, 4, 6, 5, 6, 7, 11, 11, 11, 6,   // 0xB0
    9, 9, 9, 9, 9, 9, 12, 8, 8, 8, 8, 8, 4, 4, 4, 4,     // 0xC0
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8,      // 0xD0
    7, 7, 7, 7, 7, 7, 12, 7, 7, 7, 7, 7, 4, 4, 4, 4,     // 0xE0
    8, 8, 8, 8, 8, 8, 8, 9, 8, 8, 8, 8, 8, 7, 8, 7,      // 0xF0
};

int SumOfWidths(std::string_view text, const unsigned char (&widths)[224]) {
  int width = 0;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Control bytes draw as nothing or as a box; a box is as wide as a blank here.
    width += b >= 0x20 ? widths[b - 0x20] : widths[0];
  }
  return width;
}

// MulDiv's rounding for the positive values of a template.
int ScaleRounded(int units, int base, int divisor) {
  return (units * base + divisor / 2) / divisor;
}

}  // namespace

int DialogUnitsToPixelsX(int units) { return ScaleRounded(units, kBaseUnitX, 4); }
int DialogUnitsToPixelsY(int units) { return ScaleRounded(units, kBaseUnitY, 8); }

TemplatePixels TemplateInPixels() {
  return {DialogUnitsToPixelsX(213), DialogUnitsToPixelsY(148),
          DialogUnitsToPixelsX(50),  DialogUnitsToPixelsY(14),
          {DialogUnitsToPixelsX(156), DialogUnitsToPixelsY(127)},
          {DialogUnitsToPixelsX(7), DialogUnitsToPixelsY(127)}};
}

int LabelWidth(std::string_view label) { return SumOfWidths(label, kWidths); }

int CaptionWidth(std::string_view title) { return SumOfWidths(title, kCaptionWidths); }

int CaptionRoom(int clientWidth) { return clientWidth - 2; }

std::string ShownLabel(std::string_view label) {
  std::string shown;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&') {
      if (i + 1 == label.size()) break;
      ++i;
    }
    shown += label[i];
  }
  return shown;
}

int LabelRoom(int buttonWidth) { return buttonWidth - 2 * 3; }

}  // namespace kx::check
