#pragma once
// Pieces shared by every graph the engine builds: the player's own and the capture's.
#include <windows.h>
#include <dshow.h>

#include <utility>

#include "com_factory.h"
#include "dshow_ids.h"
#include "scoped_win.h"

namespace kx::engine {

// A filter the engine adds to a graph before RenderFile, with the name it is added under.
struct FilterRow {
  const GUID* clsid;
  const wchar_t* name;
};

// Offered to every graph before RenderFile, which tries the filters already present first,
// so MPEG streams reach these decoders before any other.
inline constexpr FilterRow kDecoders[] = {
    {&dshow_ids::kClsidMpegVideoDecoder, L"Mpeg video decoder"},
    {&dshow_ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder"},
};

// The basic Video Renderer: takes RGB only, paints as a child window, and gives true RGB images.
inline constexpr FilterRow kVideoRenderer = {&dshow_ids::kClsidVideoRenderer, L"Video Renderer"};

// Creates an object through the factory into `out`, which holds it only when creation succeeded.
template <typename T>
HRESULT CreateInto(ComFactory& factory, const GUID& clsid, const GUID& iid, win::ComPtr<T>& out) {
  void* created = nullptr;
  const HRESULT result = factory.CreateInstance(clsid, iid, &created);
  out = win::ComPtr<T>::Adopt(SUCCEEDED(result) ? static_cast<T*>(created) : nullptr);
  return result;
}

// Creates a filter of a row and adds it to the graph under the row's name; the graph keeps a
// reference, and `added`, when given, another. Gives the creation's result when it failed,
// otherwise AddFilter's.
inline HRESULT AddFilterRow(ComFactory& factory, IGraphBuilder* graph, const FilterRow& row,
                            win::ComPtr<IBaseFilter>* added = nullptr) {
  win::ComPtr<IBaseFilter> filter;
  const HRESULT created = CreateInto(factory, *row.clsid, dshow_ids::kIidBaseFilter, filter);
  if (FAILED(created)) return created;
  if (!filter) return E_POINTER;
  const HRESULT result = graph->AddFilter(filter.get(), row.name);
  if (added && SUCCEEDED(result)) *added = std::move(filter);
  return result;
}

// Whether a pin of the filter is connected; true when its pins cannot be listed.
inline bool AnyPinConnected(IBaseFilter* filter) {
  win::ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.put())) || !pins) return true;
  for (;;) {
    win::ComPtr<IPin> pin;
    if (pins->Next(1, pin.put(), nullptr) != S_OK || !pin) return false;
    win::ComPtr<IPin> peer;
    if (SUCCEEDED(pin->ConnectedTo(peer.put())) && peer) return true;
  }
}

// Whether the graph holds a filter of class `clsid`; false when its filters cannot be listed.
inline bool HoldsFilterOfClass(IGraphBuilder* graph, const GUID& clsid) {
  win::ComPtr<IEnumFilters> filters;
  if (FAILED(graph->EnumFilters(filters.put())) || !filters) return false;
  for (;;) {
    win::ComPtr<IBaseFilter> filter;
    if (filters->Next(1, filter.put(), nullptr) != S_OK || !filter) return false;
    CLSID found = {};
    if (SUCCEEDED(filter->GetClassID(&found)) && IsEqualGUID(found, clsid)) return true;
  }
}

// Lets the media play to its last frame under a splitter that would end it early. Wine's
// GStreamer splitter ends a stream at its duration, counted without the stream's start stamp,
// so the last frames of an MPEG stream (as many as that stamp is long, about 0.5 s) never come.
// It clamps any stop to the duration, but takes a stop of 0 for none. Only that splitter: for any
// other, a stop of 0 would end the media before it began. A stopped graph before its first
// pause: the splitter keeps the stop of that pause for every later seek. Gives whether it did.
inline bool LetPlayToLastFrame(IGraphBuilder* graph) {
  if (!graph || !HoldsFilterOfClass(graph, dshow_ids::kClsidGStreamerSplitter)) return false;
  win::ComPtr<IMediaSeeking> seeking;
  if (FAILED(graph->QueryInterface(dshow_ids::kIidMediaSeeking, seeking.put_void())) || !seeking)
    return false;
  LONGLONG none = 0;
  return SUCCEEDED(seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &none,
                                         AM_SEEKING_AbsolutePositioning));
}

}  // namespace kx::engine
