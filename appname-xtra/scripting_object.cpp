#include "kxcomm.h"
#include "name_claim.h"

namespace kx {

KxResult KX_CALL CreateScriptingObject(void* instance) {
  auto* object = static_cast<ScriptingObject*>(instance);
  HostServices* services = object->header.services;
  void* values = nullptr;
  if (services->ops->query(services, &kIidHostValues, &values) != 0) values = nullptr;
  object->values = static_cast<HostValues*>(values);
  object->mutexHandle = nullptr;
  return 0;  // without HostValues the object still exists; its calls then fail
}

void KX_CALL DestroyScriptingObject(void* instance) {
  auto* object = static_cast<ScriptingObject*>(instance);
  if (object->values) object->values->ops->release(object->values);
  object->values = nullptr;
  // Closing gives the name up; the mutex is never waited on, so it is never released.
  if (object->mutexHandle) CloseName(object->mutexHandle);
  object->mutexHandle = nullptr;
}

KxResult KX_CALL ScriptingCall(InterfaceObject* self, CallRecord* record) {
  if (record->methodSelector != kSelectorSetApplicationName) return 0;  // "new" and the rest
  return SetApplicationName(OwnerOf<ScriptingObject>(self), record);
}

KxResult SetApplicationName(ScriptingObject* object, CallRecord* record) {
  HostValues* values = object->values;
  if (!values) return kErrNoInterface;  // nothing to read the name or write the result with
  HostAllocator* allocator = object->header.allocator;
  auto* name = static_cast<char*>(allocator->ops->allocate(allocator, kNameBufferSize));
  KxResult result;
  int32_t lingoResult;
  if (!name) {
    result = kErrOutOfMemory;
    lingoResult = -1;  // no name was claimed
  } else {
    result = values->ops->valueToText(values, &record->arguments[0], name, kNameLimit);
    if (result == 0) {
      // The object holds one name: this call's claim replaces the earlier one, whose
      // handle would otherwise stay open, and the name taken, until the process ends.
      if (object->mutexHandle) CloseName(object->mutexHandle);
      object->mutexHandle = ClaimName(name);
      lingoResult = object->mutexHandle ? 0 : -1;
    } else {
      lingoResult = 0;  // not a name: nothing claimed, the held name kept
    }
    allocator->ops->free(allocator, name);
  }
  values->ops->integerToValue(values, lingoResult, &record->result);
  return result;
}

}  // namespace kx
