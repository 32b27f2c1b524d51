// direct_open_bench <clip> <opens>: median time, in ms, of the DirectShow and window calls an
// Open makes, written out directly with no player object around them.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>  // before the C++ library: strsafe.h, which it brings, renames the C functions the library wraps

#include <cstdio>
#include <cstdlib>

#include "bare_graph.h"
#include "dshow_ids.h"
#include "player_interface.h"
#include "open_timing.h"
#include "win32_testkit.h"

namespace {

// Carries FindRenderer's result back to main, since the callback's own return value only steers
// the enumeration.
HWND found = nullptr;
// Matches by window title, ignoring case. TRUE moves on to the next child window; FALSE ends the
// enumeration at the first match.
BOOL CALLBACK FindRenderer(HWND window, LPARAM) {
  char title[32] = {};
  GetWindowTextA(window, title, sizeof title);
  if (lstrcmpiA(title, "ActiveMovie Window") != 0) return TRUE;
  found = window;
  return FALSE;
}

LRESULT CALLBACK PointProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int opens = std::atoi(argv[2]);
  CoInitialize(nullptr);
  kx::testkit::StageWindow stageWindow(0, 0);
  HWND stage = stageWindow.get();
  HWND point = nullptr;
  wchar_t wide[kx::engine::kPathLimit];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, kx::engine::kPathLimit);
  // The two MPEG decoders and the basic Video Renderer, added before RenderFile.
  const struct {
    const CLSID& clsid;
    const wchar_t* name;
  } filters[] = {{kx::dshow_ids::kClsidMpegVideoDecoder, L"Mpeg video decoder"},
                 {kx::dshow_ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder"},
                 {kx::dshow_ids::kClsidVideoRenderer, L"Video Renderer"}};

  // Lives outside the loop so that one pass's graph is torn down at the start of the next, before
  // the clock starts.
  kx::testkit::BareGraph g;
  std::vector<double> times;
  // Makes one pass more than asked: with <opens> 5, i runs from 0 to 5 and passes 1 to 5 are
  // recorded.
  for (int i = 0; i <= opens; ++i) {
    g.Release();
    kx::testkit::Pump(0);
    const double start = NowMs();
    if (!g.Create()) return 3;
    // RenderFile tries filters already in the graph before it searches the registered ones, so
    // these must go in first.
    for (const auto& filter : filters) g.AddFilter(filter.clsid, filter.name);
    if (FAILED(g.builder->RenderFile(wide, nullptr))) return 4;
    // The owner has to be set before the search below, which looks only among the stage's
    // descendants.
    g.window->put_Owner(reinterpret_cast<OAHWND>(stage));
    g.window->put_WindowStyle(WS_CHILD);
    EnumChildWindows(stage, FindRenderer, 0);
    // With no class brush, default processing no longer erases the window's background before a
    // repaint.
    if (found) SetClassLongA(found, GCL_HBRBACKGROUND, 0);
    g.window->SetWindowPosition(0, 0, 320, 240);
    long width = 0, height = 0, volume = 0;
    double duration = 0.0;
    g.video->get_VideoWidth(&width);
    g.video->get_VideoHeight(&height);
    g.audio->get_Volume(&volume);
    g.position->get_Duration(&duration);
    // Created only in pass 0, which is not recorded; later passes pay just for hiding it.
    if (!point) {
      WNDCLASSA windowClass = {};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = PointProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      windowClass.lpszClassName = "KxBenchPoint";
      RegisterClassA(&windowClass);
      // A popup is placed in screen coordinates, hence the stage's screen rectangle.
      RECT hostRect;
      GetWindowRect(stage, &hostRect);
      point = CreateWindowExA(WS_EX_TOPMOST, "KxBenchPoint", "KXWinPoint", WS_POPUP | WS_VISIBLE,
                              hostRect.left, hostRect.top, 1, 1, stage, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    }
    g.window->put_AutoShow(OAFALSE);
    g.window->put_Visible(OAFALSE);
    ShowWindow(point, SW_HIDE);
    const double elapsed = NowMs() - start;
    if (i > 0) times.push_back(elapsed);
  }
  std::printf("%.3f\n", Median(times));
  // The graph's COM interfaces must be gone before CoUninitialize.
  g.Release();
  DestroyWindow(point);
  CoUninitialize();
  return 0;
}
