#pragma once
// The small objects through which the host calls a class instance.
//
// Layout (COM's): the operations table first, then the owner instance, then the count.
// The host calls through `ops`, passing the object itself first. Entries 0 to 2 of every
// table are InterfaceQuery, InterfaceAddRef and InterfaceRelease; the class's own follow.
// While an object lives it holds (referenceCount + 1) references on its owner, so the
// instance outlives every interface the host still has.
#include <cstddef>
#include <cstdint>

#include "frame_results.h"
#include "xtra_abi.h"

namespace kx {

struct InterfaceObject {
  const void* ops;          // the interface's table of operations
  InstanceHeader* owner;    // every instance starts with the host's header
  int32_t referenceCount;   // 1 at creation
};
static_assert(offsetof(InterfaceObject, ops) == 0, "the host calls through the first field");
static_assert(offsetof(InterfaceObject, owner) == sizeof(void*), "");
static_assert(offsetof(InterfaceObject, referenceCount) == 2 * sizeof(void*), "");
#if defined(__i386__)
static_assert(sizeof(InterfaceObject) == 12, "");
#endif

// The owner instance, as the class's own type (whose first member is the InstanceHeader).
template <class Instance>
Instance* OwnerOf(InterfaceObject* self) {
  return reinterpret_cast<Instance*>(self->owner);
}

// Entries 0 to 2 of every interface table.
KxResult KX_CALL InterfaceQuery(InterfaceObject* self, const KxGuid* iid, void** out);
uint32_t KX_CALL InterfaceAddRef(InterfaceObject* self);
uint32_t KX_CALL InterfaceRelease(InterfaceObject* self);

// Makes an object with the given table for the instance: 0 and the object in *out, or
// kErrOutOfMemory with *out null and nothing else changed.
KxResult CreateInterfaceObject(void* instance, const void* ops, void** out);

// The one factory form of every interface; they differ only in their table:
// `kx::Factory<&kMyOps>` in a class table row.
template <auto Ops>
KxResult KX_CALL Factory(void* instance, void** out) {
  return CreateInterfaceObject(instance, Ops, out);
}

// The module-side tables of xtra_abi.h with this frame's objects as `self`.
typedef XtraRegistrationTable<InterfaceObject> RegistrationOps;
typedef XtraScriptingTable<InterfaceObject> ScriptingOps;

// Interface objects alive in this module; 0 means the module may be unloaded.
int32_t LiveObjectCount();
KxResult CanUnloadNow();

}  // namespace kx
