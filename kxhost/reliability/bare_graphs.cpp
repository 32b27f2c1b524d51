// bare_graphs <clip> <cycles>: what Wine's DirectShow itself keeps of one soak cycle's graph,
// with no Xtra and no engine: the DirectShow calls the player makes for the cycle, in its order
// and nothing else. Prints the counters after the first cycle and after the others, as the soak
// prints its own (the first cycle loads what any first medium brings).
#include <windows.h>
#include <objbase.h>
#include <dshow.h>  // before the C++ library: strsafe.h, which it brings, renames the C functions the library wraps

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bare_graph.h"
#include "dshow_ids.h"
#include "graph_parts.h"
#include "player_interface.h"
#include "process_resources.h"
#include "timeline.h"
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

// The renderer window's picture, as the player takes it for a capture while playing: its sizes
// asked, a 32-bit DIB section the window is copied into, and the pixels copied out.
bool TakeWindowPicture(BareGraph& graph, HWND window) {
  RECT client;
  if (!window || !IsWindowVisible(window) || !GetClientRect(window, &client)) return false;
  long left = 0, top = 0, across = 0, down = 0;
  graph.video->GetSourcePosition(&left, &top, &across, &down);
  graph.video->GetDestinationPosition(&left, &top, &across, &down);
  const LONG width = client.right, height = client.bottom;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool taken = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  GdiFlush();
  const SIZE_T pixels = SIZE_T{4} * width * height;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(BITMAPINFOHEADER) + pixels);
  if (block && bits) std::memcpy(static_cast<char*>(block) + sizeof(BITMAPINFOHEADER), bits, pixels);
  if (block) GlobalFree(block);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return taken;
}

// One soak cycle as the player makes it. "FileName": both MPEG decoders and the basic Video
// Renderer offered before RenderFile, the splitter told to play on to the last frame, the window
// a hidden child of the stage, paused once unseen to learn the first frame's stamp, stopped.
// "FrameRate" -1: cued, then run at the held frame's stamp. "CurrentTime" while playing:
// stopped, sought early (the player's attempts), paused, run at the target's stamp.
// "ScreenShot" while playing: the renderer window's picture, no pause. The close: stopped, the
// window unowned, released.
void OneCycle(const wchar_t* clip, HWND stage, double seconds) {
  BareGraph player;
  if (!player.Create()) return;
  player.AddFilter(ids::kClsidMpegVideoDecoder, L"Mpeg video decoder");
  player.AddFilter(ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder");
  player.AddFilter(ids::kClsidVideoRenderer, L"Video Renderer");
  if (FAILED(player.builder->RenderFile(clip, nullptr)) || !player.window || !player.control ||
      !player.position || !player.video)
    return;
  const bool toLastFrame = kx::engine::LetPlayToLastFrame(player.builder.get());
  player.window->put_Owner(reinterpret_cast<OAHWND>(stage));
  player.window->put_WindowStyle(WS_CHILD);
  player.window->SetWindowPosition(0, 0, 160, 120);
  player.window->put_AutoShow(OAFALSE);
  REFTIME frame = 0.0, duration = 0.0;
  player.video->get_AvgTimePerFrame(&frame);
  player.position->get_Duration(&duration);
  player.PauseAndWait(1000);
  const LONGLONG first = HeldStamp(player);
  player.control->Stop();
  // The player's own arithmetic of stamps and seek targets.
  kx::engine::Timeline timeline;
  timeline.Open(first > 0 ? first / 1e7 : 0.0, frame, duration, toLastFrame);

  player.PauseAndWait(1000);
  RunAt(player, HeldStamp(player));
  player.window->put_Visible(OATRUE);
  kx::testkit::Pump(20);

  // The seek: landed at or before the target (further back while the landing is late), then
  // run so that the frames before the target pass, no frame later than its own stamp.
  player.control->Stop();
  double landed = -1.0, stamp = 0.0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double from = timeline.SeekFrom(seconds, attempt);
    if (attempt > 0) player.control->Stop();
    player.position->put_CurrentPosition(from);
    timeline.Sought(from);
    player.PauseAndWait(1000);
    const LONGLONG held = HeldStamp(player);
    stamp = held / 1e7;
    if (held < 0 || !timeline.HoldsFrame(stamp)) {
      landed = -1.0;
      break;
    }
    landed = timeline.MediaTime(stamp);
    if (from <= 0.0 || landed <= seconds + timeline.frameSeconds() / 2) break;
  }
  const double target = timeline.FrameAt(seconds);
  const bool early = landed >= 0.0 && !timeline.SameFrame(landed, target) && landed < target;
  const double runAt =
      early ? std::min(timeline.StampOf(target), 2 * stamp - timeline.frameSeconds()) : stamp;
  RunAt(player, static_cast<LONGLONG>(runAt * 1e7));

  TakeWindowPicture(player, FindWindowExA(stage, nullptr, nullptr, nullptr));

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
  wchar_t clip[kx::engine::kPathLimit];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, clip, kx::engine::kPathLimit);
  OneCycle(clip, stage.get(), 0.5);
  Report("middle");
  // The soak's seek targets: 0.5 s to 3 s.
  for (int i = 0; i < cycles; ++i) OneCycle(clip, stage.get(), 0.5 + (i * 37) % 2500 / 1000.0);
  Report("end");
  CoUninitialize();
  return 0;
}
