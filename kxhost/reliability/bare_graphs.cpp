// bare_graphs <clip> <cycles>: what Wine's DirectShow itself keeps of the graphs that one soak
// cycle builds, with no Xtra and no engine: the player's graph (the basic Video Renderer offered
// before RenderFile, a child of the stage, run and sought) and the capture's (sought and
// paused), all released again. Prints the counters after the first cycle and after the others,
// as the soak prints its own (the first cycle loads what any first medium brings).
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <cstdio>
#include <cstdlib>

#include "process_resources.h"
#include "win32_testkit.h"

namespace {

const CLSID kVideoRenderer = {0x70E102B0, 0x5556, 0x11CE,
                              {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

template <typename T>
T* Query(IUnknown* object, const IID& iid) {
  void* out = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &out)) ? static_cast<T*>(out) : nullptr;
}

// A graph of the clip with the parts a cycle uses; `basic` offers the basic renderer first.
struct Graph {
  IGraphBuilder* builder = nullptr;
  IVideoWindow* window = nullptr;
  IMediaControl* control = nullptr;
  IMediaPosition* position = nullptr;

  Graph(const wchar_t* clip, bool basic) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGraphBuilder, reinterpret_cast<void**>(&builder))))
      return;
    IBaseFilter* renderer = nullptr;
    if (basic && SUCCEEDED(CoCreateInstance(kVideoRenderer, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IBaseFilter,
                                            reinterpret_cast<void**>(&renderer)))) {
      builder->AddFilter(renderer, L"Video Renderer");
      renderer->Release();
    }
    builder->RenderFile(clip, nullptr);
    window = Query<IVideoWindow>(builder, IID_IVideoWindow);
    control = Query<IMediaControl>(builder, IID_IMediaControl);
    position = Query<IMediaPosition>(builder, IID_IMediaPosition);
  }
  ~Graph() {
    if (control) control->Stop();
    for (IUnknown* part : {static_cast<IUnknown*>(window), static_cast<IUnknown*>(control),
                           static_cast<IUnknown*>(position), static_cast<IUnknown*>(builder)})
      if (part) part->Release();
  }
  bool Ready() const { return window && control && position; }
  void PauseAndWait() {
    control->Pause();
    OAFilterState state;
    control->GetState(2000, &state);
  }
};

// The cycle in the player's order: the player's graph a child of the stage, run, sought while
// it runs, paused; a capture's graph at that position, paused and released; then the player's
// graph stopped and released. The first capture of a player tries RenderFile's own renderer
// before the basic one; once that gave an image the conversion cannot read (Wine's YV12 label
// on RGB rows), later captures build the basic renderer's graph only.
void OneCycle(const wchar_t* clip, HWND stage, bool first) {
  Graph player(clip, true);
  if (!player.Ready()) return;
  player.window->put_Owner(reinterpret_cast<OAHWND>(stage));
  player.window->put_WindowStyle(WS_CHILD);
  player.control->Run();
  kx::testkit::Pump(20);
  player.position->put_CurrentPosition(1.5);
  player.PauseAndWait();
  for (bool basic : {false, true}) {
    if (!basic && !first) continue;
    Graph capture(clip, basic);
    if (!capture.Ready()) continue;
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
