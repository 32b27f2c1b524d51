/*
 * Builds a graph manager, holds the interfaces it answers to and lets them all go again. A rebuild
 * tears down first, so one object never holds two graphs. The clock reading and the timed start
 * ask the manager for IMediaFilter at each call and keep nothing.
 */
#include "filter_graph.h"

#include "dshow_ids.h"
#include "graph_parts.h"

namespace kx::engine {

HRESULT FilterGraph::Create(ComFactory& factory) {
  Release();
  const HRESULT result =
      CreateInto(factory, dshow_ids::kClsidFilterGraph, dshow_ids::kIidGraphBuilder, builder);
  if (!builder) return result;
  builder.As(dshow_ids::kIidMediaControl, control);
  builder.As(dshow_ids::kIidMediaPosition, position);
  builder.As(dshow_ids::kIidMediaEventEx, events);
  builder.As(dshow_ids::kIidVideoWindow, window);
  builder.As(dshow_ids::kIidBasicVideo, video);
  builder.As(dshow_ids::kIidBasicAudio, audio);
  return result;
}

void FilterGraph::Release() {
  if (window) {
    // Hidden while still owned: an unowned window left visible would stand on the desktop by
    // itself.
    window->put_Visible(OAFALSE);
    window->put_Owner(0);
    window.reset();
  }
  builder.reset();
  control.reset();
  position.reset();
  events.reset();
  video.reset();
  audio.reset();
}

bool FilterGraph::ClockNow(REFERENCE_TIME* now) const {
  win::ComPtr<IMediaFilter> filter;
  win::ComPtr<IReferenceClock> clock;
  // GetTime answers S_FALSE when the time has not advanced since the last call; SUCCEEDED still
  // takes that as a reading.
  return builder && SUCCEEDED(builder.As(dshow_ids::kIidMediaFilter, filter)) && filter &&
         SUCCEEDED(filter->GetSyncSource(clock.put())) && clock && SUCCEEDED(clock->GetTime(now));
}

HRESULT FilterGraph::RunFrom(REFERENCE_TIME start) const {
  win::ComPtr<IMediaFilter> filter;
  if (builder && SUCCEEDED(builder.As(dshow_ids::kIidMediaFilter, filter)) && filter)
    return filter->Run(start);
  return control ? control->Run() : E_NOINTERFACE;
}

}  // namespace kx::engine
