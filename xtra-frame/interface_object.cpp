#include "interface_object.h"

#include "allocate_with_retry.h"

namespace kx {

namespace {

int32_t liveObjects = 0;  // the host calls on one thread; a plain count is enough

KxUnknown* AsUnknown(InstanceHeader* instance) {
  return reinterpret_cast<KxUnknown*>(instance);
}
void AddOwnerReference(InstanceHeader* owner) { owner->ops->addRef(AsUnknown(owner)); }
void ReleaseOwner(InstanceHeader* owner) { owner->ops->release(AsUnknown(owner)); }

}  // namespace

KxResult KX_CALL InterfaceQuery(InterfaceObject* self, const KxGuid* iid, void** out) {
  // The object answers nothing itself: the instance knows its interfaces.
  return self->owner->ops->query(AsUnknown(self->owner), iid, out);
}

uint32_t KX_CALL InterfaceAddRef(InterfaceObject* self) {
  AddOwnerReference(self->owner);
  return static_cast<uint32_t>(++self->referenceCount);
}

uint32_t KX_CALL InterfaceRelease(InterfaceObject* self) {
  InstanceHeader* owner = self->owner;  // read before the object may be freed
  int32_t n = --self->referenceCount;
  if (n == 0) {
    owner->allocator->ops->free(owner->allocator, self);
    --liveObjects;
    ReleaseOwner(owner);  // the extra reference the factory took
  }
  ReleaseOwner(owner);
  return static_cast<uint32_t>(n);
}

KxResult CreateInterfaceObject(void* instance, const void* ops, void** out) {
  auto* owner = static_cast<InstanceHeader*>(instance);
  auto* object = static_cast<InterfaceObject*>(
      AllocateWithRetry(sizeof(InterfaceObject), owner->allocator));
  if (!object) {
    *out = nullptr;
    return kErrOutOfMemory;
  }
  object->owner = owner;
  object->referenceCount = 1;
  // One reference for the count of 1, one held until the object is freed.
  AddOwnerReference(owner);
  AddOwnerReference(owner);
  ++liveObjects;
  object->ops = ops;
  *out = object;
  return 0;
}

int32_t LiveObjectCount() { return liveObjects; }

KxResult CanUnloadNow() { return liveObjects != 0 ? kErrModuleInUse : 0; }

}  // namespace kx
