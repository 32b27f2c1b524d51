// The host's services: memory for the Xtras, the way to every host interface, the
// registration cache and its dictionaries, and the stage.
#include "host.h"

#include <cstdlib>
#include <utility>

#include "host_tables.h"

namespace kxhost {

namespace {

// Host objects have no initial values of their own, so each must pass through here before it is
// handed out. The count starts at 0 because HandOut adds the receiver's reference.
template <class Interface, class Ops>
void Init(HostObject<Interface>* object, const Ops* ops, Host* host, const char* name) {
  object->face.ops = ops;
  object->host = host;
  object->references = 0;
  object->name = name;
}

// A zero class id marks the dictionary that belongs to an Xtra as a whole, as AddEntry relies on.
bool IsZero(const KxGuid& guid) { return guid == KxGuid{}; }

}  // namespace

Host::Host() : casts_(this) {
  Init(&allocator_, &kAllocatorOps, this, "HostAllocator");
  Init(&services_, &kServicesOps, this, "HostServices");
  Init(&hostValues_, &kValuesOps, this, "HostValues");
  Init(&cache_, &kCacheOps, this, "RegistrationCache");
  Init(&player_, &kPlayerOps, this, "PlayerServices");
  Init(&movie_, &kMovieOps, this, "HostMovie");
  Init(&stage_, &kStageOps, this, "StageWindow");
  Init(&utilities_, &kUtilitiesOps, this, "HostUtilities");
  Init(&movieCasts_, &kMovieCastsOps, this, "MovieCasts");
}

// Frees memory only and calls no destroy routine. A destroyed instance has a null pointer here,
// which free ignores.
Host::~Host() {
  // Whatever the Xtras did not give back goes with the host; the counts have told.
  for (auto& record : instances_) std::free(record->memory);
  for (auto& block : blocks_) std::free(block.first);
}

void* Host::Allocate(uint32_t size) {
  // Counted before any failure is decided, so a run that made 12 requests can be repeated with the
  // failure placed at 1 to 12.
  ++allocationRequests_;
  // Set to 3, it drops to 2 and 1 on requests that go on, then reaches 0 and fails the third. At 0
  // the test is off, so later requests are not affected.
  if (failAllocationAt_ > 0 && --failAllocationAt_ == 0) return nullptr;
  if (failAllocations_ > 0) {
    --failAllocations_;
    return nullptr;
  }
  // A request for 0 bytes gets one byte, so null means failure alone; the size recorded is still
  // 0.
  void* block = std::malloc(size ? size : 1);
  if (block) blocks_[block] = size;
  return block;
}

void Host::Free(void* block) {
  if (!block) return;
  // The address is looked up before it is freed: a foreign or already freed block becomes a fault
  // in the log and does not corrupt the heap.
  auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    Fault("HostAllocator was asked to free a block it did not hand out (or one already freed)");
    return;
  }
  blocks_.erase(found);
  std::free(block);
}

// Clears *out before looking at the id, so a failed query leaves null. Each interface given out
// carries one more reference, which the receiver has to release.
KxResult Host::Query(const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!iid) return kHostInvalidArgument;
  if (*iid == kIidHostValues) {
    *out = hostValues_.HandOut();
    return 0;
  }
  if (*iid == kIidPlayerServices) {
    *out = player_.HandOut();
    return 0;
  }
  if (*iid == kIidHostUtilities) {
    *out = utilities_.HandOut();
    return 0;
  }
  if (*iid == kIidMovieCasts) {
    *out = movieCasts_.HandOut();
    return 0;
  }
  return kHostNoInterface;
}

KxResult Host::ServicesCreateInstance(const KxGuid* classId, const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!classId || !iid) return kHostInvalidArgument;
  std::string error;
  InstanceRecord* record = nullptr;
  // With keepReference false, the returned interface alone keeps the instance alive. The record
  // and the error text are dropped, and the caller sees only the status.
  return CreateInstance(*classId, *iid, false, out, &record, &error);
}

// Gives the same dictionary each time for one entry. Entries are recognised by address, so the
// store must not move them while the host lives.
RegistrationDictionary* Host::DictionaryFor(RegistryEntry& entry) {
  for (auto& dictionary : dictionaries_)
    if (dictionary->entry == &entry) return &dictionary->object.face;
  auto dictionary = std::make_unique<Dictionary>();
  // The cache keeps its dictionaries; a receiver owns no reference to them.
  Init(&dictionary->object, &kDictionaryOps, this, "RegistrationDictionary");
  dictionary->entry = &entry;
  // Each dictionary is allocated on its own, so growing the vector does not move the faces already
  // handed out.
  dictionaries_.push_back(std::move(dictionary));
  return &dictionaries_.back()->object.face;
}

KxResult Host::AddEntry(void* xtraDictionary, const KxGuid* classId, const KxGuid* iid,
                        RegistrationDictionary** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  // The pointer is only compared with known faces and never read through, so an unknown one is
  // harmless. A dictionary of a single class does not count, as its class id is not zero.
  const Dictionary* xtra = nullptr;
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == xtraDictionary && IsZero(dictionary->entry->classId))
      xtra = dictionary.get();
  if (!xtra) {
    Fault("RegistrationCache was given a dictionary that is not an Xtra's own");
    return kHostInvalidArgument;
  }
  if (!classId || !iid) return kHostInvalidArgument;
  *out = DictionaryFor(registry_.Entry(xtra->entry->module, *classId, *iid));
  return 0;
}

// Finds the entry by the address of the dictionary's face; an address that matches none gives an
// invalid argument and stores nothing.
KxResult Host::Put(RegistrationDictionary* self, uint32_t type, const void* value,
                   uint32_t size, const char* key) {
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == self)
      return registry_.Put(*dictionary->entry, type, value, size, key);
  return kHostInvalidArgument;
}

KxResult Host::CurrentMovie(HostMovie** out) {
  if (!out) return kHostInvalidArgument;
  *out = movie_.HandOut();
  return 0;
}

KxResult Host::MovieStageWindow(StageWindow** out) {
  if (!out) return kHostInvalidArgument;
  if (refuseStage_) return kHostFail;
  *out = stage_.HandOut();
  return 0;
}

KxResult Host::DescribeStage(StageWindowDescription* out) {
  if (!out) return kHostInvalidArgument;
  if (stageKind_ != 1) {  // no Windows window: nothing to make and no handle to give
    out->kind = stageKind_;
    out->unread = 0;
    out->handle = nullptr;
    return 0;
  }
  // The source is asked on each call, so a stage made later is found. Without a source or a handle
  // the call fails and leaves *out as it was.
  void* handle = stageSource_ ? stageSource_() : nullptr;
  if (!handle) return kHostFail;
  out->kind = 1;
  out->unread = 0;
  out->handle = handle;
  return 0;
}

}  // namespace kxhost
