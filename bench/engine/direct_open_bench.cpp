// direct_open_bench <clip> <opens>: median time, in ms, of the DirectShow and window calls an
// Open makes, written out directly with no player object around them.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <cstdio>
#include <cstdlib>

#include "open_timing.h"
#include "win32_testkit.h"

namespace {

struct Graph {
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaPosition* position = nullptr;
  IMediaEventEx* events = nullptr;
  IVideoWindow* window = nullptr;
  IBasicVideo* video = nullptr;
  IBasicAudio* audio = nullptr;

  void Release() {
    if (window) {
      window->put_Visible(OAFALSE);
      window->put_Owner(0);
      window->Release();
    }
    IUnknown* all[] = {builder, control, position, events, video, audio};
    for (IUnknown* p : all)
      if (p) p->Release();
    *this = Graph();
  }
};

HWND found = nullptr;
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
  wchar_t wide[260];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, 260);
  // The two MPEG decoders and the basic Video Renderer, added before RenderFile.
  const CLSID filters[] = {
      {0xFEB50740, 0x7BEF, 0x11CE, {0x9B, 0xD9, 0x00, 0x00, 0xE2, 0x02, 0x59, 0x9C}},
      {0x4A2286E0, 0x7BEF, 0x11CE, {0x9B, 0xD9, 0x00, 0x00, 0xE2, 0x02, 0x59, 0x9C}},
      {0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}}};
  const wchar_t* names[] = {L"Mpeg video decoder", L"Mpeg audio decoder", L"Video Renderer"};

  Graph g;
  std::vector<double> times;
  for (int i = 0; i <= opens; ++i) {
    g.Release();
    kx::testkit::Pump(0);
    const double start = NowMs();
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGraphBuilder, reinterpret_cast<void**>(&g.builder))))
      return 3;
    g.builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&g.control));
    g.builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&g.position));
    g.builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&g.events));
    g.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&g.window));
    g.builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&g.video));
    g.builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&g.audio));
    for (int d = 0; d < 3; ++d) {
      IBaseFilter* filter = nullptr;
      if (SUCCEEDED(CoCreateInstance(filters[d], nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&filter)))) {
        g.builder->AddFilter(filter, names[d]);
        filter->Release();
      }
    }
    if (FAILED(g.builder->RenderFile(wide, nullptr))) return 4;
    g.window->put_Owner(reinterpret_cast<OAHWND>(stage));
    g.window->put_WindowStyle(WS_CHILD);
    EnumChildWindows(stage, FindRenderer, 0);
    if (found) SetClassLongA(found, GCL_HBRBACKGROUND, 0);
    g.window->SetWindowPosition(0, 0, 320, 240);
    long width = 0, height = 0, volume = 0;
    double duration = 0.0;
    g.video->get_VideoWidth(&width);
    g.video->get_VideoHeight(&height);
    g.audio->get_Volume(&volume);
    g.position->get_Duration(&duration);
    if (!point) {
      WNDCLASSA windowClass = {};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = PointProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      windowClass.lpszClassName = "KxBenchPoint";
      RegisterClassA(&windowClass);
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
  g.Release();
  DestroyWindow(point);
  CoUninitialize();
  return 0;
}
