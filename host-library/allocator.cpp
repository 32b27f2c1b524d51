/*
 * Serves blocks from malloc and keeps each live one in blocks_ with its size, so that Free, SizeOf
 * and the destructor act only on pointers Allocate handed out.
 */
#include "allocator.h"

#include <cstdlib>
#include <cstring>

#include "host_tables.h"

namespace kxhost {

AllocatorService::AllocatorService(Host* host) { object_.Init(&kAllocatorOps, host, "HostAllocator"); }

AllocatorService::~AllocatorService() {
  for (auto& block : blocks_) std::free(block.first);
}

void* AllocatorService::Allocate(uint32_t size) {
  requests_.push_back(size);
  // The single planned failure is tested first: with failAt_ at 3, two requests pass and the third
  // returns null without using up one of failNext_.
  if (failAt_ > 0 && --failAt_ == 0) return nullptr;
  if (failNext_ != 0) {
    if (failNext_ > 0) --failNext_;
    return nullptr;
  }
  // malloc(0) may return null, which would read as a failure, so an empty request gets one byte
  // and is recorded with size 0.
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  std::memset(block, kFreshByte, size);
  blocks_[block] = size;
  return block;
}

void AllocatorService::Free(void* block) {
  ++frees_;
  if (!block) return;
  auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    ReportFault(object_.host,
                "HostAllocator was asked to free a block it did not hand out (or one already freed)");
    return;
  }
  blocks_.erase(found);
  std::free(block);
}

bool AllocatorService::SizeOf(const void* block, uint32_t* size) const {
  auto found = blocks_.find(const_cast<void*>(block));
  if (found == blocks_.end()) return false;
  *size = found->second;
  return true;
}

}  // namespace kxhost
