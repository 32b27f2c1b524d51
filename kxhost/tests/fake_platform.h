/*
 * Answers module, process and window requests from their arguments alone, so tests run without
 * touching the system. Loads, spawns and waited milliseconds are recorded in plain members that a
 * test can read back.
 */
#pragma once
// A platform for the core's unit tests: modules come from a table of names (KXTEST is the
// test Xtra); processes and windows are scripted answers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "test_xtra.h"

namespace kxhost {

class FakePlatform : public Platform {
 public:
  bool LoadModule(const std::string& path, ModuleExports* entry, std::string* error) override {
    loads.push_back(path);
    // The match is a case-sensitive substring of the path, and a refused path has already been
    // recorded in loads.
    if (path.find("KXTEST") == std::string::npos) {
      *error = "cannot load " + path;
      return false;
    }
    *entry = TestXtraEntryPoints();
    return true;
  }
  void Wait(int milliseconds) override { waited += milliseconds; }
  void* StageHandle() override { return stage; }
  bool ShowStage(bool, int, int, std::string*) override { return true; }
  bool Spawn(const std::string& name, const std::vector<std::string>& line, std::string*) override {
    // Only the program is kept, as in a:C:\disc\Autorun.exe, so line must hold at least one
    // element.
    spawned.push_back(name + ":" + line[0]);
    return true;
  }
  bool WaitExit(const std::string& name, int, int32_t* code, std::string* error) override {
    if (name == "stuck") {
      *error = "process stuck is still running";
      return false;
    }
    *code = 7;
    return true;
  }
  bool Kill(const std::string&, std::string*) override { return true; }
  bool WaitWindow(const std::string& title, int, std::string* error) override {
    if (title == "shown") return true;
    *error = "no window";
    return false;
  }
  bool CloseWindow(const std::string& title, std::string* error) override {
    // Nothing is closed: shown still counts as shown afterwards.
    return WaitWindow(title, 0, error);
  }

  std::vector<std::string> loads, spawned;
  int waited = 0;
  // Non-null but no real window, so it must not be dereferenced.
  void* stage = reinterpret_cast<void*>(0x1234);
};

}  // namespace kxhost
