// players_memory_bench <clip> <players> engine|direct: what each player with the clip open
// costs the process: private bytes, working set, kernel handles, GDI and USER objects.
// "direct" opens bare DirectShow graphs the same way, for what DirectShow itself takes.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "open_timing.h"
#include "video_player.h"

namespace {

struct Usage {
  double privateKb, workingSetKb, handles, gdi, user;
};

Usage Measure() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  return {counters.PrivateUsage / 1024.0, counters.WorkingSetSize / 1024.0,
          static_cast<double>(handles),
          static_cast<double>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
          static_cast<double>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))};
}

// The DirectShow part of an Open, and nothing else.
IGraphBuilder* OpenBareGraph(const wchar_t* wide, HWND stage) {
  IGraphBuilder* builder = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&builder))))
    return nullptr;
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
  HWND stage = CreateBenchStage();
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
      lstrcpynA(p.path, argv[1], sizeof p.path);
      p.Open(p.path);
      return p.state == VideoPlayer::Stopped;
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
  PumpPending();
  Sleep(200);
  PumpPending();
  const Usage before = Measure();
  for (int i = 0; i < count; ++i)
    if (!openOne(i)) return 4;
  PumpPending();
  Sleep(500);
  PumpPending();
  const Usage after = Measure();

  const char* mode = argv[3];
  std::printf("%s.private_kb_per_player %.1f\n", mode, (after.privateKb - before.privateKb) / count);
  std::printf("%s.working_set_kb_per_player %.1f\n", mode,
              (after.workingSetKb - before.workingSetKb) / count);
  std::printf("%s.handles_per_player %.2f\n", mode, (after.handles - before.handles) / count);
  std::printf("%s.gdi_objects_per_player %.2f\n", mode, (after.gdi - before.gdi) / count);
  std::printf("%s.user_objects_per_player %.2f\n", mode, (after.user - before.user) / count);
  closeAll();
  DestroyWindow(stage);
  CoUninitialize();
  return 0;
}
