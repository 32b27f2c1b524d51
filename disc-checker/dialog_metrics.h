// The launcher dialog's measures in pixels, from its template (launcher/res/Autorun.rc)
// and the dialog font, as Wine lays it out: what a label needs and a button offers.
#ifndef KX_DISC_CHECKER_DIALOG_METRICS_H
#define KX_DISC_CHECKER_DIALOG_METRICS_H

#include <string>
#include <string_view>

#include "dialog_logic.h"

namespace kx::check {

// Dialog base units of the template's font (8-point "MS Sans Serif" at 96 dots an inch,
// which Wine draws with DejaVu Sans): 7 x 13 pixels. A dialog unit is a quarter of the
// horizontal and an eighth of the vertical base unit, rounded as MulDiv rounds.
inline constexpr int kBaseUnitX = 7;
inline constexpr int kBaseUnitY = 13;

int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// The template: a 213 x 148 client area, both buttons 50 x 14 units, the action button at
// 156, 127 and the quit button at 7, 127 (where they stay when no picture loads).
struct TemplatePixels {
  int clientWidth, clientHeight;
  int buttonWidth, buttonHeight;
  Point action, quit;
};
TemplatePixels TemplateInPixels();

// Width in pixels of a label drawn in the dialog's font: the sum of the advance widths of
// its Windows-1252 bytes (the font has no kerning in GDI's text extents).
int LabelWidth(std::string_view label);

// The text a button draws of its label: "&" marks the next letter to be underlined and
// is not drawn itself, "&&" draws one "&".
std::string ShownLabel(std::string_view label);

// Width in pixels of a window title in the title bar's font (Wine's caption font, bold
// "MS Shell Dlg" of 11 pixels), the sum of its bytes' advance widths.
int CaptionWidth(std::string_view title);

// What the title bar of the launcher's dialog (no system menu, so no icon and no buttons)
// shows of a title under Wine: from 2 pixels inside its 3-pixel frame to the frame on the
// right; Wine cuts the rest off without an ellipsis.
int CaptionRoom(int clientWidth);

// What a push button of `buttonWidth` shows without cutting its label: its width less the
// default button's border, the 3-D frame and the focus rectangle's inset, 3 pixels a side.
int LabelRoom(int buttonWidth);

}  // namespace kx::check

#endif
