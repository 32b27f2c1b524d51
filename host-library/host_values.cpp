/*
 * Gives modules integers, floating-point numbers, text and symbols from the host's values, and
 * values back from them, using the conversions ValueStore supplies. A value that does not convert
 * gives kHostValueType, while text that CopyBounded will not put in the caller's buffer gives
 * kHostInvalidArgument. The two entries that fill a text buffer also record the limit they were
 * passed.
 */
#include "host_values.h"

#include <string>

#include "host_results.h"
#include "host_tables.h"

namespace kxhost {

ValuesService::ValuesService(Host* host) { object_.Init(&kValuesOps, host, "HostValues"); }

KxResult ValuesService::TextToSymbol(const char* text, HostSymbol* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = SymbolOf(text);
  return 0;
}

KxResult ValuesService::SymbolToText(HostSymbol symbol, char* buffer, int32_t limit) {
  // Recorded before the checks, so refused calls leave their limit too.
  symbolLimits_.push_back(limit);
  std::string name;
  // Tested ahead of the lookup, so a refused symbol gives kHostFail even when the store has a name
  // for it.
  if (unspellable_.count(symbol)) return kHostFail;
  if (!SymbolName(symbol, &name)) return kHostInvalidArgument;
  return CopyBounded(name, buffer, limit) ? 0 : kHostInvalidArgument;
}

KxResult ValuesService::ValueToInteger(const HostValue* value, int32_t* out) const {
  if (!value || !out) return kHostInvalidArgument;
  return ToInteger(*value, out) ? 0 : kHostValueType;
}

KxResult ValuesService::ValueToFloat(const HostValue* value, double* out) const {
  if (!value || !out) return kHostInvalidArgument;
  return ToFloat(*value, out) ? 0 : kHostValueType;
}

KxResult ValuesService::ValueToText(const HostValue* value, char* buffer, int32_t limit) {
  // Kept even when the value turns out to be null.
  valueLimits_.push_back(limit);
  if (!value) return kHostInvalidArgument;
  std::string text;
  if (!ToText(*value, &text)) return kHostValueType;
  return CopyBounded(text, buffer, limit) ? 0 : kHostInvalidArgument;
}

KxResult ValuesService::IntegerToValue(int32_t integer, HostValue* out) const {
  if (!out) return kHostInvalidArgument;
  *out = Integer(integer);
  return 0;
}

KxResult ValuesService::FloatToValue(double number, HostValue* out) {
  if (!out) return kHostInvalidArgument;
  *out = Float(number);
  return 0;
}

KxResult ValuesService::TextToValue(const char* text, HostValue* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = Text(text);
  return 0;
}

}  // namespace kxhost
