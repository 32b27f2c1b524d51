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

}  // namespace kx::engine
