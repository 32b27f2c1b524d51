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

// Runs the graph with the stamp (100 ns) of the frame it should show now, as the player runs it.
void RunAt(BareGraph& graph, LONGLONG stamp) {
  REFERENCE_TIME now = 0;
  if (graph.ClockNow(&now))
    graph.RunFrom(now - stamp);
  else
    graph.control->Run();
}

// The renderer window's picture, as the player takes it for a capture while playing.
bool TakeWindowPicture(HWND window) {
  RECT client;
  if (!window || !GetClientRect(window, &client)) return false;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool taken = BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return taken;
}

// One soak cycle as the player makes it. "FileName": both MPEG decoders and the basic Video
// Renderer offered before RenderFile, the window a hidden child of the stage, paused once unseen
// to learn the first frame's stamp, stopped. "FrameRate" -1: cued, then run at the held
// frame's stamp. "CurrentTime" while playing: stopped, sought a second early, paused, run at
// the target's stamp. "ScreenShot" while playing: the renderer window's picture, no pause.
// The close: stopped, the window unowned, released.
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
  RunAt(player, HeldStamp(player));
  player.window->put_Visible(OATRUE);
  kx::testkit::Pump(20);

  player.control->Stop();
  player.position->put_CurrentPosition(seconds > 1.0 ? seconds - 1.0 : 0.0);
  player.PauseAndWait(1000);
  RunAt(player, HeldStamp(player) + static_cast<LONGLONG>((seconds > 1.0 ? 1.0 : seconds) * 1e7));

  TakeWindowPicture(FindWindowExA(stage, nullptr, nullptr, nullptr));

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
