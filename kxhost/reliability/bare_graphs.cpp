// bare_graphs <clip> <cycles>: what Wine's DirectShow itself keeps of one soak cycle's graph,
// with no Xtra and no engine: the DirectShow calls the player makes for the cycle, in its order
// and nothing else. Prints the counters after the first cycle and after the others, as the soak
// prints its own (the first cycle loads what any first medium brings).
#include <windows.h>
#include <objbase.h>
#include <dshow.h>  // before the C++ library: strsafe.h, which it brings, renames the C functions the library wraps

#include <cstdio>
#include <cstdlib>

#include "bare_graph.h"
#include "dshow_ids.h"
#include "process_resources.h"
#include "win32_testkit.h"

namespace {

using kx::testkit::BareGraph;
namespace ids = kx::dshow_ids;

// The renderer's own reading of the frame it holds, which the player asks for after every
// change of state; -1 without one.
LONGLONG HeldStamp(BareGraph& graph) {
  kx::win::ComPtr<IBaseFilter> renderer;
  kx::win::ComPtr<IMediaSeeking> seeking;
  LONGLONG stamp = -1;
  if (SUCCEEDED(graph.builder->FindFilterByName(L"Video Renderer", renderer.put())) && renderer &&
      SUCCEEDED(renderer.As(ids::kIidMediaSeeking, seeking)) && seeking)
    seeking->GetCurrentPosition(&stamp);
  return stamp;
}

// Paused from running: the frames on their way still come; held once the stamp stays put.
void WaitForHeldFrame(BareGraph& graph) {
  LONGLONG last = HeldStamp(graph);
  for (int poll = 0, same = 0; poll < 40 && same < 5; ++poll) {
    Sleep(20);
    const LONGLONG now = HeldStamp(graph);
    same = now == last ? same + 1 : 0;
    last = now;
  }
}

// The renderer's image, asked for its size first (Wine refuses that: the native size then).
bool TakeImage(BareGraph& graph) {
  long size = 0;
  if (graph.video->GetCurrentImage(&size, nullptr) == E_POINTER && size <= 0) {
    long width = 0, height = 0;
    graph.video->get_VideoWidth(&width);
    graph.video->get_VideoHeight(&height);
    size = 4 * width * height + 40 + 3 * 4 + 256 * 4;
  }
  if (size <= 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
  if (!block) return false;
  const bool taken = graph.video->GetCurrentImage(&size, static_cast<long*>(block)) == S_OK;
  GlobalFree(block);
  return taken;
}

// One soak cycle as the player makes it. "FileName": both MPEG decoders and the basic Video
// Renderer offered before RenderFile, the window a hidden child of the stage, paused once unseen
// to learn the first frame's stamp, stopped. "FrameRate" -1: cued, then run. "CurrentTime"
// while playing: stopped, sought, paused, run. "ScreenShot" while playing: paused until the
// frame holds, the renderer's image, run. The close: stopped, the window unowned, released.
void OneCycle(const wchar_t* clip, HWND stage, double seconds) {
  BareGraph player;
  if (!player.Create()) return;
  player.AddFilter(ids::kClsidMpegVideoDecoder, L"Mpeg video decoder");
  player.AddFilter(ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder");
  player.AddFilter(ids::kClsidVideoRenderer, L"Video Renderer");
  if (FAILED(player.builder->RenderFile(clip, nullptr)) || !player.window || !player.control ||
      !player.position || !player.video)
    return;
  player.window->put_Owner(reinterpret_cast<OAHWND>(stage));
  player.window->put_WindowStyle(WS_CHILD);
  player.window->SetWindowPosition(0, 0, 160, 120);
  player.window->put_AutoShow(OAFALSE);
  player.PauseAndWait(1000);
  HeldStamp(player);
  player.control->Stop();

  player.PauseAndWait(1000);
  player.control->Run();
  player.window->put_Visible(OATRUE);
  kx::testkit::Pump(20);

  player.control->Stop();
  player.position->put_CurrentPosition(seconds);
  player.PauseAndWait(1000);
  player.control->Run();

  player.PauseAndWait(1000);
  WaitForHeldFrame(player);
  for (int attempt = 0; attempt < 25 && !TakeImage(player); ++attempt) Sleep(10);
  player.control->Run();

  player.Release();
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
  OneCycle(clip, stage.get(), 0.5);
  Report("middle");
  // The soak's seek targets: 0.5 s to 3 s.
  for (int i = 0; i < cycles; ++i) OneCycle(clip, stage.get(), 0.5 + (i * 37) % 2500 / 1000.0);
  Report("end");
  CoUninitialize();
  return 0;
}
