// bare_graphs <clip> <cycles>: what Wine's DirectShow itself keeps of the graphs that one soak
// cycle builds, with no Xtra and no engine: the player's graph (the basic Video Renderer offered
// before RenderFile, a child of the stage, run and sought) and the capture's (sought and
// paused), all released again. Prints the counters after the first cycle and after the others,
// as the soak prints its own (the first cycle loads what any first medium brings).
#include <windows.h>
#include <objbase.h>
#include <dshow.h>  // before the C++ library: strsafe.h, which it brings, renames the C functions the library wraps

#include <cstdio>
#include <cstdlib>

#include "bare_graph.h"
#include "process_resources.h"
#include "win32_testkit.h"

namespace {

using kx::testkit::BareGraph;

// A graph of the clip with the parts a cycle uses; `basic` offers the basic renderer first.
bool Ready(BareGraph& graph, const wchar_t* clip, bool basic) {
  graph.Open(clip, basic);
  return graph.window && graph.control && graph.position;
}

// The cycle in the player's order: the player's graph a child of the stage, run, sought while
// it runs, paused; a capture's graph at that position, paused and released; then the player's
// graph stopped and released. The first capture of a player tries RenderFile's own renderer
// before the basic one; once that gave an image the conversion cannot read (Wine's YV12 label
// on RGB rows), later captures build the basic renderer's graph only.
void OneCycle(const wchar_t* clip, HWND stage, bool first) {
  BareGraph player;
  if (!Ready(player, clip, true)) return;
  player.window->put_Owner(reinterpret_cast<OAHWND>(stage));
  player.window->put_WindowStyle(WS_CHILD);
  player.control->Run();
  kx::testkit::Pump(20);
  player.position->put_CurrentPosition(1.5);
  player.PauseAndWait();
  for (bool basic : {false, true}) {
    if (!basic && !first) continue;
    BareGraph capture;
    if (!Ready(capture, clip, basic)) continue;
    capture.window->put_AutoShow(OAFALSE);
    capture.position->put_CurrentPosition(1.5);
    capture.PauseAndWait();
  }
  player.control->Stop();
  player.window->put_Owner(0);
  kx::testkit::Pump(0);
}

// The counters in the soak's own format, then a pause in which the soak reads the Unix side.
void Report(const char* point) {
  const kxhost::Platform::Resources now = kxhost::MeasureProcessResources();
  std::printf("soak-point %s\nresources handles=%lld windows=%lld private_kb=%lld threads=%lld\n",
              point, static_cast<long long>(now.handles), static_cast<long long>(now.windows),
              static_cast<long long>(now.privateKb), static_cast<long long>(now.threads));
  std::fflush(stdout);
  Sleep(400);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int cycles = std::atoi(argv[2]);
  if (cycles < 1) return 2;
  CoInitialize(nullptr);
  kx::testkit::StageWindow stage(0, 0);
  wchar_t clip[260];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, clip, 260);
  OneCycle(clip, stage.get(), true);
  Report("middle");
  for (int i = 0; i < cycles; ++i) OneCycle(clip, stage.get(), false);
  Report("end");
  CoUninitialize();
  return 0;
}
