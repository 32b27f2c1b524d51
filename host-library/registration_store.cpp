/*
 * Keeps registered values as typed byte arrays and turns GUIDs and values into text. Put settles
 * the length of what a module hands in, so that readers can go by the stored byte count alone.
 * Lookups are linear scans, for entries by module and both IDs, for values by exact key.
 */
#include "registration_store.h"

#include <cstdio>
#include <cstring>

#include "host_results.h"

namespace kxhost {

const RegistryValue* RegistryEntry::Find(const std::string& key) const {
  for (const auto& value : values)
    if (value.first == key) return &value.second;
  return nullptr;
}

// Gives false both for a missing key and for a value of another type, and leaves *out as it was in
// either case.
bool RegistryEntry::Text(const std::string& key, std::string* out) const {
  const RegistryValue* value = Find(key);
  if (!value || value->type != kRegistryTypeText) return false;
  out->assign(value->bytes.begin(), value->bytes.end());
  return true;
}

RegistryEntry& RegistrationStore::Entry(int module, const KxGuid& classId,
                                        const KxGuid& interfaceId) {
  for (RegistryEntry& entry : entries_)
    if (entry.module == module && entry.classId == classId && entry.interfaceId == interfaceId)
      return entry;
  // Growing a deque at its end leaves references to its elements valid, which callers that keep
  // the returned reference depend on.
  entries_.emplace_back();
  RegistryEntry& entry = entries_.back();
  entry.module = module;
  entry.classId = classId;
  entry.interfaceId = interfaceId;
  return entry;
}

KxResult RegistrationStore::Put(RegistryEntry& entry, uint32_t type, const void* value,
                                uint32_t size, const char* key) {
  // A null value passes only as an empty one: size 0 and a type that is neither text nor integer,
  // since those two read from the pointer even at size 0.
  if (!key || (!value && (size != 0 || type == kRegistryTypeText ||
                          type == kRegistryTypeInteger)))
    return kHostInvalidArgument;
  RegistryValue stored;
  stored.type = type;
  const auto* bytes = static_cast<const uint8_t*>(value);
  if (type == kRegistryTypeText) {
    size_t length = size == 0 ? std::strlen(static_cast<const char*>(value))
                              : strnlen(static_cast<const char*>(value), size);
    stored.bytes.assign(bytes, bytes + length);
  } else {
    uint32_t length = (type == kRegistryTypeInteger && size == 0) ? 4 : size;
    if (length) stored.bytes.assign(bytes, bytes + length);
  }
  for (auto& existing : entry.values) {
    if (existing.first == key) {
      // Overwriting in place keeps the key at its first position.
      existing.second = stored;
      return 0;
    }
  }
  entry.values.emplace_back(key, stored);
  return 0;
}

std::string GuidText(const KxGuid& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

bool ParseGuid(const std::string& text, KxGuid* out) {
  // {8-4-4-4-12}, braces optional
  std::string t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
    return false;
  std::string hex;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    char c = t[i];
    // Checking each digit here keeps std::stoul from throwing, and *out unwritten on bad text.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
    hex += c;
  }
  // Offsets count hex digits with the hyphens gone: data4[7] comes from digits 30 and 31 of 0 to
  // 31.
  auto field = [&](size_t at, size_t digits) {
    return static_cast<uint32_t>(std::stoul(hex.substr(at, digits), nullptr, 16));
  };
  out->data1 = field(0, 8);
  out->data2 = static_cast<uint16_t>(field(8, 4));
  out->data3 = static_cast<uint16_t>(field(12, 4));
  for (int i = 0; i < 8; ++i) out->data4[i] = static_cast<uint8_t>(field(16 + 2 * i, 2));
  return true;
}

std::string DescribeRegistryValue(const RegistryValue& value) {
  char buffer[32];
  if (value.type == kRegistryTypeText) {
    std::string text = "\"";
    for (uint8_t c : value.bytes) {
      if (c == '\n') text += "\\n";
      else if (c == '\r') text += "\\r";
      else if (c == '"' || c == '\\') { text += '\\'; text += static_cast<char>(c); }
      else text += static_cast<char>(c);
    }
    return text + "\"";
  }
  // Four bytes of any non-text type print as a signed number: FF FF FF FF gives -1.
  if (value.bytes.size() == 4) {
    int32_t integer;
    std::memcpy(&integer, value.bytes.data(), 4);
    std::snprintf(buffer, sizeof buffer, "%d", integer);
    return buffer;
  }
  // Other sizes print as hex pairs, as in <01 AB>, and no bytes as <>.
  std::string bytes;
  for (uint8_t b : value.bytes) {
    std::snprintf(buffer, sizeof buffer, bytes.empty() ? "%02X" : " %02X", b);
    bytes += buffer;
  }
  return "<" + bytes + ">";
}

}  // namespace kxhost
