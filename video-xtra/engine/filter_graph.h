#pragma once
// FilterGraph: one DirectShow filter graph manager and the interfaces the engine asks of it,
// with the one teardown. The player holds one for its medium; the programs that measure what
// DirectShow itself costs (testkit's BareGraph: benchmarks, the soak's yardstick) hold the same.
//
// Owns every interface it holds; an interface the manager refuses stays empty, and every use of
// it is the holder's to skip. Not thread-safe: the host's thread only.
#include <windows.h>
#include <dshow.h>

#include "com_factory.h"
#include "scoped_win.h"

namespace kx::engine {

struct FilterGraph {
  win::ComPtr<IGraphBuilder> builder;
  win::ComPtr<IMediaControl> control;
  win::ComPtr<IMediaPosition> position;
  win::ComPtr<IMediaEventEx> events;
  win::ComPtr<IVideoWindow> window;
  win::ComPtr<IBasicVideo> video;
  win::ComPtr<IBasicAudio> audio;

  FilterGraph() = default;
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;
  ~FilterGraph() { Release(); }

  // A fresh manager made through the factory, asked for each interface; gives the creation's
  // result (nothing is held when it failed).
  HRESULT Create(ComFactory& factory);
  // The one teardown: the renderer window hidden and unowned (or it outlives its owner's
  // children), then every interface released. The graph is not stopped: the holder decides.
  void Release();

  // The graph clock's time now (IMediaFilter::GetSyncSource); false without a clock.
  bool ClockNow(REFERENCE_TIME* now) const;
  // IMediaFilter::Run(start): a frame stamped s is due at clock time start + s. Without the
  // graph's IMediaFilter, IMediaControl::Run.
  HRESULT RunFrom(REFERENCE_TIME start) const;
};

}  // namespace kx::engine
