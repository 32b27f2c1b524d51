#pragma once
// A DirectShow graph made with bare calls, in the order the engine's Open makes them, for the
// programs that measure what DirectShow itself costs (the benchmarks, the soak's yardstick).
// It owns every interface it holds; Release (or its end) takes the graph down the engine's
// way: stopped, its window hidden and unowned, then every reference dropped.
#include <windows.h>
#include <dshow.h>  // a program includes it first, before the C++ library (see strsafe.h)

#include "dshow_ids.h"
#include "scoped_win.h"

namespace kx::testkit {

struct BareGraph {
  win::ComPtr<IGraphBuilder> builder;
  win::ComPtr<IMediaControl> control;
  win::ComPtr<IMediaPosition> position;
  win::ComPtr<IMediaEventEx> events;
  win::ComPtr<IVideoWindow> window;
  win::ComPtr<IBasicVideo> video;
  win::ComPtr<IBasicAudio> audio;

  BareGraph() = default;
  BareGraph(const BareGraph&) = delete;
  BareGraph& operator=(const BareGraph&) = delete;
  ~BareGraph() { Release(); }

  // The filter graph manager and its interfaces; false when the manager cannot be made.
  bool Create() {
    Release();
    if (FAILED(CoCreateInstance(dshow_ids::kClsidFilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                dshow_ids::kIidGraphBuilder, builder.put_void())))
      return false;
    builder.As(dshow_ids::kIidMediaControl, control);
    builder.As(dshow_ids::kIidMediaPosition, position);
    builder.As(dshow_ids::kIidMediaEventEx, events);
    builder.As(dshow_ids::kIidVideoWindow, window);
    builder.As(dshow_ids::kIidBasicVideo, video);
    builder.As(dshow_ids::kIidBasicAudio, audio);
    return true;
  }

  // A filter of class `clsid` added under `name` (before Render: RenderFile then connects to
  // it); false when the class cannot be made or the graph refuses it.
  bool AddFilter(const CLSID& clsid, const wchar_t* name) {
    win::ComPtr<IBaseFilter> filter;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                      dshow_ids::kIidBaseFilter, filter.put_void())) &&
           SUCCEEDED(builder->AddFilter(filter.get(), name));
  }

  // A graph of `clip`, with the basic Video Renderer offered first when `basicRenderer`.
  bool Open(const wchar_t* clip, bool basicRenderer) {
    if (!Create()) return false;
    if (basicRenderer) AddFilter(dshow_ids::kClsidVideoRenderer, L"Video Renderer");
    return SUCCEEDED(builder->RenderFile(clip, nullptr));
  }

  // Paused, and waited for (up to `milliseconds`) until it is.
  void PauseAndWait(DWORD milliseconds = 2000) {
    control->Pause();
    OAFilterState state;
    control->GetState(milliseconds, &state);
  }

  void Release() {
    if (control) control->Stop();
    if (window) {
      window->put_Visible(OAFALSE);
      window->put_Owner(0);
    }
    audio.reset();
    video.reset();
    window.reset();
    events.reset();
    position.reset();
    control.reset();
    builder.reset();
  }
};

}  // namespace kx::testkit
