#pragma once
// What a session of the host needs of the system: modules, time, and the stage window.
// The Win32 edge serves it (host_win32_platform.h); unit tests, with a fake.
#include <string>

#include "xtra_abi.h"

namespace kxhost {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  // Finds the five exports of the module at `path`; the module stays loaded.
  virtual bool LoadModule(const std::string& path, ModuleExports* entry,
                          std::string* error) = 0;
  // Lets time pass while window messages are dispatched.
  virtual void Wait(int milliseconds) = 0;
  // The stage window's handle; null when there is none.
  virtual void* StageHandle() = 0;
};

}  // namespace kxhost
