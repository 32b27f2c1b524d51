#pragma once
// A module's class table and the entry-point logic that walks it.
//
// The table is data fixed at build time: each Xtra defines `kModuleClasses` (rows in the
// order every walk visits them) and links kx_xtra_exports, whose entry points serve it to
// the host. Adding a class means adding a row.
#include <cstddef>
#include <cstdint>

#include "frame_results.h"
#include "host_abi.h"

namespace kx {

// Routines the host calls with an instance it allocated (instance size bytes, header filled).
typedef KxResult(KX_CALL* CreateRoutine)(void* instance);   // 0: the instance is ready
typedef void(KX_CALL* DestroyRoutine)(void* instance);      // gives up what the instance acquired
typedef KxResult(KX_CALL* InterfaceFactory)(void* instance, void** out);

constexpr uint32_t kClassVersion = 0x01000040;
constexpr uint32_t kInterfaceVersion = 0x01000040;

struct InterfaceRow {
  KxGuid interfaceId;
  uint32_t interfaceVersion;
  InterfaceFactory factory;
};

struct ClassRow {
  KxGuid classId;
  uint32_t classVersion;
  uint32_t instanceSize;  // the 24-byte instance header and the class's own fields
  CreateRoutine create;
  DestroyRoutine destroy;
  const InterfaceRow* interfaces;
  uint32_t interfaceCount;
};

struct ClassTable {
  const ClassRow* rows;
  uint32_t count;
};

// One record of the list DllGetClassInfo hands the host; the host owns the list.
struct ClassInfoRecord {
  KxGuid classId;
  uint32_t classVersion;
  KxGuid interfaceId;
  uint32_t interfaceVersion;
};
static_assert(sizeof(ClassInfoRecord) == 40, "the host reads 40-byte records");
static_assert(offsetof(ClassInfoRecord, classVersion) == 16, "");
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20, "");
static_assert(offsetof(ClassInfoRecord, interfaceVersion) == 36, "");

// The COM class-factory interface ID, which every class record names.
constexpr KxGuid kIidClassFactory = {0x00000001, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The interface of every module's registration class, through which the host has the
// module register what it offers.
constexpr KxGuid kIidRegistration = {0xAC3E7803, 0x0002, 0x8FE5,
                                     {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};

// The routines of a class with no fields of its own (a registration class).
KxResult KX_CALL CreateNothing(void* instance);
void KX_CALL DestroyNothing(void* instance);

// Visitors return 0 to go on; anything else ends the walk with that value.
typedef int32_t (*ClassVisitor)(const KxGuid& classId, uint32_t classVersion,
                                uint32_t instanceSize, CreateRoutine create,
                                DestroyRoutine destroy, void* context);
typedef int32_t (*InterfaceVisitor)(const KxGuid& classId, uint32_t classVersion,
                                    const KxGuid& interfaceId, uint32_t interfaceVersion,
                                    InterfaceFactory factory, void* context);

// Visits the rows in table order, only those whose ID equals `filter` when one is given.
int32_t ClassWalk(const ClassTable& table, const KxGuid* filter, ClassVisitor classVisitor,
                  InterfaceVisitor interfaceVisitor, void* context);

// The logic of the exports; on failure nothing is written except where noted.
KxResult GetClassForm(const ClassTable& table, const KxGuid* classId, uint32_t* instanceSize,
                      CreateRoutine* create, DestroyRoutine* destroy);
KxResult GetInterface(const ClassTable& table, void* instance, const KxGuid* classId,
                      const KxGuid* interfaceId, void** out);
// Stores the allocation in *out whatever it is: null with kErrOutOfMemory.
KxResult GetClassInfo(const ClassTable& table, HostAllocator* allocator, ClassInfoRecord** out);

// Defined by each Xtra: its own classes.
extern const ClassTable kModuleClasses;

}  // namespace kx
