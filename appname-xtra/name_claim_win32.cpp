/*
 * Claims and gives up named mutexes through the Win32 API; the handle is the only state kept
 * between the two calls.
 */
#include "name_claim.h"

#include <windows.h>

namespace kx {

#if defined(__i386__)
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12, "the 12-byte attributes CreateMutexA is given");
#endif

void* ClaimName(const char* name) {
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};  // not inherited
  HANDLE mutex = CreateMutexA(&attributes, TRUE, name);
  if (!mutex) return nullptr;
  // CreateMutexA also returns a handle for an existing name, so only the last error, read before
  // another call can change it, tells the cases apart.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

void CloseName(void* handle) { CloseHandle(handle); }

}  // namespace kx
