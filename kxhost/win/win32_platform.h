#pragma once
// The interpreter's platform on Win32: LoadLibraryA, a message pump, the stage window and
// processes started by CreateProcessA.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "host_win32_platform.h"
#include "platform.h"
#include "scoped_win.h"
#include "stage_window.h"

namespace kxhost {

class Win32Platform : public Platform {
 public:
  Win32Platform() = default;
  // Processes still running are left running; their handles are closed.
  ~Win32Platform() override = default;

  bool LoadModule(const std::string& path, ModuleExports* entry, std::string* error) override;
  void Wait(int milliseconds) override;
  void* StageHandle() override { return stage_.Handle(); }
  bool ShowStage(bool show, int width, int height, std::string* error) override;
  bool DestroyStage(std::string* error) override;
  bool Spawn(const std::string& name, const std::vector<std::string>& commandLine,
             std::string* error) override;
  bool WaitExit(const std::string& name, int milliseconds, int32_t* exitCode,
                std::string* error) override;
  bool Kill(const std::string& name, std::string* error) override;
  bool WaitWindow(const std::string& title, int milliseconds, std::string* error) override;
  bool CloseWindow(const std::string& title, std::string* error) override;
  bool MeasureResources(Resources* out, std::string* error) override;
  bool StageChildRect(const std::string& title, int32_t place[4], bool* visible,
                      std::string* error) override;
  bool ReadStage(const int32_t area[4], std::vector<uint32_t>* pixels,
                 std::string* error) override;

 private:
  StageWindowHost stage_;
  std::map<std::string, kx::win::UniqueProcessInfo> processes_;
  Win32HostPlatform modules_;  // keeps them loaded: instances may outlive the script's objects
};

}  // namespace kxhost
