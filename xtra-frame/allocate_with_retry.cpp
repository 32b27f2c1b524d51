#include "allocate_with_retry.h"

#include <new>

namespace kx {

void* AllocateWithRetry(uint32_t size, HostAllocator* allocator) {
  for (;;) {
    if (void* block = allocator->ops->allocate(allocator, size)) return block;
    std::new_handler handler = std::get_new_handler();  // reads it, leaves it installed
    if (!handler) return nullptr;
#if __cpp_exceptions
    try {
      handler();
    } catch (...) {
      return nullptr;
    }
#else
    handler();  // built without exceptions (the disc's way), a handler cannot throw
#endif
  }
}

}  // namespace kx
