#pragma once
// The host's view of what a module offers: its five exports, the 40-byte class-information
// records and the interfaces the host calls on Xtra objects. host_abi.h holds the host's
// own interfaces; these are the other direction.
#include <cstddef>
#include <cstdint>

#include "host_abi.h"

namespace kxhost {

typedef KxResult(KX_CALL* CreateRoutine)(void* instance);
typedef void(KX_CALL* DestroyRoutine)(void* instance);

// The exports, looked up by their undecorated names. Any may be null when absent.
struct ModuleEntryPoints {
  KxResult(KX_CALL* getClassForm)(const KxGuid* classId, uint32_t* instanceSize,
                                  CreateRoutine* create, DestroyRoutine* destroy);
  KxResult(KX_CALL* getInterface)(void* instance, const KxGuid* classId, const KxGuid* iid,
                                  void** out);
  // The list comes from the allocator passed in and belongs to the host.
  KxResult(KX_CALL* getClassInfo)(HostAllocator* allocator, void** list);
  KxResult(KX_CALL* getClassObject)(void*, void*, void*);
  KxResult(KX_CALL* canUnloadNow)();
};

// One record of the class-information list; an all-zero class ID ends the list.
struct ClassInfoRecord {
  KxGuid classId;
  uint32_t classVersion;
  KxGuid interfaceId;  // the COM class-factory ID in a class record
  uint32_t interfaceVersion;
};
static_assert(sizeof(ClassInfoRecord) == 40, "40-byte records");
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20, "");

constexpr KxGuid kIidClassFactory = {0x00000001, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Entry 3 of a registration class's interface: the module tells the cache what it offers.
constexpr KxGuid kIidRegistration = {0xAC3E7803, 0x0002, 0x8FE5,
                                     {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
struct XtraRegistration;
struct XtraRegistrationOps {
  KX_UNKNOWN_OPS(XtraRegistration);
  KxResult(KX_CALL* Register)(XtraRegistration* self, RegistrationCache* cache,
                              void* xtraDictionary);
};
struct XtraRegistration {
  const XtraRegistrationOps* ops;
};

// Entry 3 of a scripting Xtra's interface: one method call of the message table.
constexpr KxGuid kIidScripting = {0xAC401FB6, 0x0001, 0xF9B0,
                                  {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
struct XtraScripting;
struct XtraScriptingOps {
  KX_UNKNOWN_OPS(XtraScripting);
  KxResult(KX_CALL* Call)(XtraScripting* self, CallRecord* record);
};
struct XtraScripting {
  const XtraScriptingOps* ops;
};

static_assert(KX_SLOT(XtraRegistrationOps, Register) == 3, "");
static_assert(KX_SLOT(XtraScriptingOps, Call) == 3, "");

// The host's own failure codes (COM's).
constexpr KxResult kHostNoInterface = static_cast<KxResult>(0x80004002);
constexpr KxResult kHostFail = static_cast<KxResult>(0x80004005);
constexpr KxResult kHostInvalidArgument = static_cast<KxResult>(0x80070057);
constexpr KxResult kHostNoClass = static_cast<KxResult>(0x80040154);

}  // namespace kxhost
