/*
 * Hands out the current movie on request, counting each call before any check, so refused ones are
 * included.
 */
#include "player_services.h"

#include "host.h"
#include "host_tables.h"

namespace kxhost {

PlayerService::PlayerService(Host* host) : host_(host) {
  object_.Init(&kPlayerOps, host, "PlayerServices");
}

KxResult PlayerService::CurrentMovie(HostMovie** out) {
  ++movieRequests_;
  if (!out) return kHostInvalidArgument;
  if (refuseMovie_ != 0) return refuseMovie_;
  *out = host_->Movie().HandOut();
  return 0;
}

}  // namespace kxhost
