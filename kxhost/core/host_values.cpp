/*
 * Carries out the HostValues entries by checking the pointers, asking the ValueStore, and turning
 * its yes or no into a result code. A null pointer, an unknown symbol or a copy that CopyBounded
 * refuses gives kHostInvalidArgument; a value that does not convert gives kHostValueType.
 */
#include "host_values.h"

#include <string>

#include "host_results.h"

namespace kxhost {
namespace host_values {

KxResult TextToSymbol(ValueStore& store, const char* text, HostSymbol* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = store.SymbolOf(text);
  return 0;
}

KxResult SymbolToText(ValueStore& store, HostSymbol symbol, char* buffer, int32_t limit) {
  std::string name;
  // The name is looked up before the buffer is considered, so an unknown symbol is refused without
  // writing to the buffer.
  if (!store.SymbolName(symbol, &name)) return kHostInvalidArgument;
  return CopyBounded(name, buffer, limit) ? 0 : kHostInvalidArgument;
}

KxResult ValueToInteger(ValueStore& store, const HostValue* value, int32_t* out) {
  if (!value || !out) return kHostInvalidArgument;
  return store.ToInteger(*value, out) ? 0 : kHostValueType;
}

KxResult ValueToFloat(ValueStore& store, const HostValue* value, double* out) {
  if (!value || !out) return kHostInvalidArgument;
  return store.ToFloat(*value, out) ? 0 : kHostValueType;
}

KxResult ValueToText(ValueStore& store, const HostValue* value, char* buffer, int32_t limit) {
  if (!value) return kHostInvalidArgument;
  std::string text;
  // Conversion comes before copying, so a value with no text form gives kHostValueType whatever
  // the buffer and limit are.
  if (!store.ToText(*value, &text)) return kHostValueType;
  return CopyBounded(text, buffer, limit) ? 0 : kHostInvalidArgument;
}

KxResult IntegerToValue(ValueStore& store, int32_t integer, HostValue* out) {
  if (!out) return kHostInvalidArgument;
  *out = store.Integer(integer);
  return 0;
}

KxResult FloatToValue(ValueStore& store, double number, HostValue* out) {
  if (!out) return kHostInvalidArgument;
  *out = store.Float(number);
  return 0;
}

KxResult TextToValue(ValueStore& store, const char* text, HostValue* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = store.Text(text);
  return 0;
}

}  // namespace host_values
}  // namespace kxhost
