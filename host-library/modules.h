#pragma once
// The modules the host loaded: their classes, read from the class information and each
// class's form, and their registration.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_abi.h"
#include "xtra_abi.h"

namespace kxhost {

class Host;

struct ClassForm {
  int module = 0;
  KxGuid classId{};
  uint32_t classVersion = 0;
  std::vector<KxGuid> interfaces;  // in the order of the class-information list
  uint32_t instanceSize = 0;
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
};

struct Module {
  int index = 0;
  std::string name;
  ModuleExports entry{};
  std::vector<ClassForm> classes;
};

class ModuleService {
 public:
  explicit ModuleService(Host* host) : host_(host) {}

  // Reads the module's classes (class information, then each class form) and runs Register
  // on every registration class. Non-zero: the failing step's result, with *error saying
  // which step; a module whose classes do not read is not kept, one whose registration
  // failed is (its instances may be alive).
  KxResult Add(const std::string& name, const ModuleExports& entry, Module** out,
               std::string* error);
  const std::vector<std::unique_ptr<Module>>& List() const { return modules_; }
  const Module& Of(const ClassForm& form) const { return *modules_[form.module]; }
  const ClassForm* FindClass(const KxGuid& classId) const;

 private:
  KxResult ReadClasses(Module* module, std::string* error);
  KxResult Register(Module* module, std::string* error);

  Host* host_;
  std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace kxhost
