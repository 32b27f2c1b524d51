#pragma once
// Small pieces shared by the asset and the sprite: taking and giving back host
// interfaces, a name's text, and a property reading made into a host value.
#include "host_abi.h"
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

// The text of a name into a kNameBufferSize buffer, always terminated.
KxResult NameText(HostValues* values, HostSymbol name, char (&buffer)[kNameBufferSize]);

// integer to value, float to value or text to value, as the reading's kind says.
KxResult MakeValue(HostValues* values, const PropertyReading& reading, HostValue* out);

}  // namespace kx
