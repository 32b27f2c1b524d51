#pragma once
// A factory for tests on Wine's real DirectShow: it creates what the system factory creates, and
// can keep a reference to every filter graph manager it hands out, so that a test may look at a
// graph the player holds or has let go of, or wrap each new graph before the player sees it.
#include <windows.h>
#include <dshow.h>

#include <functional>
#include <vector>

#include "com_factory.h"
#include "dshow_ids.h"
#include "scoped_win.h"

namespace kx::engine::test {

class GraphKeeper : public ComFactory {
public:
  // Keep a reference to each new graph in `graphs`.
  bool keep = false;
  // Given each new graph, returns what the caller gets instead: a new reference of its own.
  std::function<IGraphBuilder*(IGraphBuilder*)> wrap;
  std::vector<win::ComPtr<IGraphBuilder>> graphs;

  HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) override {
    const HRESULT result = SystemComFactory().CreateInstance(clsid, iid, out);
    if (FAILED(result) || !*out || !IsEqualGUID(clsid, dshow_ids::kClsidFilterGraph) ||
        !IsEqualGUID(iid, dshow_ids::kIidGraphBuilder))
      return result;
    auto* graph = static_cast<IGraphBuilder*>(*out);
    if (keep) {
      graph->AddRef();
      graphs.push_back(win::ComPtr<IGraphBuilder>::Adopt(graph));
    }
    if (wrap) {
      *out = wrap(graph);
      graph->Release();
    }
    return result;
  }

  // References to a kept graph other than the keeper's own. A filter graph manager counts the
  // references to all its interfaces together.
  static ULONG OthersHolding(const win::ComPtr<IGraphBuilder>& graph) {
    graph->AddRef();
    return graph->Release() - 1;
  }
  // Whether anything but the keeper holds a graph it kept.
  bool AnyHeld() const {
    for (const auto& graph : graphs)
      if (OthersHolding(graph) > 0) return true;
    return false;
  }
};

}  // namespace kx::engine::test
