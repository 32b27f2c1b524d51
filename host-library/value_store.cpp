/*
 * Packs script values into two words and reads them back. Making a float or text appends it to a
 * vector, and since those vectors only grow, an index given out earlier stays valid. The readers
 * go through KindOf first, which checks the mark and the range of the index, and only then use the
 * index unchecked. Symbols are interned by SymbolOf, so comparing their numbers is enough.
 */
#include "value_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kxhost {

namespace {

// The tag's top half marks a value this host made, so that stray bytes read as invalid
// rather than as some integer.
constexpr uint32_t kTagMark = 0x4B580000;
// Tags start at 1, so the bare mark with a low half of 0 names no kind and reads as invalid.
enum : uint32_t { kTagInteger = 1, kTagFloat, kTagText, kTagSymbol };

HostValue Tagged(uint32_t tag, uint32_t payload) { return HostValue{{kTagMark | tag, payload}}; }

}  // namespace

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The cast keeps the bits: -1 is stored as FFFFFFFF, and ToInteger casts it back to -1.
HostValue ValueStore::Integer(int32_t integer) const {
  return Tagged(kTagInteger, static_cast<uint32_t>(integer));
}

// Equal numbers are not shared: each call takes a new index, which is why Equal compares the
// stored floats and not the payloads.
HostValue ValueStore::Float(double number) {
  floats_.push_back(number);
  return Tagged(kTagFloat, static_cast<uint32_t>(floats_.size() - 1));
}

HostValue ValueStore::Text(const std::string& text) {
  texts_.push_back(text);
  return Tagged(kTagText, static_cast<uint32_t>(texts_.size() - 1));
}

HostValue ValueStore::Symbol(const std::string& name) { return Tagged(kTagSymbol, SymbolOf(name)); }

ValueKind ValueStore::KindOf(const HostValue& value) const {
  // Void needs both words zero. A zero tag with any other payload fails the mark test below and is
  // invalid.
  if (value.word[0] == 0 && value.word[1] == 0) return ValueKind::Void;
  if ((value.word[0] & 0xFFFF0000u) != kTagMark) return ValueKind::Invalid;
  uint32_t payload = value.word[1];
  switch (value.word[0] & 0xFFFFu) {
    case kTagInteger: return ValueKind::Integer;
    case kTagFloat: return payload < floats_.size() ? ValueKind::Float : ValueKind::Invalid;
    case kTagText: return payload < texts_.size() ? ValueKind::Text : ValueKind::Invalid;
    case kTagSymbol:
      // Symbol numbers start at 1: with three symbols the valid payloads are 1 to 3, where three
      // texts would have 0 to 2.
      return payload >= 1 && payload <= symbolNames_.size() ? ValueKind::Symbol
                                                            : ValueKind::Invalid;
    default: return ValueKind::Invalid;
  }
}

bool ValueStore::ToInteger(const HostValue& value, int32_t* out) const {
  if (KindOf(value) != ValueKind::Integer) return false;
  *out = static_cast<int32_t>(value.word[1]);
  return true;
}

bool ValueStore::ToFloat(const HostValue& value, double* out) const {
  switch (KindOf(value)) {
    // The payload is made signed before it widens; otherwise -1 would come out as 4294967295.0.
    case ValueKind::Integer: *out = static_cast<int32_t>(value.word[1]); return true;
    case ValueKind::Float: *out = floats_[value.word[1]]; return true;
    default: return false;
  }
}

bool ValueStore::ToText(const HostValue& value, std::string* out) const {
  if (KindOf(value) != ValueKind::Text) return false;
  *out = texts_[value.word[1]];
  return true;
}

HostSymbol ValueStore::SymbolOf(const std::string& name) {
  // With folding on, Play and play share the key play: the second call finds the first one's
  // number, and SymbolName goes on giving Play.
  const std::string key = distinguishSpellings_ ? name : Lowered(name);
  auto found = symbols_.find(key);
  if (found != symbols_.end()) return found->second;
  symbolNames_.push_back(name);
  // The size is read after the push, so the first name gets 1 and 0 stays free.
  HostSymbol symbol = static_cast<HostSymbol>(symbolNames_.size());
  symbols_.emplace(key, symbol);
  return symbol;
}

bool ValueStore::SymbolName(HostSymbol symbol, std::string* out) const {
  if (symbol < 1 || symbol > symbolNames_.size()) return false;
  *out = symbolNames_[symbol - 1];
  return true;
}

bool ValueStore::Equal(const HostValue& a, const HostValue& b) const {
  ValueKind kind = KindOf(a);
  // Kinds are compared before contents, so the integer 1 and the float 1.0 are not equal.
  if (kind != KindOf(b)) return false;
  switch (kind) {
    case ValueKind::Float: return floats_[a.word[1]] == floats_[b.word[1]];
    case ValueKind::Text: return texts_[a.word[1]] == texts_[b.word[1]];
    // An invalid value equals nothing, not even a copy of itself.
    case ValueKind::Invalid: return false;
    default: return a.word[1] == b.word[1];  // void, integers, symbols (interned)
  }
}

std::string ValueStore::Describe(const HostValue& value) const {
  char buffer[64];
  switch (KindOf(value)) {
    case ValueKind::Void: return "void";
    case ValueKind::Integer:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value.word[1]));
      return buffer;
    case ValueKind::Float:
      // The shortest of 15 or 17 digits that reads back as the same double.
      std::snprintf(buffer, sizeof buffer, "%.15g", floats_[value.word[1]]);
      // 0.1 survives 15 digits and stays 0.1. The sum 0.1 + 0.2 prints as 0.3, which reads back as
      // another double, so it becomes 0.30000000000000004.
      if (std::strtod(buffer, nullptr) != floats_[value.word[1]])
        std::snprintf(buffer, sizeof buffer, "%.17g", floats_[value.word[1]]);
      // A float 2 prints as 2 and gets .0 added. Finding e spares exponents such as 1e+20, and n
      // spares inf and nan.
      if (!std::strpbrk(buffer, ".en")) std::strcat(buffer, ".0");  // keep it a float
      return buffer;
    case ValueKind::Text: {
      std::string quoted = "\"";
      for (char c : texts_[value.word[1]]) {
        // Quotes and backslashes get a backslash and still reach the append at the end; the
        // control characters are replaced whole and skip it.
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') { quoted += "\\n"; continue; }
        if (c == '\r') { quoted += "\\r"; continue; }
        if (c == '\t') { quoted += "\\t"; continue; }
        quoted += c;
      }
      return quoted + "\"";
    }
    case ValueKind::Symbol: return "#" + symbolNames_[value.word[1] - 1];
    case ValueKind::Invalid: break;
  }
  std::snprintf(buffer, sizeof buffer, "<not a value: %08X %08X>", value.word[0], value.word[1]);
  return buffer;
}

bool CopyBounded(const std::string& text, char* buffer, int32_t limit) {
  if (!buffer || limit <= 0) return false;
  // One byte is set aside for the zero: with limit 4, hello becomes hel, and with limit 1 only the
  // zero is written. A cut text still gives true.
  size_t room = static_cast<size_t>(limit) - 1;
  size_t n = text.size() < room ? text.size() : room;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}

}  // namespace kxhost
