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

int LabelWidth(std::string_view label) {
  int width = 0;
  for (char c : label) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Control bytes draw as nothing or as a box; a box is as wide as a blank here.
    width += b >= 0x20 ? kWidths[b - 0x20] : kWidths[0];
  }
  return width;
}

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
