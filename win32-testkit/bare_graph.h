#pragma once
// A DirectShow graph made with bare calls, in the order the engine's Open makes them, for the
// programs that measure what DirectShow itself costs (the benchmarks, the soak's yardstick).
// It is the engine's own FilterGraph (its interfaces and its one teardown), made with the
// system's COM; Release (or its end) stops it first, as the player's Close does.
#include <windows.h>
#include <dshow.h>  // a program includes it first, before the C++ library (see strsafe.h)

#include "com_factory.h"
#include "dshow_ids.h"
#include "filter_graph.h"
#include "scoped_win.h"

namespace kx::testkit {

struct BareGraph : engine::FilterGraph {
  BareGraph() = default;
  ~BareGraph() { Release(); }

  // The filter graph manager and its interfaces; false when the manager cannot be made.
  bool Create() { return SUCCEEDED(FilterGraph::Create(engine::SystemComFactory())) && builder; }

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
    FilterGraph::Release();
  }
};

}  // namespace kx::testkit
