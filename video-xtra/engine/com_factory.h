#pragma once
// The one seam through which the video engine creates DirectShow objects.
// Production code goes straight to CoCreateInstance; unit tests hand the player a
// fake that records every call.
#include <windows.h>

namespace kx::engine {

class ComFactory {
public:
  // Same contract as CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out).
  virtual HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) = 0;

protected:
  ~ComFactory() = default;
};

// The factory that calls CoCreateInstance with CLSCTX_INPROC_SERVER.
ComFactory& SystemComFactory();

}  // namespace kx::engine
