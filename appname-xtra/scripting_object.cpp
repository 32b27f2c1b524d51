#include "kxcomm.h"
#include "name_claim.h"

namespace kx {

// One claimed name, in a block of the host's. The object keeps every name it claimed until
// it is destroyed: a later call, refused or not, gives up none of them, so a launcher
// started meanwhile still sees the title.
struct HeldName {
  void* handle;
  HeldName* next;
};

KxResult KX_CALL CreateScriptingObject(void* instance) {
  auto* object = static_cast<ScriptingObject*>(instance);
  HostServices* services = object->header.services;
  void* values = nullptr;
  if (services->ops->query(services, &kIidHostValues, &values) != 0) values = nullptr;
  object->values = static_cast<HostValues*>(values);
  object->mutexHandle = nullptr;
  object->heldNames = nullptr;
  return 0;  // without HostValues the object still exists; its calls then fail
}

void KX_CALL DestroyScriptingObject(void* instance) {
  auto* object = static_cast<ScriptingObject*>(instance);
  if (object->values) object->values->ops->release(object->values);
  object->values = nullptr;
  // Closing gives the name up; the mutex is never waited on, so it is never released.
  HostAllocator* allocator = object->header.allocator;
  while (HeldName* held = object->heldNames) {
    object->heldNames = held->next;
    CloseName(held->handle);
    allocator->ops->free(allocator, held);
  }
  object->mutexHandle = nullptr;  // it was one of the held names
}

KxResult KX_CALL ScriptingCall(InterfaceObject* self, CallRecord* record) {
  if (record->methodSelector != kSelectorSetApplicationName) return 0;  // "new" and the rest
  return SetApplicationName(OwnerOf<ScriptingObject>(self), record);
}

namespace {

// Claims the name and keeps its handle among the held ones. Null when the name is taken,
// or when there is no room to keep the handle: a name that could not be given up at
// destroy is not claimed at all.
void* ClaimAndHold(ScriptingObject* object, const char* name) {
  HostAllocator* allocator = object->header.allocator;
  auto* held = static_cast<HeldName*>(allocator->ops->allocate(allocator, sizeof(HeldName)));
  if (!held) return nullptr;
  held->handle = ClaimName(name);
  if (!held->handle) {
    allocator->ops->free(allocator, held);
    return nullptr;
  }
  held->next = object->heldNames;
  object->heldNames = held;
  return held->handle;
}

}  // namespace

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
      // The same name again is refused like any name in use: this object holds it.
      object->mutexHandle = ClaimAndHold(object, name);
      lingoResult = object->mutexHandle ? 0 : -1;
    } else {
      lingoResult = 0;  // not a name: nothing claimed, the held names kept
    }
    allocator->ops->free(allocator, name);
  }
  values->ops->integerToValue(values, lingoResult, &record->result);
  return result;
}

}  // namespace kx
