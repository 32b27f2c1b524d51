/*
 * Forms the binary border between the host and the Xtras, in both directions. Coming in, an Xtra
 * calls through an operation table, a small function turns the interface pointer back into the
 * host object, and the matching service does the work. Slots the host does not serve lead to a
 * function that ends the process. Going out, the Call functions reach the Xtra's own tables. Table
 * order is the contract: an entry's position, counted from 0, decides which function a call
 * reaches, so entries must not be added, dropped or moved on one side alone.
 */
#include "host_tables.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host.h"
#include "lent_objects.h"

namespace kxhost {

namespace {

// Entries the Xtras of this project never call. Calling one ends kxhost at once with a
// message: returning from a stdcall routine without knowing its arguments would leave the
// caller's stack wrong.
template <int Interface, int Slot>
[[noreturn]] void KX_CALL Unserved() {
  // Indexed by the Interface argument, so the order must match the enum below: kStage is 3, and
  // names[3] is StageWindow.
  static const char* const names[] = {"HostValues", "RegistrationDictionary", "RegistrationCache",
                                      "StageWindow", "HostMovie", "PlayerServices",
                                      "HostUtilities", "MovieCasts", "HostCast", "HostMember",
                                      "DrawContext", "BoundsReceiver"};
  std::fprintf(stderr, "kxhost: the Xtra called %s entry %d, which kxhost does not serve\n",
               names[Interface], Slot);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // pushed out first.
  std::fflush(stderr);
  std::_Exit(3);
}
// Gives an unserved slot as a plain void*, which spares the tables a signature for it. Such a cast
// cannot be part of a constant expression, so tables that use it may be filled only at program
// start; static initialisers in other source files must not call through them.
template <int Interface, int Slot>
void* UnservedEntry() {
  return reinterpret_cast<void*>(&Unserved<Interface, Slot>);
}
enum { kValues, kDictionary, kCache, kStage, kMovie, kPlayer, kUtilities, kMovieCasts, kCast,
       kMember, kDrawContext, kBoundsReceiver };

// Every host object starts with its interface, so the Xtra's pointer is the object's.
template <class Interface>
HostObject<Interface>* ObjectOf(Interface* self) {
  // Holds only while face is the first field of HostObject; a field put ahead of it would make
  // this cast yield a wrong address for the host and the count.
  return reinterpret_cast<HostObject<Interface>*>(self);
}
template <class Interface>
Host& HostOf(Interface* self) {
  return *ObjectOf(self)->host;
}

template <class Interface>
uint32_t KX_CALL ObjectAddRef(Interface* self) {
  return ObjectOf(self)->AddReference();
}
template <class Interface>
uint32_t KX_CALL ObjectRelease(Interface* self) {
  // Reaching zero destroys nothing here: the count is bookkeeping for Counts. A release at zero
  // records a fault, returns 0 and leaves the count where it was.
  return ObjectOf(self)->ReleaseReference();
}
// Host objects answer queries as HostServices does: every host interface is one query away.
template <class Interface>
KxResult KX_CALL ObjectQuery(Interface* self, const KxGuid* iid, void** out) {
  // The object asked serves only to find the host, so the interface it came from has no influence
  // on the answer. HostMovie needs one that does and so has MovieQuery in its table.
  return HostOf(self).Services().Query(iid, out);
}
// Fills slots 0 to 2 in the order query, add reference, release. An interface's own entries
// therefore start at slot 3, which is where the numbers given to UnservedEntry begin.
#define KX_HOST_OBJECT_UNKNOWN(Interface) \
  ObjectQuery<Interface>, ObjectAddRef<Interface>, ObjectRelease<Interface>

// --- HostAllocator
void* KX_CALL Allocate(HostAllocator* self, uint32_t size) {
  return HostOf(self).Allocator().Allocate(size);
}
void KX_CALL FreeBlock(HostAllocator* self, void* block) { HostOf(self).Allocator().Free(block); }

// --- HostServices
KxResult KX_CALL ServicesCreateInstance(HostServices* self, const KxGuid* classId,
                                        const KxGuid* iid, void** out) {
  return HostOf(self).Services().CreateInstance(classId, iid, out);
}

// --- HostValues
ValuesService& ValuesOf(HostValues* self) { return HostOf(self).Values(); }
KxResult KX_CALL TextToSymbol(HostValues* self, const char* text, HostSymbol* out) {
  return ValuesOf(self).TextToSymbol(text, out);
}
KxResult KX_CALL SymbolToText(HostValues* self, HostSymbol symbol, char* buffer, int32_t limit) {
  return ValuesOf(self).SymbolToText(symbol, buffer, limit);
}
KxResult KX_CALL ValueToInteger(HostValues* self, const HostValue* value, int32_t* out) {
  return ValuesOf(self).ValueToInteger(value, out);
}
KxResult KX_CALL ValueToFloat(HostValues* self, const HostValue* value, double* out) {
  return ValuesOf(self).ValueToFloat(value, out);
}
KxResult KX_CALL ValueToText(HostValues* self, const HostValue* value, char* buffer,
                             int32_t limit) {
  return ValuesOf(self).ValueToText(value, buffer, limit);
}
KxResult KX_CALL IntegerToValue(HostValues* self, int32_t integer, HostValue* out) {
  return ValuesOf(self).IntegerToValue(integer, out);
}
KxResult KX_CALL FloatToValue(HostValues* self, double number, HostValue* out) {
  return ValuesOf(self).FloatToValue(number, out);
}
KxResult KX_CALL TextToValue(HostValues* self, const char* text, HostValue* out) {
  return ValuesOf(self).TextToValue(text, out);
}

// --- RegistrationCache and RegistrationDictionary
KxResult KX_CALL AddRegistryEntry(RegistrationCache* self, void* xtraDictionary,
                                  const KxGuid* classId, const KxGuid* iid,
                                  RegistrationDictionary** out) {
  return HostOf(self).Registration().AddEntry(xtraDictionary, classId, iid, out);
}
KxResult KX_CALL DictionaryPut(RegistrationDictionary* self, uint32_t type, const void* value,
                               uint32_t size, const char* key) {
  return HostOf(self).Registration().Put(self, type, value, size, key);
}

// --- PlayerServices -> HostMovie -> StageWindow
KxResult KX_CALL CurrentMovie(PlayerServices* self, HostMovie** out) {
  return HostOf(self).Player().CurrentMovie(out);
}
KxResult KX_CALL MovieStageWindow(HostMovie* self, StageWindow** out) {
  return HostOf(self).Movie().StageWindow(out);
}
// A movie's query answers its own casts.
KxResult KX_CALL MovieQuery(HostMovie* self, const KxGuid* iid, void** out) {
  Host& host = HostOf(self);
  // The null tests come before *iid is read. Null arguments, other interface ids and a withheld
  // MovieCasts all take the shared query, so that the service decides the answer; what remains is
  // handed out with one reference added for the Xtra.
  if (!iid || !out || *iid != kIidMovieCasts || host.Services().Withheld(*iid))
    return host.Services().Query(iid, out);
  *out = host.Casts().HandOutMovieCasts(host.Movie().MovieOf(self));
  return 0;
}
// Expands the index sequence into one UnservedEntry for each slot, so that every entry has its own
// number to print. The query is MovieQuery, which is why the shared macro is not used here.
template <size_t... Slot>
constexpr HostMovieOps MovieOps(std::index_sequence<Slot...>) {
  return HostMovieOps{MovieQuery, ObjectAddRef<HostMovie>, ObjectRelease<HostMovie>,
                      {UnservedEntry<kMovie, 3 + Slot>()...}, MovieStageWindow};
}
KxResult KX_CALL DescribeStage(StageWindow* self, StageWindowDescription* out) {
  return HostOf(self).Stage().Describe(out);
}

// --- What a video sprite is served
KxResult KX_CALL ValueToMemberReference(HostUtilities* self, const HostValue* value,
                                        MemberReference* out) {
  return HostOf(self).Utilities().ValueToMemberReference(value, out);
}
KxResult KX_CALL MakeMediaRecord(HostUtilities* self, HostSymbol label, HostSymbol format,
                                 uint32_t value1, uint32_t value2, uint32_t value3,
                                 MediaRecord* out) {
  return HostOf(self).Utilities().MakeMediaRecord(label, format, value1, value2, value3, out);
}
KxResult KX_CALL GetCast(MovieCasts* self, int32_t number, HostCast** out) {
  return HostOf(self).Casts().GetCast(self, number, out);
}
KxResult KX_CALL GetMember(MovieCasts* self, const MemberReference* member, HostMember** out) {
  // Unlike GetCast, this does not pass self on: member slots are one store for all movies, and no
  // count of member requests is kept for a movie.
  return HostOf(self).Casts().GetMember(member, out);
}
template <size_t... Slot>
constexpr MovieCastsOps MovieCastsTable(std::index_sequence<Slot...>) {
  return MovieCastsOps{KX_HOST_OBJECT_UNKNOWN(MovieCasts),
                       {UnservedEntry<kMovieCasts, 3 + Slot>()...},
                       GetCast,
                       {UnservedEntry<kMovieCasts, 11>(), UnservedEntry<kMovieCasts, 12>(),
                        UnservedEntry<kMovieCasts, 13>(), UnservedEntry<kMovieCasts, 14>(),
                        UnservedEntry<kMovieCasts, 15>(), UnservedEntry<kMovieCasts, 16>()},
                       GetMember};
}
KxResult KX_CALL CreateMember(HostCast* self, int32_t member, HostSymbol type) {
  return HostOf(self).Casts().CreateMember(self, member, type);
}
template <size_t... Slot>
constexpr HostCastOps CastTable(std::index_sequence<Slot...>) {
  return HostCastOps{KX_HOST_OBJECT_UNKNOWN(HostCast), {UnservedEntry<kCast, 3 + Slot>()...},
                     CreateMember};
}
KxResult KX_CALL SetMedia(HostMember* self, const MediaRecord* record) {
  return HostOf(self).Casts().SetMedia(self, record);
}
// Lent objects: the Xtra neither keeps nor counts them.
template <class Interface>
uint32_t KX_CALL LentCount(Interface*) {
  // A fixed answer with no count behind it: an Xtra that releases a lent object too often causes
  // no fault, and one that adds references does not show in Counts.
  return 1;
}
KxResult KX_CALL DescribeDrawing(DrawContext* self, DrawingDescription* out) {
  auto* lent = reinterpret_cast<LentDrawContext*>(self);
  // Counted before the null check, so a call that fails for want of an out pointer is still seen.
  ++lent->describes;
  if (!out) return kHostInvalidArgument;
  out->kind = lent->kind;
  out->deviceContext = nullptr;
  return 0;
}
KxResult KX_CALL TakeRect(BoundsReceiver* self, const HostRect* rect) {
  if (!rect) return kHostInvalidArgument;
  // The rectangle is copied, so the Xtra's own need not outlive the call; repeated calls are kept
  // in the order they came.
  reinterpret_cast<LentBoundsReceiver*>(self)->taken.push_back(*rect);
  return 0;
}

// --- The instances' own operations (word 0 of the header).
InstanceRecord* RecordOf(KxUnknown* self) {
  // The pointer an Xtra holds is the address of the instance header, and hostWord1 leads from
  // there to the host's record. It must be set before the header is used as an interface, since
  // all three operations below follow it without a check.
  return static_cast<InstanceRecord*>(reinterpret_cast<InstanceHeader*>(self)->hostWord1);
}
KxResult KX_CALL InstanceQuery(KxUnknown* self, const KxGuid* iid, void** out) {
  InstanceRecord* record = RecordOf(self);
  return record->host->Instances().Query(record, iid, out);
}
uint32_t KX_CALL InstanceAddRef(KxUnknown* self) {
  InstanceRecord* record = RecordOf(self);
  return record->host->Instances().AddReference(record);
}
uint32_t KX_CALL InstanceRelease(KxUnknown* self) {
  InstanceRecord* record = RecordOf(self);
  return record->host->Instances().ReleaseReference(record);
}

}  // namespace

const HostAllocatorOps kAllocatorOps = {KX_HOST_OBJECT_UNKNOWN(HostAllocator), Allocate,
                                        FreeBlock};

const HostServicesOps kServicesOps = {KX_HOST_OBJECT_UNKNOWN(HostServices),
                                      ServicesCreateInstance};

// The number given to UnservedEntry must equal the entry's position, or the exit message names the
// wrong slot. Here SymbolToText is slot 4 and the fillers are 5 to 7, which puts ValueToInteger at
// slot 8.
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

// Sixteen fillers take slots 3 to 18, so MovieStageWindow lands in slot 19. Changing the count
// moves it.
const HostMovieOps kMovieOps = MovieOps(std::make_index_sequence<16>());

const StageWindowOps kStageOps = {KX_HOST_OBJECT_UNKNOWN(StageWindow),
                                  UnservedEntry<kStage, 3>(), UnservedEntry<kStage, 4>(),
                                  DescribeStage};

const HostUtilitiesOps kUtilitiesOps = {KX_HOST_OBJECT_UNKNOWN(HostUtilities),
                                        ValueToMemberReference, UnservedEntry<kUtilities, 4>(),
                                        MakeMediaRecord};
// Seven fillers take slots 3 to 9 and GetCast is slot 10; the six written out by number take 11 to
// 16, and GetMember follows at 17.
const MovieCastsOps kMovieCastsOps = MovieCastsTable(std::make_index_sequence<7>());
// Eleven fillers take slots 3 to 13, so CreateMember is slot 14.
const HostCastOps kCastOps = CastTable(std::make_index_sequence<11>());
const HostMemberOps kMemberOps = {KX_HOST_OBJECT_UNKNOWN(HostMember),
                                  UnservedEntry<kMember, 3>(), UnservedEntry<kMember, 4>(),
                                  UnservedEntry<kMember, 5>(), UnservedEntry<kMember, 6>(),
                                  SetMedia};
// ObjectQuery reads the host from behind the interface, so a lent object must begin as HostObject
// does, with the interface and then the host, though its references are not counted.
const DrawContextOps kDrawContextOps = {ObjectQuery<DrawContext>, LentCount<DrawContext>,
                                        LentCount<DrawContext>, UnservedEntry<kDrawContext, 3>(),
                                        UnservedEntry<kDrawContext, 4>(), DescribeDrawing};
const BoundsReceiverOps kBoundsReceiverOps = {ObjectQuery<BoundsReceiver>,
                                              LentCount<BoundsReceiver>,
                                              LentCount<BoundsReceiver>, TakeRect};

const KxUnknownOps kInstanceOps = {InstanceQuery, InstanceAddRef, InstanceRelease};

// Works on any interface pointer, the host's or an Xtra's, because release sits in the same slot
// of every table that starts with the three KxUnknown entries. The result is whatever count the
// object reports.
uint32_t ReleaseInterface(void* face) {
  auto* unknown = static_cast<KxUnknown*>(face);
  return unknown->ops->release(unknown);
}

KxResult CallRegister(void* registration, RegistrationCache* cache, void* xtraDictionary) {
  auto* face = static_cast<XtraRegistration*>(registration);
  return face->ops->Register(face, cache, xtraDictionary);
}

KxResult CallScripting(void* scripting, CallRecord* record) {
  auto* face = static_cast<XtraScripting*>(scripting);
  return face->ops->Call(face, record);
}

KxResult CallGetProperty(void* face, HostSymbol name, HostValue* out) {
  auto* object = static_cast<XtraVideoSprite*>(face);  // slots 3 and 4 alike in both tables
  return object->ops->GetProperty(object, name, out);
}

KxResult CallSetProperty(void* face, HostSymbol name, const HostValue* value) {
  // Relies on the same shared layout as CallGetProperty; moving this slot in one of the two tables
  // alone would send the call to a different entry.
  auto* object = static_cast<XtraVideoSprite*>(face);
  return object->ops->SetProperty(object, name, value);
}

KxResult CallNewSprite(void* asset, void** sprite) {
  auto* object = static_cast<XtraVideoAsset*>(asset);
  XtraVideoAsset* made = nullptr;
  KxResult result = object->ops->NewSprite(object, &made);
  // The caller's pointer is written only on a result of exactly 0; after any other result it keeps
  // its earlier value, so the result must be checked before *sprite is used.
  if (result == 0) *sprite = made;
  return result;
}

KxResult CallFunction(void* sprite, HostSymbol name, int32_t count, const HostValue* arguments,
                      HostValue* out) {
  auto* object = static_cast<XtraVideoSprite*>(sprite);
  return object->ops->CallFunction(object, name, count, arguments, out);
}

KxResult CallSetBounds(void* sprite, const HostRect* rect, BoundsReceiver* receiver) {
  auto* object = static_cast<XtraVideoSprite*>(sprite);
  return object->ops->SetBounds(object, rect, receiver);
}

KxResult CallDraw(void* sprite, const HostRect* rect, DrawContext* context) {
  auto* object = static_cast<XtraVideoSprite*>(sprite);
  return object->ops->Draw(object, rect, 0, context);
}

KxResult CallHandleEvent(void* sprite, const EventRecord* event, int32_t* handled) {
  auto* object = static_cast<XtraVideoSprite*>(sprite);
  return object->ops->HandleEvent(object, event, 0, handled);
}

KxResult CallEntry(void* face, int slot, const std::vector<uintptr_t>& a) {
  // An interface pointer leads to an object whose first word is the address of its table. The slot
  // counts from 0, so 3 is the first entry past query, add reference and release, and it is not
  // checked against the table's length.
  void* entry = (*static_cast<void* const* const*>(face))[slot];
  typedef KxResult(KX_CALL * Entry0)(void*);
  typedef KxResult(KX_CALL * Entry1)(void*, uintptr_t);
  typedef KxResult(KX_CALL * Entry2)(void*, uintptr_t, uintptr_t);
  typedef KxResult(KX_CALL * Entry3)(void*, uintptr_t, uintptr_t, uintptr_t);
  typedef KxResult(KX_CALL * Entry4)(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  // The function type is picked by the number of arguments after face: two elements make a call
  // with three arguments. Under stdcall the called routine removes its own arguments from the
  // stack, so the vector must hold exactly as many words as the entry takes, four at most.
  switch (a.size()) {
    case 0: return reinterpret_cast<Entry0>(entry)(face);
    case 1: return reinterpret_cast<Entry1>(entry)(face, a[0]);
    case 2: return reinterpret_cast<Entry2>(entry)(face, a[0], a[1]);
    case 3: return reinterpret_cast<Entry3>(entry)(face, a[0], a[1], a[2]);
    default: return reinterpret_cast<Entry4>(entry)(face, a[0], a[1], a[2], a[3]);
  }
}

uint32_t ReleaseThroughHeader(InstanceHeader* header) {
  // Takes the same path as a release made by an Xtra, so the instance service counts and handles
  // the host's own releases alike.
  return InstanceRelease(reinterpret_cast<KxUnknown*>(header));
}

}  // namespace kxhost
