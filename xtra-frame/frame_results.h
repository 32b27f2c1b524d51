#pragma once
// The frame's own failure codes; every other result passes through unchanged.
#include "host_abi.h"

namespace kx {

constexpr KxResult kErrOutOfMemory = static_cast<KxResult>(0x80040002);  // the host allocator gave nothing
constexpr KxResult kErrModuleInUse = static_cast<KxResult>(0x80040003);  // an interface object still lives
constexpr KxResult kErrNoInterface = static_cast<KxResult>(0x80040004);  // the class has no such interface
constexpr KxResult kErrNoClass = static_cast<KxResult>(0x80040005);      // no such class in the table

}  // namespace kx
