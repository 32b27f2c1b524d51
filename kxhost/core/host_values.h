#pragma once
// What the entries of HostValues do, on the host's value store; host_tables.cpp calls
// them from the interface's table. Null pointers and values that do not convert are
// refused with a result code, never followed.
#include <cstdint>

#include "host_abi.h"
#include "value_store.h"

namespace kxhost {
namespace host_values {

KxResult TextToSymbol(ValueStore& store, const char* text, HostSymbol* out);
KxResult SymbolToText(ValueStore& store, HostSymbol symbol, char* buffer, int32_t limit);
KxResult ValueToInteger(ValueStore& store, const HostValue* value, int32_t* out);
KxResult ValueToFloat(ValueStore& store, const HostValue* value, double* out);
KxResult ValueToText(ValueStore& store, const HostValue* value, char* buffer, int32_t limit);
KxResult IntegerToValue(ValueStore& store, int32_t integer, HostValue* out);
KxResult FloatToValue(ValueStore& store, double number, HostValue* out);
KxResult TextToValue(ValueStore& store, const char* text, HostValue* out);

}  // namespace host_values
}  // namespace kxhost
