#include "stage.h"

#include "host_results.h"
#include "host_tables.h"

namespace kxhost {

StageService::StageService(Host* host) { object_.Init(&kStageOps, host, "StageWindow"); }

KxResult StageService::Describe(StageWindowDescription* out) {
  ++describes_;
  if (!out) return kHostInvalidArgument;
  void* handle = source_ ? source_() : nullptr;
  if (!handle) return kHostFail;
  out->kind = kind_;
  out->unread = 0;
  out->handle = handle;
  return 0;
}

}  // namespace kxhost
