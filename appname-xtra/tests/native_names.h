#pragma once
// The fake namespace of names behind the native ClaimName and CloseName.
#include <map>
#include <string>
#include <vector>

struct NativeNames {
  std::map<std::string, int> holders;
  std::vector<std::string> log;  // "claim NAME" and "close NAME", in order
};
NativeNames& Names();
