#include "process_resources.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "scoped_win.h"
#include "win32_platform.h"

namespace kxhost {

namespace {

// Kernel handles, found by asking about every handle value in turn (Wine hands them out
// from 4 up, in steps of 4), until 16384 values in a row past the last one found are free.
int64_t OpenHandles() {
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

int64_t PrivateCommittedKb() {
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

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
  ++*reinterpret_cast<int64_t*>(counter);
  return TRUE;
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM counter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) {
    ++*reinterpret_cast<int64_t*>(counter);
    EnumChildWindows(window, CountChild, counter);  // every descendant, once
  }
  return TRUE;
}

int64_t OwnWindows() {
  int64_t count = 0;
  EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

int64_t OwnThreads() {
  kx::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int64_t count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  return count;
}

}  // namespace

Platform::Resources MeasureProcessResources() {
  Platform::Resources now;
  now.threads = OwnThreads();  // first: its snapshot handle is closed before the probe
  now.handles = OpenHandles();
  now.windows = OwnWindows();
  now.privateKb = PrivateCommittedKb();
  return now;
}

bool Win32Platform::MeasureResources(Resources* out, std::string*) {
  *out = MeasureProcessResources();
  return true;
}

}  // namespace kxhost
