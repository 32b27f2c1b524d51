// The Windows side of module_access.h: the real KXCOMM.x32, found by its undecorated
// export names, and real named mutexes.
#include <windows.h>

#include <cstdlib>
#include <cstdio>

#include "module_access.h"

const ModuleExports& Module() {
  static const ModuleExports exports = [] {
    HMODULE module = LoadLibraryA(KXCOMM_PATH);
    if (!module) {
      std::fprintf(stderr, "cannot load %s: error %lu\n", KXCOMM_PATH, GetLastError());
      std::abort();
    }
    ModuleExports found;
    unsigned missing = FindModuleExports(
        [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); },
        &found);
    // Bit i of missing stands for kModuleExportNames[i], and the shift binds tighter than the
    // mask: a value of 4 names entry 2. The first absent export ends the test program.
    for (unsigned i = 0; i < 5; ++i) {
      if (!(missing & 1u << i)) continue;
      std::fprintf(stderr, "KXCOMM.x32 does not export %s\n", kModuleExportNames[i]);
      std::abort();
    }
    return found;
  }();
  return exports;
}

bool NameExists(const char* name) {
  // Opening never creates the mutex, and the handle is closed at once, since an open handle would
  // itself keep the name alive.
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

// The mutex is created unowned: the name lasts as long as some handle to it is open, so LetGo only
// has to close this one.
void* HoldElsewhere(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

void LetGo(void* holder) { CloseHandle(holder); }
