#pragma once
// The host's values and symbols. A HostValue is 8 bytes the Xtras only copy; this store
// gives them meaning: word 0 is a tag (all zero is void), word 1 the integer itself, or
// the index of a float or text kept here, or a symbol number. Texts and floats live as
// long as the store (a script's run), so a value copied anywhere stays readable.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_abi.h"

namespace kxhost {

enum class ValueKind { Void, Integer, Float, Text, Symbol, Invalid };

class ValueStore {
 public:
  HostValue Void() const { return HostValue{{0, 0}}; }
  HostValue Integer(int32_t integer) const;
  HostValue Float(double number);
  HostValue Text(const std::string& text);
  HostValue Symbol(const std::string& name);

  ValueKind KindOf(const HostValue& value) const;
  // Each gives false when the value is not of a kind that converts.
  bool ToInteger(const HostValue& value, int32_t* out) const;  // integers only
  bool ToFloat(const HostValue& value, double* out) const;     // floats and integers
  bool ToText(const HostValue& value, std::string* out) const; // texts only

  // Symbols compare without regard to letter case, as script names do; the first
  // spelling seen is the one kept. Symbol 0 is never handed out.
  HostSymbol SymbolOf(const std::string& name);
  // From now on each spelling is a symbol of its own, as a host whose names keep their
  // case would have it: what compares names ignoring case is then the Xtra alone.
  void DistinguishSpellings() { distinguishSpellings_ = true; }
  bool SymbolName(HostSymbol symbol, std::string* out) const;

  bool Equal(const HostValue& a, const HostValue& b) const;
  std::string Describe(const HostValue& value) const;  // 42, 1.5, "text", #name, void

 private:
  std::vector<double> floats_;
  std::vector<std::string> texts_;
  std::vector<std::string> symbolNames_;               // symbol n is symbolNames_[n - 1]
  std::unordered_map<std::string, HostSymbol> symbols_; // by lowered name (or as spelt)
  bool distinguishSpellings_ = false;
};

// Copies text into a caller's buffer of `limit` bytes, terminating zero included; a text
// longer than limit - 1 bytes is cut. False, and nothing written, without room for the zero.
bool CopyBounded(const std::string& text, char* buffer, int32_t limit);

std::string Lowered(const std::string& text);  // A-Z folded, other bytes unchanged

}  // namespace kxhost
