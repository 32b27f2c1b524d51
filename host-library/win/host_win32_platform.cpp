/*
 * Loads modules and lets time pass on Win32 while the thread's windows stay served. LoadModule
 * keeps a module's handle only after every export was found. Wait runs the pump without a handle,
 * so time alone ends it.
 */
#include "host_win32_platform.h"

#include <cstdio>

namespace kxhost {

bool LoadModuleExports(const std::string& path, ModuleExports* entry, HMODULE* loaded,
                       std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    char code[48];
    // The error code is read before the message is built, since later calls could overwrite it.
    std::snprintf(code, sizeof code, " (LoadLibraryA: error %lu)", GetLastError());
    *error = "cannot load " + path + code;
    return false;
  }
  unsigned missing = FindModuleExports(
      [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); },
      entry);
  // Bit i stands for export name i: a value of 5 has bits 0 and 2 set and lists the first and
  // third names.
  if (missing) {
    std::string names;
    for (unsigned i = 0; i < 5; ++i)
      if (missing & 1u << i) names += std::string(names.empty() ? "" : ", ") + kModuleExportNames[i];
    *error = path + " does not export " + names;
    FreeLibrary(module);
    return false;
  }
  *loaded = module;
  return true;
}

bool PumpMessagesUntil(HANDLE handle, DWORD milliseconds) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Unsigned subtraction holds across the tick counter's wrap: from FFFFFFF0 to 00000010 gives
    // 32 ms.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    DWORD result = MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE,
                                             milliseconds - elapsed, QS_ALLINPUT);
    // Without a handle this same result means that a message arrived, so the handle is tested too;
    // the loop then goes round to dispatch it.
    if (handle && result == WAIT_OBJECT_0) return true;
    if (result == WAIT_FAILED) return false;
  }
}

bool Win32HostPlatform::LoadModule(const std::string& path, ModuleExports* entry,
                                   std::string* error) {
  HMODULE module = nullptr;
  if (!LoadModuleExports(path, entry, &module, error)) return false;
  modules_.push_back(module);
  return true;
}

void Win32HostPlatform::Wait(int milliseconds) {
  PumpMessagesUntil(nullptr, milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

}  // namespace kxhost
