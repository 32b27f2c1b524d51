#pragma once
// Objects lent to a sprite for one call, the drawing context of Draw and the object that
// takes the rectangle of SetBounds: they count no references, and each keeps what it was
// asked, for the caller to read after the call.
#include <cstdint>
#include <vector>

#include "host_object.h"
#include "sprite_host_abi.h"

namespace kxhost {

struct LentDrawContext {
  LentDrawContext(Host* host, int32_t kind);
  DrawContext* Face() { return &object.face; }
  HostObject<DrawContext> object;
  int32_t kind;
  int describes = 0;
};

struct LentBoundsReceiver {
  explicit LentBoundsReceiver(Host* host);
  BoundsReceiver* Face() { return &object.face; }
  HostObject<BoundsReceiver> object;
  std::vector<HostRect> taken;
};

}  // namespace kxhost
