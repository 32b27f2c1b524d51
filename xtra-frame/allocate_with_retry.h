#pragma once
#include <cstdint>

#include "host_abi.h"

namespace kx {

// Allocates from the host, calling the process's new-handler between attempts as
// operator new does, so that a handler that frees memory gets its chance. Null when the
// host has nothing and no handler is installed, or the handler gives up by throwing
// (the exception is not let out: it would cross into the host).
void* AllocateWithRetry(uint32_t size, HostAllocator* allocator);

}  // namespace kx
