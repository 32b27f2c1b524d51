#pragma once
// The host's own failure codes (COM's), as the host interfaces and kxhost's steps give them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "host_abi.h"

namespace kxhost {

constexpr KxResult kHostNoInterface = static_cast<KxResult>(0x80004002);
constexpr KxResult kHostFail = static_cast<KxResult>(0x80004005);
constexpr KxResult kHostValueType = static_cast<KxResult>(0x80020005);  // not of that kind
constexpr KxResult kHostInvalidArgument = static_cast<KxResult>(0x80070057);
constexpr KxResult kHostNoClass = static_cast<KxResult>(0x80040154);

// A result code as messages write it: 0x80004005.
inline std::string ResultText(KxResult result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(result));
  return text;
}

}  // namespace kxhost
