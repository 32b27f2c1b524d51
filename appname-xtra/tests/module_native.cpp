// The native side of module_access.h: the module's logic linked in, and ClaimName and
// CloseName over a namespace of names that counts its holders.
#include <map>
#include <string>

#include "class_table.h"
#include "module_access.h"
#include "name_claim.h"
#include "native_names.h"

const ModuleExports& Module() {
  static const ModuleExports exports = kx::ModuleClassesExports();
  return exports;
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
