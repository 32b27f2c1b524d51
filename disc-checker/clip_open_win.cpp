/*
 * Opens one clip in the engine's player on an unshown stage window, copies what the player then
 * reports into a ClipView, and closes the player.
 */
#include "clip_open_win.h"

#include <windows.h>

#include "video_player.h"
#include "video_properties.h"

namespace kx::check {

namespace {

// A hidden stage for the renderer window: Open makes it a child of the host window.
HWND StageWindow() {
  // Built on the first call and reused afterwards, so the class is registered once.
  static HWND stage = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KxCheckDiscStage";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "check-disc", WS_POPUP, 0, 0, 640, 480, nullptr,
                           nullptr, wc.hInstance, nullptr);
  }();
  return stage;
}

}  // namespace

ClipView OpenWithEngine(const std::string& path) {
  ClipView view;
  // The terminating null must fit too: were the field 260 bytes, 259 characters would pass and 260
  // would return the default view, unopened with result 0.
  if (path.size() >= sizeof engine::PlayerSettings{}.path) return view;
  engine::VideoPlayer player;
  player.AttachHost(StageWindow());
  player.SetWindowRect(0, 0, 320, 240);
  player.Open(path.c_str());
  view.result = uint32_t(player.lastResult());
  // The player's state decides this, not the result code, which is kept either way.
  view.opened = player.state() != engine::VideoPlayer::Uninitialized;
  if (view.opened) {
    view.width = player.nativeWidth();
    view.height = player.nativeHeight();
    view.duration = player.GetDuration();
    view.ticks = SecondsToTicks(view.duration);
  }
  player.Close();
  return view;
}

}  // namespace kx::check
