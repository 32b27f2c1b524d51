#pragma once
// Small pieces shared by the asset and the sprite: taking and giving back host
// interfaces, a name's text, and a property reading made into a host value.
#include "frame_results.h"
#include "host_abi.h"
#include "sprite_host_abi.h"
#include "video_properties.h"

namespace kx {

// The interface, or null when the host refuses it (whatever it wrote then).
template <class Interface>
Interface* QueryService(HostServices* services, const KxGuid& iid) {
  void* out = nullptr;
  if (services->ops->query(services, &iid, &out) != 0) return nullptr;
  return static_cast<Interface*>(out);
}

template <class Interface>
void ReleaseHeld(Interface*& held) {
  if (held) held->ops->release(held);
  held = nullptr;
}

// The current movie, or null.
HostMovie* CurrentMovie(PlayerServices* playerServices);
// The movie's casts, or null (also without a movie).
MovieCasts* CastsOf(HostMovie* movie);

// The text of a name into a kNameBufferSize buffer, always terminated.
KxResult NameText(HostValues* values, HostSymbol name, char (&buffer)[kNameBufferSize]);

// The row of the name in a property or function table: 0 with *row set (null when the
// table lacks the name), or the host's result when the name cannot be read, or
// kErrNoInterface without HostValues.
template <class Table, class Row>
KxResult LookUpName(HostValues* values, HostSymbol name, const Table& table, const Row** row) {
  *row = nullptr;
  if (!values) return kErrNoInterface;  // no way to read the name or build a value
  char text[kNameBufferSize];
  KxResult result = NameText(values, name, text);
  if (result == 0) *row = FindName(table, text);
  return result;
}

// integer to value, float to value or text to value, as the reading's kind says.
KxResult MakeValue(HostValues* values, const PropertyReading& reading, HostValue* out);

}  // namespace kx
