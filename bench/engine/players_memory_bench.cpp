// players_memory_bench <clip> <players> engine|direct: what each player with the clip open
// costs the process: private committed memory, working set, kernel handles, GDI objects and
// windows.
// "direct" opens bare DirectShow graphs the same way, for what DirectShow itself takes.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>  // before the C++ library: strsafe.h, which it brings, renames the C functions the library wraps
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bare_graph.h"
#include "open_timing.h"
#include "process_probes.h"
#include "video_player.h"
#include "win32_testkit.h"

using kx::engine::VideoPlayer;
using kx::testkit::BareGraph;

namespace {

struct Usage {
  double privateKb, workingSetKb, handles, gdi, user;
};

Usage Measure() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {static_cast<double>(kx::win::PrivateCommittedKb()), counters.WorkingSetSize / 1024.0,
          static_cast<double>(kx::win::OpenHandleCount()),
          static_cast<double>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
          static_cast<double>(kx::win::OwnWindowCount())};
}

// The DirectShow part of an Open, and nothing else: the renderer it offers the video, the render
// and the window.
std::unique_ptr<BareGraph> OpenBareGraph(const wchar_t* wide, HWND stage) {
  auto graph = std::make_unique<BareGraph>();
  if (!graph->Create()) return nullptr;
  graph->AddFilter(kx::dshow_ids::kClsidVideoRenderer, L"Video Renderer");
  graph->builder->RenderFile(wide, nullptr);
  if (graph->window) {
    graph->window->put_Owner(reinterpret_cast<OAHWND>(stage));
    graph->window->put_WindowStyle(WS_CHILD);
    graph->window->put_Visible(OAFALSE);
  }
  return graph;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int count = std::atoi(argv[2]);
  const bool engine = std::strcmp(argv[3], "engine") == 0;
  CoInitialize(nullptr);
  kx::testkit::StageWindow stageWindow(0, 0);
  HWND stage = stageWindow.get();
  wchar_t wide[kx::engine::kPathLimit];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, kx::engine::kPathLimit);

  std::vector<std::unique_ptr<VideoPlayer>> players;
  std::vector<std::unique_ptr<BareGraph>> graphs;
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
