// frame_probe <medium> <scenario> [seconds]: what Wine's DirectShow shows and reports, for
// choosing the signal the player trusts. A graph like the player's (basic Video Renderer added
// before RenderFile, a child of a stage) driven by bare calls; at each step one line:
//   <step> t=<ms since start> graph=<IMediaPosition s> seeking=<graph IMediaSeeking s>
//   renderer=<renderer IMediaSeeking s> drawn=<IQualProp frames drawn> screen=<bar code>
//   image=<bar code of GetCurrentImage, paused only>
// Scenarios: pauses, seek-stopped, seek-paused, seek-playing, seek-paused-abs, seek-paused-pause,
// seek-stop-pause, cue, image-playing, end, end-run, start-at, seek-at, pause-follow, av (the
// seeks go to [seconds], 2.5 by default; PROBE_STOP=<s> sets a stop position for start-at).
// The measured tables are in docs/seeking.md.
#include <windows.h>
#include <dshow.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bar_code.h"
#include "dshow_ids.h"
#include "graph_parts.h"
#include "player_interface.h"
#include "win32_testkit.h"

namespace {

using kx::win::ComPtr;
namespace ids = kx::dshow_ids;

constexpr GUID kIidQualProp = {0x1BD0ECB0, 0xF8E2, 0x11CE,
                               {0xAA, 0xC6, 0x00, 0x20, 0xAF, 0x0B, 0x99, 0xA3}};
constexpr GUID kIidMediaSeeking = ids::kIidMediaSeeking;

struct Probe {
  HWND stage = nullptr;
  // In stage client coordinates. Right and bottom stay 0 until Open adds the clip's native size,
  // so Screen has no area to read before that.
  RECT video = {20, 20, 0, 0};
  DWORD start = GetTickCount();
  ComPtr<IGraphBuilder> graph;
  ComPtr<IMediaControl> control;
  ComPtr<IMediaPosition> position;
  ComPtr<IMediaSeeking> seeking;
  ComPtr<IBasicVideo> basic;
  ComPtr<IVideoWindow> window;
  ComPtr<IBaseFilter> renderer;
  ComPtr<IMediaSeeking> rendererSeeking;
  ComPtr<IQualProp> quality;
  ComPtr<IMediaEventEx> events;

  bool Open(const wchar_t* file) {
    auto& factory = kx::engine::SystemComFactory();
    kx::engine::CreateInto(factory, ids::kClsidFilterGraph, ids::kIidGraphBuilder, graph);
    if (!graph) return false;
    // RenderFile tries filters already in the graph before it looks for others, so adding this one
    // first makes `renderer` the filter that shows the picture and the one whose position and
    // frame count are sampled.
    kx::engine::AddFilterRow(factory, graph.get(), kx::engine::kVideoRenderer, &renderer);
    if (FAILED(graph->RenderFile(file, nullptr))) return false;
    graph.As(ids::kIidMediaControl, control);
    graph.As(ids::kIidMediaPosition, position);
    graph.As(kIidMediaSeeking, seeking);
    graph.As(ids::kIidBasicVideo, basic);
    graph.As(ids::kIidVideoWindow, window);
    graph.As(ids::kIidMediaEventEx, events);
    renderer.As(kIidMediaSeeking, rendererSeeking);
    renderer.As(kIidQualProp, quality);
    long w = 0, h = 0;
    basic->get_VideoWidth(&w);
    basic->get_VideoHeight(&h);
    video.right = video.left + w;
    video.bottom = video.top + h;
    // Owner and WS_CHILD come before the position, so that left and top count from the stage's
    // client corner, which is what Screen assumes when it shifts the same rectangle.
    window->put_Owner(reinterpret_cast<OAHWND>(stage));
    window->put_WindowStyle(WS_CHILD);
    window->SetWindowPosition(video.left, video.top, w, h);
    window->put_Visible(OATRUE);
    return true;
  }

  int Screen() {
    RECT client = kx::testkit::ClientRectOnScreen(stage);
    RECT area = video;
    OffsetRect(&area, client.left, client.top);
    return kx::engine::test::ReadBarCode(kx::testkit::ReadScreen(area), area.right - area.left,
                                         area.bottom - area.top);
  }

  // Needs a paused graph. -2 means the renderer gave no image and -3 a depth other than 32 bits,
  // so neither can pass for a frame number. The buffer holds 8,388,608 bytes, header included; a
  // 1920x1080 picture takes 8,294,400 plus 40.
  int Image() {
    std::vector<long> buffer(2 * 1024 * 1024);
    long size = long(buffer.size() * sizeof(long));
    if (basic->GetCurrentImage(&size, buffer.data()) != S_OK) return -2;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(buffer.data());
    const int w = header->biWidth, h = std::abs(header->biHeight);
    if (header->biBitCount != 32) return -3;
    const auto* bits = reinterpret_cast<const uint32_t*>(header + 1);
    std::vector<uint32_t> rows(size_t(w) * h);
    // A positive biHeight means the rows are stored bottom-up, so they are turned over: with 288
    // rows, row 0 is copied from row 287. A negative height is already top-down and is copied in
    // order.
    for (int y = 0; y < h; ++y)
      std::memcpy(&rows[size_t(y) * w], bits + size_t(header->biHeight > 0 ? h - 1 - y : y) * w,
                  size_t(w) * 4);
    // The top byte of a 32-bit RGB pixel carries no colour and may hold anything, so it is cleared
    // before the bars are read.
    for (auto& p : rows) p &= 0xFFFFFF;
    return kx::engine::test::ReadBarCode(rows, w, h);
  }

  void Sample(const char* step, bool image = false) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    REFTIME graphAt = -1;
    position->get_CurrentPosition(&graphAt);
    LONGLONG seekingAt = -1, rendererAt = -1;
    seeking->GetCurrentPosition(&seekingAt);
    const HRESULT r = rendererSeeking ? rendererSeeking->GetCurrentPosition(&rendererAt) : E_FAIL;
    int drawn = -1;
    if (quality) quality->get_FramesDrawn(&drawn);
    OAFilterState state = 0;
    control->GetState(0, &state);
    std::printf("%-14s t=%5lu st=%ld graph=%.3f seeking=%.3f renderer=%.3f%s drawn=%d screen=%d",
                step, GetTickCount() - start, long(state), graphAt, seekingAt / 1e7,
                rendererAt / 1e7, SUCCEEDED(r) ? "" : "!", drawn, Screen());
    if (image) std::printf(" image=%d", Image());
    std::printf("\n");
    std::fflush(stdout);
  }
  void Hold(const char* step, DWORD ms, DWORD every = 200, bool image = false) {
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < ms) {
      kx::testkit::Pump(every < ms ? every : ms);
      Sample(step, image);
    }
  }
  // Runs the graph with stream time `streamSeconds` now (IMediaFilter::Run(clock now - it)).
  void RunAt(double streamSeconds) {
    ComPtr<IMediaFilter> filter;
    ComPtr<IReferenceClock> clock;
    REFERENCE_TIME now = 0;
    if (SUCCEEDED(graph.As(ids::kIidMediaFilter, filter)) && filter &&
        SUCCEEDED(filter->GetSyncSource(clock.put())) && clock && SUCCEEDED(clock->GetTime(&now)))
      filter->Run(now - REFERENCE_TIME(streamSeconds * 1e7));
    else
      control->Run();
  }
  // Cued (paused until it is), then run with the held frame due now.
  void RunAtHeld() {
    control->Pause();
    WaitPaused();
    LONGLONG held = 0;
    rendererSeeking->GetCurrentPosition(&held);
    Sample("cued");
    RunAt(held / 1e7);
  }
  // Samples every `every` ms, at most `polls` times, until the end of the media comes.
  void PlayToEnd(int polls, DWORD every) {
    for (int i = 0; i < polls; ++i) {
      kx::testkit::Pump(every);
      long code = 0;
      LONG_PTR a = 0, b = 0;
      bool ended = false;
      while (SUCCEEDED(events->GetEvent(&code, &a, &b, 0))) {
        events->FreeEventParams(code, a, b);
        if (code == EC_COMPLETE) ended = true;
      }
      Sample(ended ? "END" : "run");
      if (ended) break;
    }
  }
  void WaitPaused() {
    OAFilterState state;
    control->GetState(2000, &state);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  CoInitialize(nullptr);
  kx::testkit::StageWindow stageWindow(50, 50, 640, 480);
  Probe p;
  p.stage = stageWindow.get();
  wchar_t file[kx::engine::kPathLimit];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, file, kx::engine::kPathLimit);
  if (!p.Open(file)) return 3;
  const std::string scenario = argv[2];
  const double target = argc > 3 ? std::atof(argv[3]) : 2.5;
  auto seekTo = [&](const char* how) {
    if (!std::strcmp(how, "abs")) {
      LONGLONG at = LONGLONG(target * 1e7);
      std::printf("SetPositions -> %08lx\n",
                  p.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning));
    } else {
      p.position->put_CurrentPosition(target);
    }
  };
  p.Sample("opened");
  if (scenario == "pauses") {
    p.control->Run();
    p.Hold("run1", 800);
    p.control->Pause();
    p.Hold("paused1", 1500, 300, true);
    p.control->Run();
    p.Hold("run2", 900);
    p.control->Pause();
    p.Hold("paused2", 1000, 300, true);
    p.Hold("after-image", 600, 300);
  } else if (scenario == "seek-stopped") {
    seekTo("put");
    p.control->Pause();
    p.WaitPaused();
    p.Hold("paused", 1500, 300, true);
    p.control->Run();
    p.Hold("run", 1500);
  } else if (scenario.rfind("seek-paused", 0) == 0 || scenario == "seek-stop-pause") {
    p.control->Run();
    p.Hold("run", 600);
    p.control->Pause();
    p.Hold("paused", 500, 250, true);
    if (scenario == "seek-stop-pause") p.control->Stop();
    seekTo(scenario == "seek-paused-abs" ? "abs" : "put");
    if (scenario == "seek-paused-pause" || scenario == "seek-stop-pause") p.control->Pause();
    p.WaitPaused();
    p.Hold("sought", 1800, 300, true);
    p.control->Run();
    p.Hold("run-after", 1500);
  } else if (scenario == "cue") {
    // The player's calibration: an explicit seek while stopped, then a bounded pause.
    const DWORD before = GetTickCount();
    seekTo("put");
    p.control->Pause();
    p.WaitPaused();
    std::printf("cue took %lu ms\n", GetTickCount() - before);
    p.Sample("cued", true);
    p.control->Stop();
    p.Sample("stopped");
  } else if (scenario == "end" || scenario == "end-run") {
    // Plays the last 1.5 s: when the end comes, what the stage shows then and after a pause.
    seekTo("put");
    p.control->Run();
    p.PlayToEnd(40, 100);
    if (scenario == "end") {
      p.control->Pause();
      p.WaitPaused();
    }
    p.Hold("after-end", 1200, 200, scenario == "end");
  } else if (scenario == "start-at" || scenario == "seek-at") {
    // Cued, then run with the stream time of the held frame now: the first frame (or the
    // sought one) at once; followed to the end, every 40 ms.
    if (scenario == "seek-at") seekTo("put");
    if (const char* stop = std::getenv("PROBE_STOP")) {
      LONGLONG at = LONGLONG(std::atof(stop) * 1e7);
      std::printf("SetPositions stop %s -> %08lx\n", stop,
                  p.seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &at,
                                          AM_SEEKING_AbsolutePositioning));
    }
    p.RunAtHeld();
    p.PlayToEnd(250, 40);
    p.Hold("after-end", 600, 100);
  } else if (scenario == "pause-follow") {
    // Run at the cued first stamp, pause, then every 10 ms: what comes after the pause.
    p.RunAtHeld();
    p.Hold("run", 800, 200);
    p.control->Pause();
    p.Sample("paused", true);
    p.Hold("after", 400, 10, true);
  } else if (scenario == "av") {
    // Picture and sound: the sound renderer's position beside the video renderer's stamp,
    // run at the cued first stamp, then after a seek run at the landed stamp.
    ComPtr<IMediaSeeking> sound;
    ComPtr<IEnumFilters> filters;
    p.graph->EnumFilters(filters.put());
    for (ComPtr<IBaseFilter> f; filters && filters->Next(1, f.put(), nullptr) == S_OK;) {
      FILTER_INFO info = {};
      f->QueryFilterInfo(&info);
      if (info.pGraph) info.pGraph->Release();
      if (std::wcsstr(info.achName, L"Audio Renderer") || std::wcsstr(info.achName, L"Sound"))
        f.As(kIidMediaSeeking, sound);
    }
    if (!sound) {
      std::printf("no sound renderer\n");
      return 4;
    }
    auto both = [&](const char* step) {
      LONGLONG video = -1, audio = -1;
      p.rendererSeeking->GetCurrentPosition(&video);
      sound->GetCurrentPosition(&audio);
      std::printf("%-8s t=%5lu video=%.3f sound=%.3f sound-video=%+.3f screen=%d\n", step,
                  GetTickCount() - p.start, video / 1e7, audio / 1e7, (audio - video) / 1e7,
                  p.Screen());
    };
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        p.control->Stop();
        seekTo("put");
      }
      p.RunAtHeld();
      for (int i = 0; i < 8; ++i) {
        kx::testkit::Pump(250);
        both(round ? "sought" : "start");
      }
    }
  } else if (scenario == "seek-playing") {
    p.control->Run();
    p.Hold("run", 600);
    seekTo("put");
    p.Hold("sought", 2000, 200);
  } else if (scenario == "image-playing") {
    p.control->Run();
    p.Hold("run", 1000);
    for (int i = 0; i < 3; ++i) {
      p.Sample("before");
      p.control->Pause();
      p.WaitPaused();
      p.Sample("paused", true);
      p.control->Run();
      p.Hold("resumed", 600, 100);
    }
  }
  p.control->Stop();
  std::printf("stopped\n");
  return 0;
}
