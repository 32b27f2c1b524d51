// The five entry points the host looks up by name, compiled into each Xtra with its own
// class table. windows.h is left out on purpose: it declares DllGetClassObject and
// DllCanUnloadNow with COM's types, and these definitions keep to the host's contract.
#include "class_table.h"
#include "interface_object.h"

using kx::kModuleClasses;

extern "C" {

KxResult KX_CALL DllGetClassForm(const KxGuid* classId, uint32_t* instanceSize,
                                 kx::CreateRoutine* create, kx::DestroyRoutine* destroy) {
  return kx::GetClassForm(kModuleClasses, classId, instanceSize, create, destroy);
}

KxResult KX_CALL DllGetInterface(void* instance, const KxGuid* classId, const KxGuid* iid,
                                 void** out) {
  return kx::GetInterface(kModuleClasses, instance, classId, iid, out);
}

KxResult KX_CALL DllGetClassInfo(HostAllocator* allocator, kx::ClassInfoRecord** out) {
  return kx::GetClassInfo(kModuleClasses, allocator, out);
}

// The module offers no class objects.
KxResult KX_CALL DllGetClassObject(void*, void*, void*) { return kx::kErrNoClass; }

KxResult KX_CALL DllCanUnloadNow() { return kx::CanUnloadNow(); }

// Loading and unloading need no work: the table is constant data, the count starts at 0.
int KX_CALL DllMain(void*, unsigned long, void*) { return 1; }

}  // extern "C"
