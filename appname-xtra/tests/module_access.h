#pragma once
// What the KXCOMM tests drive: the module's five entry points and the names it claims.
// Natively the entry points are the frame over KXCOMM's class table and names are a fake
// namespace; under Wine they are the real KXCOMM.x32 and real Windows mutexes.
#include "xtra_abi.h"

const ModuleExports& Module();

// Whether any holder has the name, asked without taking it.
bool NameExists(const char* name);
// Another holder (not the Xtra) takes the name, and gives it back.
void* HoldElsewhere(const char* name);
void LetGo(void* holder);
