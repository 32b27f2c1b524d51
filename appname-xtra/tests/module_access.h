#pragma once
// What the KXCOMM tests drive: the module's five entry points and the names it claims.
// Natively the entry points are the frame over KXCOMM's class table and names are a fake
// namespace; under Wine they are the real KXCOMM.x32 and real Windows mutexes.
#include "class_table.h"
#include "host_abi.h"

struct ModuleEntries {
  KxResult(KX_CALL* getClassForm)(const KxGuid* classId, uint32_t* size,
                                  kx::CreateRoutine* create, kx::DestroyRoutine* destroy);
  KxResult(KX_CALL* getInterface)(void* instance, const KxGuid* classId, const KxGuid* iid,
                                  void** out);
  KxResult(KX_CALL* getClassInfo)(HostAllocator* allocator, kx::ClassInfoRecord** out);
  KxResult(KX_CALL* getClassObject)(void*, void*, void*);
  KxResult(KX_CALL* canUnloadNow)();
};
const ModuleEntries& Module();

// Whether any holder has the name, asked without taking it.
bool NameExists(const char* name);
// Another holder (not the Xtra) takes the name, and gives it back.
void* HoldElsewhere(const char* name);
void LetGo(void* holder);
