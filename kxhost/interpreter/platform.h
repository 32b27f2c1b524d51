#pragma once
// What the interpreter needs of the operating system beyond a session's (modules, time,
// the stage): the stage shown and destroyed, other processes, windows and the screen.
// kxhost.exe serves it with Win32; unit tests with a fake.
#include <cstdint>
#include <string>
#include <vector>

#include "host_platform.h"

namespace kxhost {

class Platform : public HostPlatform {
 public:
  // The stage window made (on first use) and shown with that client size, or hidden.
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
  // The place of a window inside the stage (a descendant whose title is `title`), in the
  // stage's client coordinates, and whether it is visible. False when there is none.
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
