/*
 * Joins the binary interface that Xtras call to the host's typed members. A call from an Xtra
 * enters through one of the constant operation tables near the end and lands in a small function
 * that turns the interface pointer back into its host object, then forwards to a Host member or to
 * host_values. Instances take a second route: their header leads to a record, and the record names
 * the host. The last four functions go the other way, into modules or an instance's own release.
 * Position in a table is the contract, so entries that are not served still hold their place.
 */
#include "host_tables.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host.h"
#include "host_values.h"

namespace kxhost {

namespace {

// Entries the Xtras of this project never call. Calling one ends kxhost at once with a
// message: returning from a stdcall routine without knowing its arguments would leave the
// caller's stack wrong.
template <int Interface, int Slot>
[[noreturn]] void KX_CALL Unserved() {
  // Indexed by the Interface argument, so the order must stay that of the enum kValues to kPlayer
  // below; a new interface needs a name here and an enumerator there.
  static const char* const names[] = {"HostValues", "RegistrationDictionary", "RegistrationCache",
                                      "StageWindow", "HostMovie", "PlayerServices"};
  std::fprintf(stderr, "kxhost: the Xtra called %s entry %d, which kxhost does not serve\n",
               names[Interface], Slot);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // pushed out first.
  std::fflush(stderr);
  std::_Exit(3);
}
template <int Interface, int Slot>
void* UnservedEntry() {
  // Each pair of arguments makes its own function, which is how the message can name the entry
  // without any data from the call. The table fields for these slots are untyped, hence the cast.
  return reinterpret_cast<void*>(&Unserved<Interface, Slot>);
}
enum { kValues, kDictionary, kCache, kStage, kMovie, kPlayer };

// Every host object starts with its interface, so the Xtra's pointer is the object's.
template <class Interface>
HostObject<Interface>* ObjectOf(Interface* self) {
  // Holds only while the interface is the first member of HostObject; a member put before it would
  // shift every object found from an Xtra's pointer.
  return reinterpret_cast<HostObject<Interface>*>(self);
}
template <class Interface>
Host& HostOf(Interface* self) {
  return *ObjectOf(self)->host;
}

template <class Interface>
uint32_t KX_CALL ObjectAddRef(Interface* self) {
  // The count belongs to the one object behind this pointer. Host::Counts adds these counts up, so
  // a reference an Xtra keeps shows in the host total.
  return ObjectOf(self)->AddReference();
}
template <class Interface>
uint32_t KX_CALL ObjectRelease(Interface* self) {
  return ObjectOf(self)->ReleaseReference();
}
// Host objects answer queries as HostServices does: every host interface is one query away.
template <class Interface>
KxResult KX_CALL ObjectQuery(Interface* self, const KxGuid* iid, void** out) {
  return HostOf(self).Query(iid, out);
}
// Fills slots 0 to 2 of a table in the order query, add reference, release. Each table of a host
// object begins with it, so the first entry of its own is slot 3.
#define KX_HOST_OBJECT_UNKNOWN(Interface) \
  ObjectQuery<Interface>, ObjectAddRef<Interface>, ObjectRelease<Interface>

// --- HostAllocator
void* KX_CALL Allocate(HostAllocator* self, uint32_t size) { return HostOf(self).Allocate(size); }
void KX_CALL FreeBlock(HostAllocator* self, void* block) { HostOf(self).Free(block); }

// --- HostServices
KxResult KX_CALL ServicesCreateInstance(HostServices* self, const KxGuid* classId,
                                        const KxGuid* iid, void** out) {
  return HostOf(self).ServicesCreateInstance(classId, iid, out);
}

// --- HostValues
ValueStore& StoreOf(HostValues* self) { return HostOf(self).Values(); }
KxResult KX_CALL TextToSymbol(HostValues* self, const char* text, HostSymbol* out) {
  return host_values::TextToSymbol(StoreOf(self), text, out);
}
KxResult KX_CALL SymbolToText(HostValues* self, HostSymbol symbol, char* buffer, int32_t limit) {
  return host_values::SymbolToText(StoreOf(self), symbol, buffer, limit);
}
KxResult KX_CALL ValueToInteger(HostValues* self, const HostValue* value, int32_t* out) {
  return host_values::ValueToInteger(StoreOf(self), value, out);
}
KxResult KX_CALL ValueToFloat(HostValues* self, const HostValue* value, double* out) {
  return host_values::ValueToFloat(StoreOf(self), value, out);
}
KxResult KX_CALL ValueToText(HostValues* self, const HostValue* value, char* buffer,
                             int32_t limit) {
  return host_values::ValueToText(StoreOf(self), value, buffer, limit);
}
KxResult KX_CALL IntegerToValue(HostValues* self, int32_t integer, HostValue* out) {
  return host_values::IntegerToValue(StoreOf(self), integer, out);
}
KxResult KX_CALL FloatToValue(HostValues* self, double number, HostValue* out) {
  return host_values::FloatToValue(StoreOf(self), number, out);
}
KxResult KX_CALL TextToValue(HostValues* self, const char* text, HostValue* out) {
  return host_values::TextToValue(StoreOf(self), text, out);
}

// --- RegistrationCache and RegistrationDictionary
KxResult KX_CALL AddRegistryEntry(RegistrationCache* self, void* xtraDictionary,
                                  const KxGuid* classId, const KxGuid* iid,
                                  RegistrationDictionary** out) {
  return HostOf(self).AddEntry(xtraDictionary, classId, iid, out);
}
KxResult KX_CALL DictionaryPut(RegistrationDictionary* self, uint32_t type, const void* value,
                               uint32_t size, const char* key) {
  return HostOf(self).Put(self, type, value, size, key);
}

// --- PlayerServices -> HostMovie -> StageWindow
KxResult KX_CALL CurrentMovie(PlayerServices* self, HostMovie** out) {
  return HostOf(self).CurrentMovie(out);
}
KxResult KX_CALL MovieStageWindow(HostMovie* self, StageWindow** out) {
  return HostOf(self).MovieStageWindow(out);
}
// Expands the index sequence into the run of unserved slots. With 16 indices, 3 + Slot gives
// entries 3 to 18, which puts MovieStageWindow at entry 19.
template <size_t... Slot>
constexpr HostMovieOps MovieOps(std::index_sequence<Slot...>) {
  return HostMovieOps{KX_HOST_OBJECT_UNKNOWN(HostMovie),
                      {UnservedEntry<kMovie, 3 + Slot>()...}, MovieStageWindow};
}
KxResult KX_CALL DescribeStage(StageWindow* self, StageWindowDescription* out) {
  return HostOf(self).DescribeStage(out);
}

// --- The instances' own operations (word 0 of the header).
InstanceRecord* RecordOf(KxUnknown* self) {
  // Host::CreateInstance stores the record in hostWord1 before the create routine runs, so these
  // operations already work when a module calls them from inside its create routine.
  return static_cast<InstanceRecord*>(reinterpret_cast<InstanceHeader*>(self)->hostWord1);
}
KxResult KX_CALL InstanceQuery(KxUnknown* self, const KxGuid* iid, void** out) {
  InstanceRecord* record = RecordOf(self);
  return record->host->QueryInstance(record, iid, out);
}
uint32_t KX_CALL InstanceAddRef(KxUnknown* self) {
  InstanceRecord* record = RecordOf(self);
  return record->host->AddInstanceReference(record);
}
uint32_t KX_CALL InstanceRelease(KxUnknown* self) {
  InstanceRecord* record = RecordOf(self);
  // The call may destroy the instance and free its header, so the record is fetched beforehand and
  // self is not touched afterwards.
  return record->host->ReleaseInstanceReference(record);
}

}  // namespace

const HostAllocatorOps kAllocatorOps = {KX_HOST_OBJECT_UNKNOWN(HostAllocator), Allocate,
                                        FreeBlock};

const HostServicesOps kServicesOps = {KX_HOST_OBJECT_UNKNOWN(HostServices),
                                      ServicesCreateInstance};

// The slot numbers passed to UnservedEntry double as a check on the layout: ValueToInteger is
// entry 8, ValueToFloat 10, ValueToText 12, IntegerToValue 17, FloatToValue 19 and TextToValue 20.
// Adding or dropping an entry moves all that follow.
const HostValuesOps kValuesOps = {
    KX_HOST_OBJECT_UNKNOWN(HostValues),
    TextToSymbol, SymbolToText,
    UnservedEntry<kValues, 5>(), UnservedEntry<kValues, 6>(), UnservedEntry<kValues, 7>(),
    ValueToInteger, UnservedEntry<kValues, 9>(), ValueToFloat, UnservedEntry<kValues, 11>(),
    ValueToText,
    UnservedEntry<kValues, 13>(), UnservedEntry<kValues, 14>(), UnservedEntry<kValues, 15>(),
    UnservedEntry<kValues, 16>(),
    IntegerToValue, UnservedEntry<kValues, 18>(), FloatToValue, TextToValue};

const RegistrationCacheOps kCacheOps = {
    KX_HOST_OBJECT_UNKNOWN(RegistrationCache), UnservedEntry<kCache, 3>(),
    UnservedEntry<kCache, 4>(), UnservedEntry<kCache, 5>(), UnservedEntry<kCache, 6>(),
    AddRegistryEntry};

const RegistrationDictionaryOps kDictionaryOps = {
    KX_HOST_OBJECT_UNKNOWN(RegistrationDictionary), UnservedEntry<kDictionary, 3>(),
    UnservedEntry<kDictionary, 4>(), UnservedEntry<kDictionary, 5>(), DictionaryPut};

const PlayerServicesOps kPlayerOps = {
    KX_HOST_OBJECT_UNKNOWN(PlayerServices), UnservedEntry<kPlayer, 3>(),
    UnservedEntry<kPlayer, 4>(), UnservedEntry<kPlayer, 5>(), CurrentMovie};

const HostMovieOps kMovieOps = MovieOps(std::make_index_sequence<16>());

const StageWindowOps kStageOps = {KX_HOST_OBJECT_UNKNOWN(StageWindow),
                                  UnservedEntry<kStage, 3>(), UnservedEntry<kStage, 4>(),
                                  DescribeStage};

// Unlike the tables above, this one serves memory that belongs to an instance, so it uses the
// record-based functions and not the HostObject ones.
const KxUnknownOps kInstanceOps = {InstanceQuery, InstanceAddRef, InstanceRelease};

// The pointer must be non-null and begin with a table of operations, because it is followed
// unchecked. The count returned is whatever the module's release answers.
uint32_t ReleaseInterface(void* face) {
  auto* unknown = static_cast<KxUnknown*>(face);
  return unknown->ops->release(unknown);
}

// The untyped pointer must have been obtained for the registration interface: the cast checks
// nothing, and another interface would have a different routine in that slot.
KxResult CallRegister(void* registration, RegistrationCache* cache, void* xtraDictionary) {
  auto* face = static_cast<XtraRegistration*>(registration);
  return face->ops->Register(face, cache, xtraDictionary);
}

KxResult CallScripting(void* scripting, CallRecord* record) {
  auto* face = static_cast<XtraScripting*>(scripting);
  return face->ops->Call(face, record);
}

// Calls the host's release directly and not through the header's table. The cast is undone in
// RecordOf, which reads the pointer as an InstanceHeader again.
uint32_t ReleaseThroughHeader(InstanceHeader* header) {
  return InstanceRelease(reinterpret_cast<KxUnknown*>(header));
}

}  // namespace kxhost
