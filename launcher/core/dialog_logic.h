// The dialog's arithmetic and texts: button layout, window size, icon position, labels,
// the action's target and working directory.
#ifndef KX_LAUNCHER_DIALOG_LOGIC_H
#define KX_LAUNCHER_DIALOG_LOGIC_H

#include <cstdint>
#include <string>
#include <string_view>

#include "settings.h"
#include "startup.h"

namespace kx {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct ButtonPlaces {
  Point quit;
  Point action;
};

// Top-left corners of both buttons in a client area of W x H, the buttons being w x h.
// Positions above 0 are taken from the settings, others are placed near the bottom
// corners; all are bounded above only, so no button passes the right or bottom edge.
ButtonPlaces LayoutButtons(int W, int H, int w, int h, const LauncherSettings& settings);

struct WindowResize {
  bool needed = false;  // false: the client area is already the picture's size
  int width = 0;        // outer size that gives a client area of the picture's size
  int height = 0;
};

// bw x bh picture, W x H client area, OW x OH outer window.
WindowResize SizeForPicture(int bw, int bh, int W, int H, int OW, int OH);

// Where the icon of a minimized window is drawn: centred, dropping fractions.
Point IconPlace(int W, int H, int cx, int cy);

// "Vernambrique Multimedia" alone, or "Vernambrique Multimedia - <caption>".
std::string WindowTitle(std::string_view appString, std::string_view caption);

const std::string& ActionLabel(InstallState state, const LauncherSettings& settings);

// The installed program, or the installer for the other two states.
std::string ActionTarget(InstallState state, std::string_view installDirectory,
                         const LauncherSettings& settings);

// The target up to its last backslash ("D:\Install" for D:\Install\Setup.exe, "D:" for
// D:\Setup.exe). Empty for a target without a backslash (a launcher started by a quoted
// bare name): the process then starts in the launcher's current directory.
std::string WorkingDirectory(std::string_view target);

}  // namespace kx

#endif
