#pragma once
// A module's class table and the entry-point logic that walks it.
//
// The table is data fixed at build time: each Xtra defines `kModuleClasses` (rows in the
// order every walk visits them) and links kx_xtra_exports, whose entry points serve it to
// the host. Adding a class means adding a row.
#include <cstddef>
#include <cstdint>

#include "frame_results.h"
#include "xtra_abi.h"

namespace kx {

// Makes the class's interface object for `instance`: DllGetInterface's answer.
typedef KxResult(KX_CALL* InterfaceFactory)(void* instance, void** out);

// The versions our classes and interfaces declare in their class information.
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

// The five exports over kModuleClasses (kx_xtra_exports), for a program that links a
// module's classes in instead of loading the module.
ModuleExports ModuleClassesExports();

}  // namespace kx
