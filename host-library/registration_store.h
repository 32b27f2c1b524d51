#pragma once
// What modules registered: one entry per (module, class, interface), each a dictionary of
// typed values by key. Each module also has a dictionary of its own (zero IDs), the one
// the host passes to Register as the Xtra's dictionary.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "host_abi.h"

namespace kxhost {


struct RegistryValue {
  uint32_t type = 0;
  std::vector<uint8_t> bytes;  // text without its terminating zero; integers little-endian
};

struct RegistryEntry {
  int module = 0;
  KxGuid classId{};
  KxGuid interfaceId{};
  std::vector<std::pair<std::string, RegistryValue>> values;  // in the order first put

  const RegistryValue* Find(const std::string& key) const;  // keys match exactly
  bool Text(const std::string& key, std::string* out) const;
};

class RegistrationStore {
 public:
  // The entry for these IDs, made on first request. Entries never move or go away.
  RegistryEntry& Entry(int module, const KxGuid& classId, const KxGuid& interfaceId);
  // Type 9 is text read up to its zero, size 0 taking its length; type 3 with size 0 is a
  // 32-bit integer; any other type keeps `size` bytes. A later put of a key replaces it.
  KxResult Put(RegistryEntry& entry, uint32_t type, const void* value, uint32_t size,
               const char* key);
  const std::deque<RegistryEntry>& Entries() const { return entries_; }

 private:
  std::deque<RegistryEntry> entries_;
};

std::string GuidText(const KxGuid& guid);  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
bool ParseGuid(const std::string& text, KxGuid* out);
std::string DescribeRegistryValue(const RegistryValue& value);

}  // namespace kxhost
