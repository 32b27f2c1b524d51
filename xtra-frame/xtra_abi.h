#pragma once
// The binary contract seen from the module's side: what an Xtra offers the host. host_abi.h
// holds the host's interfaces and the rules they share; this header holds the module's
// five exports, its class-information records, and the operation tables of the interfaces
// the host calls on the module's objects.
//
// Threads: the host loads the module and makes every call, in both directions, on its one
// thread. A module calls the host only from inside a call the host made to it, or from a
// window procedure of that same thread; no entry here may be called from another thread.
//
// Pointers: an argument is lent for the duration of the call unless its member says
// otherwise. An interface handed out through an out pointer carries one reference for the
// receiver, who gives it back with `release`. Out pointers are never null unless a member
// says they may be.
//
// Operation tables are templates over `Self`: the host sees the tables through the small
// structs below (XtraRegistration, XtraScripting), a module declares its own with its
// object type as `Self` (the frame's InterfaceObject). Both describe the same layout,
// which the static_asserts at the end pin.
#include <cstddef>
#include <cstdint>

#include "host_abi.h"
#include "sprite_host_abi.h"

// --- Classes ---------------------------------------------------------------------------

// Called by the host once, right after allocating `instance`: its class's instance size in
// bytes, zeroed, the InstanceHeader filled. 0: the instance is ready. Non-zero: the host
// frees the memory without calling the destroy routine.
typedef KxResult(KX_CALL* CreateRoutine)(void* instance);
// Called by the host once, when the instance's last reference goes: gives up everything
// the create routine and later calls acquired. The host frees the memory afterwards; the
// routine keeps no pointer into it.
typedef void(KX_CALL* DestroyRoutine)(void* instance);

// One record of the list DllGetClassInfo hands the host: first a record naming the class
// with kIidClassFactory (version 1), then one record per interface of that class; a record
// whose class ID is all zero ends the list, and nothing of it past the class ID is read.
struct ClassInfoRecord {
  KxGuid classId;
  uint32_t classVersion;
  KxGuid interfaceId;
  uint32_t interfaceVersion;
};

// The COM class-factory interface ID, which the first record of every class names.
constexpr KxGuid kIidClassFactory = {0x00000001, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// --- The five exports, looked up by these undecorated names ----------------------------

// DllGetClassForm: the form of the class `classId` (null: the module's first class).
// Writes all three outputs and gives 0, or writes none and gives a failure. The routines
// stay valid as long as the module is loaded.
typedef KxResult(KX_CALL* DllGetClassFormEntry)(const KxGuid* classId, uint32_t* instanceSize,
                                                CreateRoutine* create, DestroyRoutine* destroy);
// DllGetInterface: a new interface object of the interface `iid` (never null) for
// `instance`, an instance of the class `classId` (null: whichever class offers `iid`
// first). On success *out holds the object with one reference for the caller, and the
// object holds a reference on the instance for as long as it lives. On failure *out is
// left as it was.
typedef KxResult(KX_CALL* DllGetInterfaceEntry)(void* instance, const KxGuid* classId,
                                                const KxGuid* iid, void** out);
// DllGetClassInfo: the list of ClassInfoRecord, in one block from `allocator` (lent for
// the call). *out is always written: the list, or null with a failure. The list then
// belongs to the host, which frees it with the same allocator.
typedef KxResult(KX_CALL* DllGetClassInfoEntry)(HostAllocator* allocator, ClassInfoRecord** out);
// DllGetClassObject: COM's entry, which our modules answer with a failure (they offer no
// class objects). Its three pointers are neither read nor written.
typedef KxResult(KX_CALL* DllGetClassObjectEntry)(void* classId, void* iid, void* out);
// DllCanUnloadNow: 0 when no interface object of the module is alive, else a failure.
typedef KxResult(KX_CALL* DllCanUnloadNowEntry)();

// The exports of one module, as the host found them. A member the module does not export
// is null.
struct ModuleExports {
  DllGetClassFormEntry getClassForm;
  DllGetInterfaceEntry getInterface;
  DllGetClassInfoEntry getClassInfo;
  DllGetClassObjectEntry getClassObject;
  DllCanUnloadNowEntry canUnloadNow;
};

// The names a host looks up, in the order of ModuleExports' members.
constexpr const char* kModuleExportNames[] = {"DllGetClassForm", "DllGetInterface",
                                              "DllGetClassInfo", "DllGetClassObject",
                                              "DllCanUnloadNow"};

// Fills `exports` from `find` (a name to the address it is exported at, or null), as
// GetProcAddress answers. Returns the exports not found, bit i for kModuleExportNames[i]:
// 0 when the module exports all five.
template <class Find>
unsigned FindModuleExports(Find find, ModuleExports* exports) {
  void* found[5];
  unsigned missing = 0;
  for (unsigned i = 0; i < 5; ++i) {
    found[i] = find(kModuleExportNames[i]);
    if (!found[i]) missing |= 1u << i;
  }
  // An export's address says nothing about its type: these are the contract's types.
  exports->getClassForm = reinterpret_cast<DllGetClassFormEntry>(found[0]);
  exports->getInterface = reinterpret_cast<DllGetInterfaceEntry>(found[1]);
  exports->getClassInfo = reinterpret_cast<DllGetClassInfoEntry>(found[2]);
  exports->getClassObject = reinterpret_cast<DllGetClassObjectEntry>(found[3]);
  exports->canUnloadNow = reinterpret_cast<DllCanUnloadNowEntry>(found[4]);
  return missing;
}

// --- Registration {AC3E7803-0002-8FE5-0000-080007160DC3} ------------------------------
// The interface of a module's registration class: the host creates an instance of each
// such class once, after reading the class information, and has it register.
constexpr KxGuid kIidRegistration = {0xAC3E7803, 0x0002, 0x8FE5,
                                     {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};

template <class Self>
struct XtraRegistrationTable {
  KX_UNKNOWN_OPS(Self);
  // 3: adds the module's entries through cache->addRegistryEntry under `xtraDictionary`.
  // `cache` is lent, not counted: neither added to nor released, not kept after the call.
  // `xtraDictionary` is the host's token for this module's own dictionary, only passed
  // back to the cache during this call. Non-zero: the host reports the module as failed.
  KxResult(KX_CALL* Register)(Self* self, RegistrationCache* cache, void* xtraDictionary);
};
struct XtraRegistration {
  const XtraRegistrationTable<XtraRegistration>* ops;
};

// --- Scripting {AC401FB6-0001-F9B0-0000-0800072C6326} ----------------------------------
// The interface of a scripting class: each script call of a method of its message table.
constexpr KxGuid kIidScripting = {0xAC401FB6, 0x0001, 0xF9B0,
                                  {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

// One script call, filled by the host and lent to the Xtra for the call.
struct CallRecord {
  uint32_t hostWord0;      // the host's; never read by the Xtras
  uint32_t hostWord1;      // the host's; never read by the Xtras
  int32_t methodSelector;  // byte 8: the message table's method line, "new" being 0
  HostValue result;        // byte 12: void on entry; the Xtra may write the call's value
  uint32_t argumentCount;  // byte 20: how many values `arguments` holds
  // Byte 24: the call's arguments, host values lent for the call; never null. The host
  // puts one void value after the last, so that reading one more than given reads void.
  HostValue* arguments;
};

template <class Self>
struct XtraScriptingTable {
  KX_UNKNOWN_OPS(Self);
  // 3: runs the method `record->methodSelector`. The result is the call's status (0:
  // success); its value goes in record->result.
  KxResult(KX_CALL* Call)(Self* self, CallRecord* record);
};
struct XtraScripting {
  const XtraScriptingTable<XtraScripting>* ops;
};

// --- Video asset {AC401E5C-0001-A855-0000-0800072C6326} -------------------------------
// The interface of a video cast member's asset instance. Every argument is 32 bits;
// entries without a name accept their arguments and read none.
constexpr KxGuid kIidVideoAsset = {0xAC401E5C, 0x0001, 0xA855,
                                   {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

// The fixed results of the asset's unnamed entries: what they tell the host.
constexpr KxResult kErrAssetDeclines = static_cast<KxResult>(0x800407DF);      // not done here
constexpr KxResult kErrAssetHasNoSuchData = static_cast<KxResult>(0x800407D0); // nothing to give

template <class Self>
struct XtraVideoAssetTable {
  KX_UNKNOWN_OPS(Self);
  // 3: the property `name` (a symbol) into *out, written only on success.
  KxResult(KX_CALL* GetProperty)(Self* self, HostSymbol name, HostValue* out);
  // 4: sets the property `name` from *value (lent).
  KxResult(KX_CALL* SetProperty)(Self* self, HostSymbol name, const HostValue* value);
  // 5: kErrAssetDeclines, whatever the arguments.
  KxResult(KX_CALL* entry5)(Self* self, uint32_t, uint32_t, uint32_t, uint32_t);
  KxResult(KX_CALL* entry6)(Self* self, uint32_t);
  KxResult(KX_CALL* entry7)(Self* self, uint32_t, uint32_t);
  // 8: the member's default rectangle.
  KxResult(KX_CALL* DefaultRect)(Self* self, HostRect* out);
  KxResult(KX_CALL* entry9)(Self* self, uint32_t);
  KxResult(KX_CALL* entry10)(Self* self, uint32_t);
  KxResult(KX_CALL* entry11)(Self* self, uint32_t);
  KxResult(KX_CALL* entry12)(Self* self);
  KxResult(KX_CALL* entry13)(Self* self, uint32_t);
  KxResult(KX_CALL* entry14)(Self* self, uint32_t);
  KxResult(KX_CALL* entry15)(Self* self, uint32_t);
  KxResult(KX_CALL* entry16)(Self* self, uint32_t);
  KxResult(KX_CALL* entry17)(Self* self);
  KxResult(KX_CALL* entry18)(Self* self, uint32_t);
  KxResult(KX_CALL* entry19)(Self* self, uint32_t);
  // 20: a new sprite of this member, linked to it, through HostServices' create instance.
  // On success *out holds its sprite interface with one reference for the host; on
  // failure *out is left as it was.
  KxResult(KX_CALL* NewSprite)(Self* self, Self** out);
  KxResult(KX_CALL* entry21)(Self* self, uint32_t);
  KxResult(KX_CALL* entry22)(Self* self);
  KxResult(KX_CALL* entry23)(Self* self, uint32_t, uint32_t);
  KxResult(KX_CALL* entry24)(Self* self);
  // 25 to 28: kErrAssetHasNoSuchData, whatever the arguments.
  KxResult(KX_CALL* entry25)(Self* self, uint32_t, uint32_t);
  KxResult(KX_CALL* entry26)(Self* self, uint32_t, uint32_t);
  KxResult(KX_CALL* entry27)(Self* self, uint32_t, uint32_t);
  KxResult(KX_CALL* entry28)(Self* self, uint32_t, uint32_t);
};
struct XtraVideoAsset {
  const XtraVideoAssetTable<XtraVideoAsset>* ops;
};

// --- Video sprite {AC401E76-0001-AEA7-0000-0800072C6326} ------------------------------
constexpr KxGuid kIidVideoSprite = {0xAC401E76, 0x0001, 0xAEA7,
                                    {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

// The kinds of Link.
enum : int32_t { kLinkAsset = 1, kLinkPlayer = 2 };
// What a video sprite's GetCaps tells the host it is, word by word.
constexpr int32_t kVideoSpriteCaps[4] = {0xE2, 2, 0, 1};

template <class Self>
struct XtraVideoSpriteTable {
  KX_UNKNOWN_OPS(Self);
  KxResult(KX_CALL* GetProperty)(Self* self, HostSymbol name, HostValue* out);       // 3
  KxResult(KX_CALL* SetProperty)(Self* self, HostSymbol name, const HostValue* value);  // 4
  // 5: the script function `name` with `count` values at `arguments` (argument 0 not
  // read); *out gets the integer 1 when it did its work, else 0. The result is that of
  // writing *out: a failing function is no error.
  KxResult(KX_CALL* CallFunction)(Self* self, HostSymbol name, int32_t count,
                                  const HostValue* arguments, HostValue* out);
  KxResult(KX_CALL* entry6)(Self* self, uint32_t);
  // 7: kind kLinkAsset the asset's interface object (the sprite keeps a reference until
  // it is destroyed), kLinkPlayer the asset's player (borrowed); other kinds are ignored.
  KxResult(KX_CALL* Link)(Self* self, int32_t kind, void* pointer);
  // 8: writes the four words of kVideoSpriteCaps into out[0] to out[3].
  KxResult(KX_CALL* GetCaps)(Self* self, int32_t* out);
  // 9: the sprite's rectangle; `receiver` is lent for the call and gets the rectangle.
  KxResult(KX_CALL* SetBounds)(Self* self, const HostRect* rect, BoundsReceiver* receiver);
  KxResult(KX_CALL* entry10)(Self* self, uint32_t, uint32_t, int32_t* out);
  // 11: `context` is lent for the call; nothing is painted into it.
  KxResult(KX_CALL* Draw)(Self* self, const HostRect* rect, uint32_t, DrawContext* context);
  // 12: *handled gets 1 when the sprite took the event, else 0.
  KxResult(KX_CALL* HandleEvent)(Self* self, const EventRecord* event, uint32_t,
                                 int32_t* handled);
};
struct XtraVideoSprite {
  const XtraVideoSpriteTable<XtraVideoSprite>* ops;
};

// --- The layout the host relies on ------------------------------------------------------
static_assert(sizeof(ClassInfoRecord) == 40, "the host reads 40-byte records");
static_assert(offsetof(ClassInfoRecord, classVersion) == 16, "");
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20, "");
static_assert(offsetof(ClassInfoRecord, interfaceVersion) == 36, "");
static_assert(KX_SLOT(XtraRegistrationTable<XtraRegistration>, Register) == 3, "");
static_assert(KX_SLOT(XtraScriptingTable<XtraScripting>, Call) == 3, "");
typedef XtraVideoAssetTable<XtraVideoAsset> XtraVideoAssetOps;
typedef XtraVideoSpriteTable<XtraVideoSprite> XtraVideoSpriteOps;
static_assert(KX_SLOT(XtraVideoAssetOps, GetProperty) == 3, "");
static_assert(KX_SLOT(XtraVideoAssetOps, SetProperty) == 4, "");
static_assert(KX_SLOT(XtraVideoAssetOps, DefaultRect) == 8, "");
static_assert(KX_SLOT(XtraVideoAssetOps, entry12) == 12, "");
static_assert(KX_SLOT(XtraVideoAssetOps, NewSprite) == 20, "");
static_assert(KX_SLOT(XtraVideoAssetOps, entry28) == 28, "");
static_assert(sizeof(XtraVideoAssetOps) == 29 * sizeof(void*), "29 entries");
static_assert(KX_SLOT(XtraVideoSpriteOps, CallFunction) == 5, "");
static_assert(KX_SLOT(XtraVideoSpriteOps, Link) == 7, "");
static_assert(KX_SLOT(XtraVideoSpriteOps, GetCaps) == 8, "");
static_assert(KX_SLOT(XtraVideoSpriteOps, SetBounds) == 9, "");
static_assert(KX_SLOT(XtraVideoSpriteOps, Draw) == 11, "");
static_assert(KX_SLOT(XtraVideoSpriteOps, HandleEvent) == 12, "");
static_assert(sizeof(XtraVideoSpriteOps) == 13 * sizeof(void*), "13 entries");
static_assert(offsetof(CallRecord, methodSelector) == 8, "");
static_assert(offsetof(CallRecord, result) == 12, "");
static_assert(offsetof(CallRecord, argumentCount) == 20, "");
static_assert(offsetof(CallRecord, arguments) == 24, "");
