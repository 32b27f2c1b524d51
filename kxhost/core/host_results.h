#pragma once
// The host's own failure codes (COM's), as the host interfaces and kxhost's steps give them.
#include "host_abi.h"

namespace kxhost {

constexpr KxResult kHostNoInterface = static_cast<KxResult>(0x80004002);
constexpr KxResult kHostFail = static_cast<KxResult>(0x80004005);
constexpr KxResult kHostInvalidArgument = static_cast<KxResult>(0x80070057);
constexpr KxResult kHostNoClass = static_cast<KxResult>(0x80040154);

}  // namespace kxhost
