#pragma once
// The host's platform on Win32: modules by LoadLibraryA and their undecorated exports, a
// message pump while time passes, and the stage window the program names.
#include <windows.h>

#include <string>
#include <vector>

#include "host_platform.h"

namespace kxhost {

// Loads the module and finds its five exports; the module stays loaded (its instances may
// outlive whatever holds them). False, and the module let go, when one is missing.
bool LoadModuleExports(const std::string& path, ModuleExports* entry, HMODULE* loaded,
                       std::string* error);
// Dispatches window messages until `handle` is signalled or `milliseconds` have passed
// (only the time, with no handle); true when it was signalled.
bool PumpMessagesUntil(HANDLE handle, DWORD milliseconds);

class Win32HostPlatform : public HostPlatform {
 public:
  bool LoadModule(const std::string& path, ModuleExports* entry, std::string* error) override;
  void Wait(int milliseconds) override;
  void* StageHandle() override { return stage_; }
  void SetStage(HWND stage) { stage_ = stage; }

 private:
  HWND stage_ = nullptr;
  std::vector<HMODULE> modules_;
};

}  // namespace kxhost
