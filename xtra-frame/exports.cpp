// The five entry points over the module's class table, compiled into each Xtra (and into
// programs that link an Xtra's classes in) with its own kx::kModuleClasses. windows.h is
// left out on purpose: it declares DllGetClassObject and DllCanUnloadNow with COM's types,
// and these definitions keep to the host's contract (xtra_abi.h).
#include "class_table.h"
#include "interface_object.h"

using kx::kModuleClasses;

extern "C" {

KxResult KX_CALL DllGetClassForm(const KxGuid* classId, uint32_t* instanceSize,
                                 CreateRoutine* create, DestroyRoutine* destroy) {
  return kx::GetClassForm(kModuleClasses, classId, instanceSize, create, destroy);
}

KxResult KX_CALL DllGetInterface(void* instance, const KxGuid* classId, const KxGuid* iid,
                                 void** out) {
  return kx::GetInterface(kModuleClasses, instance, classId, iid, out);
}

KxResult KX_CALL DllGetClassInfo(HostAllocator* allocator, ClassInfoRecord** out) {
  return kx::GetClassInfo(kModuleClasses, allocator, out);
}

// The module offers no class objects.
KxResult KX_CALL DllGetClassObject(void*, void*, void*) { return kx::kErrNoClass; }

KxResult KX_CALL DllCanUnloadNow() { return kx::CanUnloadNow(); }

}  // extern "C"

namespace kx {

ModuleExports ModuleClassesExports() {
  return {DllGetClassForm, DllGetInterface, DllGetClassInfo, DllGetClassObject, DllCanUnloadNow};
}

}  // namespace kx
