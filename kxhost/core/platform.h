#pragma once
// What the interpreter needs of the operating system: modules, the stage, time and other
// processes. kxhost.exe serves it with Win32; unit tests with a fake.
#include <cstdint>
#include <string>
#include <vector>

#include "xtra_abi.h"

namespace kxhost {

class Platform {
 public:
  virtual ~Platform() = default;
  // Finds the five exports of the module at `path`; the module stays loaded.
  virtual bool LoadModule(const std::string& path, ModuleExports* entry,
                          std::string* error) = 0;
  // Lets time pass while window messages are dispatched.
  virtual void Wait(int milliseconds) = 0;
  // The stage window's handle, the window made on first use; null when there is none.
  virtual void* StageHandle() = 0;
  virtual bool ShowStage(bool show, int width, int height, std::string* error) = 0;
  // Destroys the stage window under whatever holds its handle; the next use makes a new one.
  virtual bool DestroyStage(std::string* error) {
    *error = "this platform has no windows";
    return false;
  }
  // Other processes, known to the script by a name of its choosing.
  virtual bool Spawn(const std::string& name, const std::vector<std::string>& commandLine,
                     std::string* error) = 0;
  virtual bool WaitExit(const std::string& name, int milliseconds, int32_t* exitCode,
                        std::string* error) = 0;
  virtual bool Kill(const std::string& name, std::string* error) = 0;
  // Waits for a visible top-level window whose title contains `title`.
  virtual bool WaitWindow(const std::string& title, int milliseconds, std::string* error) = 0;
  // Asks that window to close, as its close box would (WM_CLOSE).
  virtual bool CloseWindow(const std::string& title, std::string* error) = 0;
  // The place of a window inside the stage (a descendant whose title is `title`), in the
  // stage's client coordinates, and whether it is visible. False when there is none.
  // What the process holds of the system, for long runs that look for leaks.
  struct Resources {
    int64_t handles = 0;    // kernel handles
    int64_t windows = 0;    // windows of the process, top-level and children
    int64_t privateKb = 0;  // committed private memory
    int64_t threads = 0;
  };
  virtual bool MeasureResources(Resources* out, std::string* error) {
    (void)out;
    *error = "this platform does not count its resources";
    return false;
  }
  virtual bool StageChildRect(const std::string& title, int32_t place[4], bool* visible,
                              std::string* error) {
    (void)title, (void)place, (void)visible;
    *error = "this platform has no windows";
    return false;
  }
  // What the screen shows over part of the stage's client area (left, top, right,
  // bottom), as 0x00RRGGBB values, top row first.
  virtual bool ReadStage(const int32_t area[4], std::vector<uint32_t>* pixels,
                         std::string* error) {
    (void)area, (void)pixels;
    *error = "this platform has no screen";
    return false;
  }
};

}  // namespace kxhost
