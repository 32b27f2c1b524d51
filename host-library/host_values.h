#pragma once
// HostValues: the value store as the Xtras reach it. Null pointers and values that do not
// convert are refused with a result code, never followed. Every text limit an Xtra passes
// is kept, for the tests that must see the buffer it offered.
#include <cstdint>
#include <set>
#include <vector>

#include "host_abi.h"
#include "host_object.h"
#include "value_store.h"

namespace kxhost {

class ValuesService : public ValueStore {
 public:
  explicit ValuesService(Host* host);

  HostValues* HandOut() { return object_.HandOut(); }
  const HostValues* Face() const { return &object_.face; }  // what HandOut gives, uncounted
  int References() const { return object_.references; }

  // Symbol-to-text refuses this symbol (kHostFail), as for a name the host cannot spell.
  void RefuseSymbolText(HostSymbol symbol) { unspellable_.insert(symbol); }

  const std::vector<int32_t>& SymbolTextLimits() const { return symbolLimits_; }
  const std::vector<int32_t>& ValueTextLimits() const { return valueLimits_; }

  // The entries of HostValues.
  KxResult TextToSymbol(const char* text, HostSymbol* out);
  KxResult SymbolToText(HostSymbol symbol, char* buffer, int32_t limit);
  KxResult ValueToInteger(const HostValue* value, int32_t* out) const;
  KxResult ValueToFloat(const HostValue* value, double* out) const;
  KxResult ValueToText(const HostValue* value, char* buffer, int32_t limit);
  KxResult IntegerToValue(int32_t integer, HostValue* out) const;
  KxResult FloatToValue(double number, HostValue* out);
  KxResult TextToValue(const char* text, HostValue* out);

 private:
  HostObject<HostValues> object_;
  std::set<HostSymbol> unspellable_;
  std::vector<int32_t> symbolLimits_, valueLimits_;
};

}  // namespace kxhost
