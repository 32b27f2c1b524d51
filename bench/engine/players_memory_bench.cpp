// players_memory_bench <clip> <players> engine|direct: what each player with the clip open
// costs the process: private committed memory, working set, kernel handles, GDI objects and
// windows.
// "direct" opens bare DirectShow graphs the same way, for what DirectShow itself takes.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "open_timing.h"
#include "video_player.h"
#include "win32_testkit.h"

using kx::engine::VideoPlayer;

namespace {

struct Usage {
  double privateKb, workingSetKb, handles, gdi, user;
};

Usage Measure() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {static_cast<double>(kx::testkit::PrivateCommittedKb()), counters.WorkingSetSize / 1024.0,
          static_cast<double>(kx::testkit::OpenHandleCount()),
          static_cast<double>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
          static_cast<double>(kx::testkit::OwnWindowCount())};
}

// The DirectShow part of an Open, and nothing else: the renderer it offers the video, the render
// and the window.
IGraphBuilder* OpenBareGraph(const wchar_t* wide, HWND stage) {
  IGraphBuilder* builder = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&builder))))
    return nullptr;
  const CLSID videoRenderer = {0x70E102B0, 0x5556, 0x11CE,
                               {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
  IBaseFilter* renderer = nullptr;
  if (SUCCEEDED(CoCreateInstance(videoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 reinterpret_cast<void**>(&renderer)))) {
    builder->AddFilter(renderer, L"Video Renderer");
    renderer->Release();
  }
  builder->RenderFile(wide, nullptr);
  IVideoWindow* window = nullptr;
  if (SUCCEEDED(builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
    window->put_Owner(reinterpret_cast<OAHWND>(stage));
    window->put_WindowStyle(WS_CHILD);
    window->put_Visible(OAFALSE);
    window->Release();
  }
  return builder;
}

void CloseBareGraph(IGraphBuilder* builder) {
  IVideoWindow* window = nullptr;
  if (SUCCEEDED(builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
    window->put_Owner(0);
    window->Release();
  }
  builder->Release();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int count = std::atoi(argv[2]);
  const bool engine = std::strcmp(argv[3], "engine") == 0;
  CoInitialize(nullptr);
  kx::testkit::StageWindow stageWindow(0, 0);
  HWND stage = stageWindow.get();
  wchar_t wide[260];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, 260);

  std::vector<std::unique_ptr<VideoPlayer>> players;
  std::vector<IGraphBuilder*> graphs;
  auto openOne = [&](int index) {
    if (engine) {
      players.push_back(std::make_unique<VideoPlayer>());
      VideoPlayer& p = *players.back();
      p.AttachHost(stage);
      p.SetWindowRect(index * 8, index * 6, index * 8 + 160, index * 6 + 120);
      lstrcpynA(p.settings.path, argv[1], sizeof p.settings.path);
      p.Open(p.settings.path);
      return p.state() == VideoPlayer::Stopped;
    }
    graphs.push_back(OpenBareGraph(wide, stage));
    return graphs.back() != nullptr;
  };
  auto closeAll = [&] {
    players.clear();
    for (IGraphBuilder* g : graphs) CloseBareGraph(g);
    graphs.clear();
  };

  // One open and close first: DLLs, classes and caches that any first medium brings.
  if (!openOne(0)) return 3;
  closeAll();
  kx::testkit::Pump(0);
  Sleep(200);
  kx::testkit::Pump(0);
  const Usage before = Measure();
  for (int i = 0; i < count; ++i)
    if (!openOne(i)) return 4;
  kx::testkit::Pump(0);
  Sleep(500);
  kx::testkit::Pump(0);
  const Usage after = Measure();

  const char* mode = argv[3];
  std::printf("%s.private_kb_per_player %.1f\n", mode, (after.privateKb - before.privateKb) / count);
  std::printf("%s.working_set_kb_per_player %.1f\n", mode,
              (after.workingSetKb - before.workingSetKb) / count);
  std::printf("%s.handles_per_player %.2f\n", mode, (after.handles - before.handles) / count);
  std::printf("%s.gdi_objects_per_player %.2f (Wine reports none)\n", mode, (after.gdi - before.gdi) / count);
  std::printf("%s.windows_per_player %.2f\n", mode, (after.user - before.user) / count);
  closeAll();
  CoUninitialize();
  return 0;
}
