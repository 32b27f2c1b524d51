/*
 * Answers questions about a module's classes by walking a constant table of class rows, each with
 * its own list of interface rows. ClassWalk does the looping; the three Get functions differ in
 * the visitors and context they hand it, and a visitor's return value decides whether the walk
 * goes on. Results come back through a context struct on the caller's stack, so nothing is kept
 * between calls.
 */
#include "class_table.h"

namespace kx {

KxResult KX_CALL CreateNothing(void*) { return 0; }
void KX_CALL DestroyNothing(void*) {}

int32_t ClassWalk(const ClassTable& table, const KxGuid* filter, ClassVisitor classVisitor,
                  InterfaceVisitor interfaceVisitor, void* context) {
  for (uint32_t c = 0; c < table.count; ++c) {
    const ClassRow& row = table.rows[c];
    // A null filter lets every row through. A match does not end the walk by itself: rows sharing
    // a class ID are all visited until a visitor returns non-zero.
    if (filter && *filter != row.classId) continue;
    if (classVisitor) {
      int32_t stop = classVisitor(row.classId, row.classVersion, row.instanceSize, row.create,
                                  row.destroy, context);
      if (stop) return stop;
    }
    if (!interfaceVisitor) continue;
    for (uint32_t i = 0; i < row.interfaceCount; ++i) {
      const InterfaceRow& in = row.interfaces[i];
      int32_t stop = interfaceVisitor(row.classId, row.classVersion, in.interfaceId,
                                      in.interfaceVersion, in.factory, context);
      if (stop) return stop;
    }
  }
  return 0;
}

namespace {

// The pointers are the caller's own out parameters, so when no row matches they keep their old
// contents and only `found` tells.
struct ClassFormContext {
  uint32_t* instanceSize;
  CreateRoutine* create;
  DestroyRoutine* destroy;
  bool found;
};

int32_t WriteClassForm(const KxGuid&, uint32_t, uint32_t instanceSize, CreateRoutine create,
                       DestroyRoutine destroy, void* context) {
  auto* form = static_cast<ClassFormContext*>(context);
  *form->instanceSize = instanceSize;
  *form->create = create;
  *form->destroy = destroy;
  form->found = true;
  return 1;  // the first matching row is the answer
}

struct InterfaceSearch {
  const KxGuid* wanted;
  InterfaceFactory factory;
};

int32_t MatchInterface(const KxGuid&, uint32_t, const KxGuid& interfaceId, uint32_t,
                       InterfaceFactory factory, void* context) {
  auto* search = static_cast<InterfaceSearch*>(context);
  if (interfaceId != *search->wanted) return 0;
  search->factory = factory;
  return 1;
}

// Counts records on the first walk (no cursor) and writes them on the second.
struct ClassInfoContext {
  uint32_t count;
  ClassInfoRecord* cursor;
};

int32_t ClassInfoOfClass(const KxGuid& classId, uint32_t classVersion, uint32_t, CreateRoutine,
                         DestroyRoutine, void* context) {
  auto* info = static_cast<ClassInfoContext*>(context);
  ++info->count;
  // Each class yields a class factory record ahead of its own interfaces, even when its row lists
  // none.
  if (info->cursor) *info->cursor++ = {classId, classVersion, kIidClassFactory, 1};
  return 0;
}

int32_t ClassInfoOfInterface(const KxGuid& classId, uint32_t classVersion,
                             const KxGuid& interfaceId, uint32_t interfaceVersion,
                             InterfaceFactory, void* context) {
  auto* info = static_cast<ClassInfoContext*>(context);
  ++info->count;
  if (info->cursor) *info->cursor++ = {classId, classVersion, interfaceId, interfaceVersion};
  return 0;
}

}  // namespace

KxResult GetClassForm(const ClassTable& table, const KxGuid* classId, uint32_t* instanceSize,
                      CreateRoutine* create, DestroyRoutine* destroy) {
  ClassFormContext form = {instanceSize, create, destroy, false};
  ClassWalk(table, classId, WriteClassForm, nullptr, &form);
  return form.found ? 0 : kErrNoClass;
}

KxResult GetInterface(const ClassTable& table, void* instance, const KxGuid* classId,
                      const KxGuid* interfaceId, void** out) {
  InterfaceSearch search = {interfaceId, nullptr};
  ClassWalk(table, classId, nullptr, MatchInterface, &search);
  // An unknown class also ends here, so it gives kErrNoInterface, not kErrNoClass, and `out` stays
  // unwritten.
  if (!search.factory) return kErrNoInterface;
  return search.factory(instance, out);
}

KxResult GetClassInfo(const ClassTable& table, HostAllocator* allocator, ClassInfoRecord** out) {
  ClassInfoContext info = {0, nullptr};
  ClassWalk(table, nullptr, ClassInfoOfClass, ClassInfoOfInterface, &info);
  // One allocation, no retry: the host asked for a list, not for the frame to wait.
  auto* list = static_cast<ClassInfoRecord*>(
      allocator->ops->allocate(allocator, (info.count + 1) * sizeof(ClassInfoRecord)));
  *out = list;
  if (!list) return kErrOutOfMemory;
  // Setting the cursor turns the same visitors from counting to writing. Both walks must visit the
  // same rows, since the first sized the block: two classes with one and two interfaces count 2 +
  // 3 = 5 records, 6 are allocated, and the cursor ends on the sixth. The count climbs on to 10
  // but is not read again.
  info.cursor = list;
  ClassWalk(table, nullptr, ClassInfoOfClass, ClassInfoOfInterface, &info);
  // The terminator: both IDs zero; the host stops there and reads no version.
  info.cursor->classId = KxGuid{};
  info.cursor->interfaceId = KxGuid{};
  return 0;
}

}  // namespace kx
