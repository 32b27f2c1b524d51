// The native side of module_access.h: the module's logic linked in, and ClaimName and
// CloseName over a namespace of names that counts its holders.
#include <map>
#include <string>

#include "interface_object.h"
#include "module_access.h"
#include "name_claim.h"
#include "native_names.h"

namespace {

KxResult GetClassForm(const KxGuid* classId, uint32_t* size, kx::CreateRoutine* create,
                      kx::DestroyRoutine* destroy) {
  return kx::GetClassForm(kx::kModuleClasses, classId, size, create, destroy);
}
KxResult GetInterface(void* instance, const KxGuid* classId, const KxGuid* iid, void** out) {
  return kx::GetInterface(kx::kModuleClasses, instance, classId, iid, out);
}
KxResult GetClassInfo(HostAllocator* allocator, kx::ClassInfoRecord** out) {
  return kx::GetClassInfo(kx::kModuleClasses, allocator, out);
}
KxResult GetClassObject(void*, void*, void*) { return kx::kErrNoClass; }

}  // namespace

const ModuleEntries& Module() {
  static const ModuleEntries entries = {GetClassForm, GetInterface, GetClassInfo,
                                        GetClassObject, kx::CanUnloadNow};
  return entries;
}

NativeNames& Names() {
  static NativeNames names;
  return names;
}

bool NameExists(const char* name) { return Names().holders[name] > 0; }

void* HoldElsewhere(const char* name) {
  ++Names().holders[name];
  return new std::string(name);
}

void LetGo(void* holder) {
  auto* name = static_cast<std::string*>(holder);
  --Names().holders[*name];
  delete name;
}

namespace kx {

void* ClaimName(const char* name) {
  NativeNames& names = Names();
  names.log.push_back(std::string("claim ") + name);
  if (names.holders[name] > 0) return nullptr;
  ++names.holders[name];
  return new std::string(name);
}

void CloseName(void* handle) {
  auto* name = static_cast<std::string*>(handle);
  Names().log.push_back("close " + *name);
  --Names().holders[*name];
  delete name;
}

}  // namespace kx
