#include "stage.h"

#include "host_results.h"
#include "host_tables.h"

namespace kxhost {

StageService::StageService(Host* host) { object_.Init(&kStageOps, host, "StageWindow"); }

KxResult StageService::Describe(StageWindowDescription* out) {
  ++describes_;
  if (!out) return kHostInvalidArgument;
  if (kind_ != kStageIsWindowHandle) {  // no Windows window: nothing to make, no handle to give
    out->kind = kind_;
    out->unread = 0;
    out->handle = nullptr;
    return 0;
  }
  void* handle = source_ ? source_() : nullptr;
  if (!handle) return kHostFail;
  out->kind = kind_;
  out->unread = 0;
  out->handle = handle;
  return 0;
}

}  // namespace kxhost
