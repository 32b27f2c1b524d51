/*
 * Takes one reading of this process's threads, handles, windows and private memory, in an order
 * that matters, and hands it to the interpreter through a call that always succeeds.
 */
#include "process_resources.h"

#include "process_probes.h"
#include "win32_platform.h"

namespace kxhost {


Platform::Resources MeasureProcessResources() {
  Platform::Resources now;
  now.threads = kx::win::OwnThreadCount();  // first: its snapshot is closed before the probe
  now.handles = kx::win::OpenHandleCount();
  now.windows = kx::win::OwnWindowCount();
  now.privateKb = kx::win::PrivateCommittedKb();
  return now;
}

bool Win32Platform::MeasureResources(Resources* out, std::string*) {
  *out = MeasureProcessResources();
  return true;
}

}  // namespace kxhost
