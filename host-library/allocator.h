#pragma once
// HostAllocator: the blocks the Xtras ask for. It fills each new block with kFreshByte so
// that bytes an Xtra hands back unwritten show, keeps every request for the tests that
// must see one, and refuses on demand as when memory runs out.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class AllocatorService {
 public:
  static constexpr uint8_t kFreshByte = 0xCD;

  explicit AllocatorService(Host* host);
  ~AllocatorService();  // blocks not given back go with the host; the counts have told
  AllocatorService(const AllocatorService&) = delete;
  AllocatorService& operator=(const AllocatorService&) = delete;

  HostAllocator* Face() { return &object_.face; }  // lent through instance headers

  void* Allocate(uint32_t size);
  // A block it did not hand out, or one already freed, is a fault and stays untouched.
  void Free(void* block);

  // The next `count` requests fail; a negative count: every request from now on.
  void FailAllocations(int count) { failNext_ = count; }
  // The n-th request from now fails, that one alone; 0 or less takes the plan back.
  void FailAllocationAt(int n) { failAt_ = n; }

  const std::vector<uint32_t>& Requests() const { return requests_; }  // every size asked
  int Frees() const { return frees_; }                                 // free calls, all
  int LiveBlocks() const { return static_cast<int>(blocks_.size()); }
  // The size of a live block of this allocator's; false for any other pointer.
  bool SizeOf(const void* block, uint32_t* size) const;

 private:
  HostObject<HostAllocator> object_;
  std::unordered_map<void*, uint32_t> blocks_;
  std::vector<uint32_t> requests_;
  int frees_ = 0;
  int failNext_ = 0;
  int failAt_ = 0;
};

}  // namespace kxhost
