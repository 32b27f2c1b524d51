#include "movie.h"

#include "host.h"
#include "host_tables.h"

namespace kxhost {

MovieService::MovieService(Host* host) : host_(host) { object_.Init(&kMovieOps, host, "HostMovie"); }

KxResult MovieService::StageWindow(::StageWindow** out) {
  ++stageRequests_;
  if (!out) return kHostInvalidArgument;
  if (refuseStage_ != 0) return refuseStage_;
  *out = host_->Stage().HandOut();
  return 0;
}

}  // namespace kxhost
