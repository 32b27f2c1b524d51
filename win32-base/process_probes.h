#pragma once
// What this process holds of the system, measured so that Wine gives real figures (it reports
// 0 for GetProcessHandleCount, GetGuiResources and the private-usage counter). Shared by
// kxhost's resource counters and the benchmarks.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "scoped_win.h"

namespace kx::win {

// Kernel handles, found by asking about every handle value in turn (Wine hands them out from 4
// up, in steps of 4), until 16384 values in a row past the last one found are free.
inline int64_t OpenHandleCount() {
  constexpr uintptr_t kFreeRun = 4 * 16384;
  DWORD flags;
  int64_t count = 0;
  uintptr_t last = 0;
  for (uintptr_t value = 4; value - last <= kFreeRun && value < 0x40000000; value += 4) {
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      last = value;
    }
  }
  return count;
}

// Committed private memory in KB, walked region by region.
inline int64_t PrivateCommittedKb() {
  uint64_t bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr;
       VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < address) break;
  }
  return static_cast<int64_t>(bytes / 1024);
}

// Windows of this process, top-level and children.
inline int64_t OwnWindowCount() {
  struct Counter {
    static BOOL CALLBACK Child(HWND, LPARAM count) {
      ++*reinterpret_cast<int64_t*>(count);
      return TRUE;
    }
    static BOOL CALLBACK TopLevel(HWND window, LPARAM count) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<int64_t*>(count);
        EnumChildWindows(window, Child, count);  // every descendant, once
      }
      return TRUE;
    }
  };
  int64_t count = 0;
  EnumWindows(Counter::TopLevel, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Threads of this process, from a Toolhelp snapshot; -1 when none can be taken.
inline int64_t OwnThreadCount() {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int64_t count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  return count;
}

}  // namespace kx::win
