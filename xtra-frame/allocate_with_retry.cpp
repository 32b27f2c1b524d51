#include "allocate_with_retry.h"

#include <new>

namespace kx {

void* AllocateWithRetry(uint32_t size, HostAllocator* allocator) {
  for (;;) {
    if (void* block = allocator->ops->allocate(allocator, size)) return block;
    std::new_handler handler = std::get_new_handler();  // reads it, leaves it installed
    if (!handler) return nullptr;
    try {
      handler();
    } catch (...) {
      return nullptr;
    }
  }
}

}  // namespace kx
