// The Windows side of module_access.h: the real KXCOMM.x32, found by its undecorated
// export names, and real named mutexes.
#include <windows.h>

#include <cstdlib>
#include <cstdio>

#include "module_access.h"

namespace {

template <class Fn>
void Bind(Fn& fn, HMODULE module, const char* name) {
  FARPROC entry = GetProcAddress(module, name);
  if (!entry) {
    std::fprintf(stderr, "KXCOMM.x32 does not export %s\n", name);
    std::abort();
  }
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(entry));  // the export's real type
}

}  // namespace

const ModuleEntries& Module() {
  static const ModuleEntries entries = [] {
    HMODULE module = LoadLibraryA(KXCOMM_PATH);
    if (!module) {
      std::fprintf(stderr, "cannot load %s: error %lu\n", KXCOMM_PATH, GetLastError());
      std::abort();
    }
    ModuleEntries e;
    Bind(e.getClassForm, module, "DllGetClassForm");
    Bind(e.getInterface, module, "DllGetInterface");
    Bind(e.getClassInfo, module, "DllGetClassInfo");
    Bind(e.getClassObject, module, "DllGetClassObject");
    Bind(e.canUnloadNow, module, "DllCanUnloadNow");
    return e;
  }();
  return entries;
}

bool NameExists(const char* name) {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

void* HoldElsewhere(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

void LetGo(void* holder) { CloseHandle(holder); }
