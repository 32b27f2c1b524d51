// Reading a module: its class information, each class's form, and the registration of
// its registration classes.
#include "modules.h"

#include <utility>

#include "host.h"
#include "host_tables.h"

namespace kxhost {

namespace {

bool IsZero(const KxGuid& guid) { return guid == KxGuid{}; }

}  // namespace

// Searches only modules already in the list. Modules are held by pointer, so the form returned
// stays in place when others are added.
const ClassForm* ModuleService::FindClass(const KxGuid& classId) const {
  for (const auto& module : modules_)
    for (const ClassForm& form : module->classes)
      if (form.classId == classId) return &form;
  return nullptr;
}

// Reads the class list into module->classes, then asks the module for each class's form. The
// module is not in modules_ yet, so a failure here leaves nothing of it behind.
KxResult ModuleService::ReadClasses(Module* module, std::string* error) {
  if (!module->entry.getClassInfo || !module->entry.getClassForm || !module->entry.getInterface) {
    *error = "the module lacks DllGetClassInfo, DllGetClassForm or DllGetInterface";
    return kHostFail;
  }
  AllocatorService& allocator = host_->Allocator();
  ClassInfoRecord* list = nullptr;
  KxResult result = module->entry.getClassInfo(allocator.Face(), &list);
  if (result != 0) {
    *error = "DllGetClassInfo gave " + ResultText(result);
    // A failing call may still have set the list, which would otherwise stay allocated.
    if (list) allocator.Free(list);
    return result;
  }
  uint32_t blockSize = 0;
  // The allocator's own size for the block bounds the walk below. A list it does not know has no
  // such bound, and is neither read nor freed.
  if (!allocator.SizeOf(list, &blockSize)) {
    *error = "DllGetClassInfo gave a list that HostAllocator did not hand out";
    return kHostFail;
  }
  // The list ends at an all-zero class ID; it may not run past its block.
  size_t records = blockSize / sizeof(ClassInfoRecord);
  const ClassInfoRecord* record = list;
  bool ended = false;
  // Stops at the terminator or after the last whole record the block can hold, whichever comes
  // first.
  for (size_t i = 0; i < records && !ended; ++i, ++record) {
    if (IsZero(record->classId)) {
      ended = true;
    } else if (record->interfaceId == kIidClassFactory) {
      // A class-factory record opens a class, and the records after it with the same class ID add
      // its interfaces. Factory A, A with X, A with Y, then zero gives one class offering X and Y;
      // the factory ID itself is not listed.
      ClassForm form;
      form.module = module->index;
      form.classId = record->classId;
      form.classVersion = record->classVersion;
      module->classes.push_back(form);
    } else if (!module->classes.empty() && module->classes.back().classId == record->classId) {
      module->classes.back().interfaces.push_back(record->interfaceId);
    } else {
      *error = "the class-information list names an interface of " + GuidText(record->classId) +
               " outside that class's records";
      allocator.Free(list);
      return kHostFail;
    }
  }
  allocator.Free(list);  // the host owns the list
  // Also catches a block too small for a single record.
  if (!ended) {
    *error = "the class-information list has no terminating record inside its block";
    return kHostFail;
  }
  for (ClassForm& form : module->classes) {
    result = module->entry.getClassForm(&form.classId, &form.instanceSize, &form.create,
                                        &form.destroy);
    if (result != 0) {
      *error = "DllGetClassForm of " + GuidText(form.classId) + " gave " + ResultText(result);
      return result;
    }
    // Create and Gone call these routines without testing them, so null ones must be refused here.
    if (form.instanceSize < sizeof(InstanceHeader) || !form.create || !form.destroy) {
      *error = "DllGetClassForm of " + GuidText(form.classId) +
               " gave an instance smaller than the header or no create/destroy routine";
      return kHostFail;
    }
  }
  return 0;
}

KxResult ModuleService::Register(Module* module, std::string* error) {
  RegistrationService& registration = host_->Registration();
  void* xtraDictionary = registration.XtraDictionary(module->index);
  for (const ClassForm& form : module->classes) {
    bool registers = false;
    // Reduced to one flag, so a class that lists the registration interface twice still registers
    // once.
    for (const KxGuid& iid : form.interfaces) registers = registers || iid == kIidRegistration;
    if (!registers) continue;
    void* face = nullptr;
    // No reference is kept, so the interface alone holds this temporary instance until the release
    // below.
    KxResult result =
        host_->Instances().Create(form.classId, kIidRegistration, false, &face, nullptr, error);
    if (result != 0) return result;
    result = CallRegister(face, registration.Cache(), xtraDictionary);
    // Released before the result is looked at, so a failing Register does not keep the interface
    // held.
    ReleaseInterface(face);
    if (result != 0) {
      *error = "Register of " + GuidText(form.classId) + " gave " + ResultText(result);
      return result;
    }
  }
  return 0;
}

KxResult ModuleService::Add(const std::string& name, const ModuleExports& entry, Module** out,
                            std::string* error) {
  auto module = std::make_unique<Module>();
  // The position the module will take in modules_, which Of uses to get from a form back to its
  // module; nothing may be added to the list in between.
  module->index = static_cast<int>(modules_.size());
  module->name = name;
  module->entry = entry;
  KxResult result = ReadClasses(module.get(), error);
  if (result != 0) return result;
  for (const ClassForm& form : module->classes) {
    // Must run before the module joins the list, or each class would find itself and be refused.
    if (FindClass(form.classId)) {
      *error = "class " + GuidText(form.classId) + " is already offered by a loaded module";
      return kHostFail;
    }
  }
  // Has to come before Register, which creates instances through FindClass and Of, and both look
  // in this list.
  modules_.push_back(std::move(module));
  Module* added = modules_.back().get();
  result = Register(added, error);
  // Set even when registration failed, as the module is kept; the earlier returns leave *out
  // untouched.
  if (out) *out = added;
  return result;
}

}  // namespace kxhost
