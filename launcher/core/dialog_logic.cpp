/*
 * Works out where the dialog's parts go, what they say and what the action button starts, from
 * plain numbers, settings and the install state, without calling the system.
 */
#include "dialog_logic.h"

#include <algorithm>
#include <limits>

namespace kx {

ButtonPlaces LayoutButtons(int W, int H, int w, int h, const LauncherSettings& s) {
  // The quit button comes first because the action button's defaults use its bounded place.
  // Without settings, 100 x 30 buttons in 640 x 480 go to 15, 440 and 525, 440.
  ButtonPlaces p;
  p.quit.x = std::min(s.leftquit > 0 ? s.leftquit : 15, W - w);
  p.quit.y = std::min(s.topquit > 0 ? s.topquit : H - h - 10, H - h);
  // The action button mirrors the quit button's left margin at the right edge.
  p.action.x = std::min(s.leftlaunch > 0 ? s.leftlaunch : W - w - p.quit.x, W - w);
  p.action.y = std::min(s.toplaunch > 0 ? s.toplaunch : p.quit.y, H - h);
  return p;
}

static int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

WindowResize SizeForPicture(int bw, int bh, int W, int H, int OW, int OH) {
  WindowResize r;
  if (bw == W && bh == H) return r;
  r.needed = true;
  // The frame's share stays the same: outer 656, client 640 and picture 800 give 816. The sum is
  // 64-bit, so it cannot overflow before the clamp.
  r.width = ClampToInt(static_cast<long long>(OW) + bw - W);
  r.height = ClampToInt(static_cast<long long>(OH) + bh - H);
  return r;
}

Point IconPlace(int W, int H, int cx, int cy) { return {(W - cx + 1) / 2, (H - cy + 1) / 2}; }

std::string WindowTitle(std::string_view appString, std::string_view caption) {
  std::string title(appString);
  if (!caption.empty()) {
    title += " - ";
    title += caption;
  }
  return title;
}

const std::string& ActionLabel(InstallState state, const LauncherSettings& s) {
  switch (state) {
    case InstallState::Installed: return s.launch;
    case InstallState::ProgramMissing: return s.reinstall;
    default: return s.install;
  }
}

std::string ActionTarget(InstallState state, std::string_view installDirectory,
                         const LauncherSettings& s) {
  // Joined as they stand: installDirectory must bring its own final backslash. installexe already
  // has its directory from AssembleSettings.
  if (state == InstallState::Installed) return std::string(installDirectory) + s.program;
  return s.installexe;
}

std::string WorkingDirectory(std::string_view target) {
  const std::size_t p = target.rfind('\\');
  return p == std::string_view::npos ? std::string() : std::string(target.substr(0, p));
}

}  // namespace kx
