#include "process_resources.h"

#include "win32_testkit.h"
#include "win32_platform.h"

namespace kxhost {


Platform::Resources MeasureProcessResources() {
  Platform::Resources now;
  now.threads = kx::testkit::OwnThreadCount();  // first: its snapshot is closed before the probe
  now.handles = kx::testkit::OpenHandleCount();
  now.windows = kx::testkit::OwnWindowCount();
  now.privateKb = kx::testkit::PrivateCommittedKb();
  return now;
}

bool Win32Platform::MeasureResources(Resources* out, std::string*) {
  *out = MeasureProcessResources();
  return true;
}

}  // namespace kxhost
