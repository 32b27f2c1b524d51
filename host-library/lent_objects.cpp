/*
 * Sets up each lent object with its operation table and host, ready for one sprite call.
 */
#include "lent_objects.h"

#include "host_tables.h"

namespace kxhost {

LentDrawContext::LentDrawContext(Host* host, int32_t drawingKind) : kind(drawingKind) {
  object.Init(&kDrawContextOps, host, "DrawContext");
}

LentBoundsReceiver::LentBoundsReceiver(Host* host) {
  object.Init(&kBoundsReceiverOps, host, "BoundsReceiver");
}

}  // namespace kxhost
