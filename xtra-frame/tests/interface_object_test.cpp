// Interface objects on the host library: layout, owner references, the live-object count
// and allocation with the new-handler's retries.
#include "interface_object.h"

#include <gtest/gtest.h>

#include <new>

#include "class_table.h"
#include "host.h"
#include "host_tables.h"

namespace {

using kx::InterfaceObject;

// Exercises reference-counted interface objects against a host library that runs in the test
// process. The fixture makes a bare instance as owner, and its objects come from the factory bound
// to a four-entry operation table; the tests then call through that table and compare the host's
// reference, allocation and fault counts. The live-object count and the new-handler outlast a
// single test, so each test has to release what it makes and restore the handler it replaces.
struct TestOps {
  KX_UNKNOWN_OPS(InterfaceObject);
  int32_t(KX_CALL* Answer)(InterfaceObject* self);
};
// Gives 42 only if the object can find its owner, so one call checks both the fourth table entry
// and the owner link.
int32_t KX_CALL Answer(InterfaceObject* self) {
  return kx::OwnerOf<InstanceHeader>(self) ? 42 : 0;
}
const TestOps kTestOps = {kx::InterfaceQuery, kx::InterfaceAddRef, kx::InterfaceRelease, Answer};

const TestOps& Table(InterfaceObject* object) { return *static_cast<const TestOps*>(object->ops); }
uint32_t AddRef(InterfaceObject* object) { return Table(object).addRef(object); }
uint32_t Release(InterfaceObject* object) { return Table(object).release(object); }

// Members initialise in declaration order: `host` must stay first because the two references below
// it are taken from it. `liveBefore` is the baseline for the live count, which is not reset
// between tests.
struct InterfaceObjectTest : ::testing::Test {
  kxhost::Host host;
  kxhost::AllocatorService& allocator = host.Allocator();
  kxhost::InstanceRecord& instance = *host.Instances().MakeBare(32);
  int32_t liveBefore = kx::LiveObjectCount();

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed factory
  // therefore yields null, which callers must check before use.
  InterfaceObject* Make() {
    void* out = nullptr;
    EXPECT_EQ(kx::Factory<&kTestOps>(instance.memory, &out), 0);
    return static_cast<InterfaceObject*>(out);
  }
};

TEST_F(InterfaceObjectTest, FactoryLaysOutTheObjectAndHoldsTwoOwnerReferences) {
  InterfaceObject* object = Make();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(allocator.Requests(), std::vector<uint32_t>{sizeof(InterfaceObject)});
  // Reads the object as raw pointer-sized words: table, owner, then a 32-bit count that starts at
  // 1.
  void** words = reinterpret_cast<void**>(object);
  EXPECT_EQ(words[0], &kTestOps);
  EXPECT_EQ(words[1], instance.memory);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(&words[2]), 1);
  // The instance's own reference plus two from the new object: one matching its count of 1 and one
  // extra.
  EXPECT_EQ(instance.references, 1 + 2);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore + 1);
  EXPECT_EQ(Table(object).Answer(object), 42);  // the class's own entry

  EXPECT_EQ(Release(object), 0u);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(allocator.Frees(), 1);
  EXPECT_EQ(allocator.LiveBlocks(), 0);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
}

TEST_F(InterfaceObjectTest, OwnerHoldsCountPlusOneReferencesUntilTheFinalRelease) {
  // The count starts at 1 and the steps sum to -1, so the table ends exactly at the final release.
  InterfaceObject* object = Make();
  // Each step: +1 add reference, -1 release; then the count it returns.
  const struct {
    int step;
    uint32_t returned;
  } steps[] = {{+1, 2}, {+1, 3}, {-1, 2}, {+1, 3}, {-1, 2}, {-1, 1}, {-1, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(s.step > 0 ? AddRef(object) : Release(object), s.returned);
    if (s.returned > 0) {
      // With a returned count of 3 the instance stands at 1 + 3 + 1 = 5. The formula stops at 0,
      // where the extra reference goes too and 1 remains, hence the guard.
      EXPECT_EQ(instance.references, 1 + static_cast<int32_t>(s.returned) + 1);
      EXPECT_EQ(allocator.Frees(), 0);
    }
  }
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(allocator.Frees(), 1);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
  EXPECT_EQ(host.Counts().faults, 0);
}

// A class of a loaded module whose instance is the owner, so that the owner's query is
// the host's: the interfaces the class lists, through DllGetInterface.
constexpr KxGuid kOwnerClass = {0x4F574E52, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the unlisted ID in the first field only, so the lookup has to compare that field.
constexpr KxGuid kListed = {0x4C495354, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr KxGuid kUnlisted = {0x554E4C53, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
const kx::InterfaceRow kOwnerInterfaces[] = {
    {kListed, kx::kInterfaceVersion, kx::Factory<&kTestOps>}};
const kx::ClassRow kOwnerRows[] = {{kOwnerClass, kx::kClassVersion, sizeof(InstanceHeader),
                                    kx::CreateNothing, kx::DestroyNothing, kOwnerInterfaces, 1}};
const kx::ClassTable kOwnerTable = {kOwnerRows, 1};
// The export signatures have no parameter for a class table, so these three wrappers bind
// `kOwnerTable`.
KxResult KX_CALL OwnerClassInfo(HostAllocator* allocator, ClassInfoRecord** out) {
  return kx::GetClassInfo(kOwnerTable, allocator, out);
}
KxResult KX_CALL OwnerClassForm(const KxGuid* id, uint32_t* size, CreateRoutine* create,
                                DestroyRoutine* destroy) {
  return kx::GetClassForm(kOwnerTable, id, size, create, destroy);
}
KxResult KX_CALL OwnerInterface(void* instance, const KxGuid* id, const KxGuid* iid, void** out) {
  return kx::GetInterface(kOwnerTable, instance, id, iid, out);
}

TEST_F(InterfaceObjectTest, QueryIsTheOwnersOwnAnswerUnchanged) {
  // Value-initialised, so the two exports not set here stay null, which marks them as not
  // exported.
  ModuleExports module{};
  module.getClassInfo = OwnerClassInfo;
  module.getClassForm = OwnerClassForm;
  module.getInterface = OwnerInterface;
  std::string error;
  ASSERT_EQ(host.Modules().Add("owner", module, nullptr, &error), 0) << error;
  void* face = nullptr;
  kxhost::InstanceRecord* owner = nullptr;
  ASSERT_EQ(host.Instances().Create(kOwnerClass, kListed, true, &face, &owner, &error), 0);
  auto* object = static_cast<InterfaceObject*>(face);

  const struct {
    const KxGuid* iid;
    bool refuseMemory;
    KxResult answer;
  } cases[] = {
      {&kListed, false, 0},
      {&kUnlisted, false, kxhost::kHostNoInterface},
      {&kListed, true, kx::kErrOutOfMemory},  // the listed interface's factory fails
  };
  for (const auto& c : cases) {
    allocator.FailAllocations(c.refuseMemory ? 1 : 0);
    // Starts as a non-null address, so finding null after a failure proves that the query wrote
    // it.
    void* out = &error;
    EXPECT_EQ(Table(object).query(object, c.iid, &out), c.answer);
    if (c.answer != 0) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, object);  // a new object of the owner's
    // The instance's own reference, two for the first object and two for the new one: 5.
    EXPECT_EQ(owner->references, 1 + 2 + 2);
    Release(static_cast<InterfaceObject*>(out));
  }
  EXPECT_EQ(owner->references, 1 + 2);  // the owner's query takes its own references
  // Drops the object's two references, leaving the one that the next line gives back.
  Release(object);
  host.Instances().Release(owner);
  EXPECT_EQ(host.Counts().instances, 1);  // the bare instance of the fixture alone
  EXPECT_EQ(host.Counts().faults, 0);
}

TEST_F(InterfaceObjectTest, UnloadIsRefusedWhileAnyObjectLivesAndOnlyThen) {
  // CanUnloadNow looks at the whole live count, so a leftover object would make every check below
  // misleading.
  ASSERT_EQ(liveBefore, 0) << "an earlier test left an interface object alive";
  EXPECT_EQ(kx::CanUnloadNow(), 0);
  InterfaceObject* first = Make();
  EXPECT_EQ(kx::CanUnloadNow(), kx::kErrModuleInUse);
  InterfaceObject* second = Make();
  // Takes the first object's count from 1 to 2 and back; the number of live objects stays at two.
  AddRef(first);
  Release(first);
  EXPECT_EQ(kx::CanUnloadNow(), kx::kErrModuleInUse);
  Release(first);
  EXPECT_EQ(kx::CanUnloadNow(), kx::kErrModuleInUse);
  Release(second);
  EXPECT_EQ(kx::CanUnloadNow(), 0);  // the instance itself still exists: it does not count
  EXPECT_EQ(instance.references, 1);
}

// A new-handler that makes room: the host's allocator succeeds again.
kxhost::AllocatorService* roomMaker = nullptr;
int handlerCalls = 0;
// Returning from a new-handler asks for another attempt, so it must lift the refusal first or the
// retries would go on.
void MakeRoom() {
  ++handlerCalls;
  roomMaker->FailAllocations(0);
}

TEST_F(InterfaceObjectTest, FactoryFailureWritesNullAndChangesNoCount) {
  // With no handler installed, the failed allocation is reported instead of retried.
  std::new_handler previous = std::set_new_handler(nullptr);
  allocator.FailAllocations(-1);
  void* out = &host;
  EXPECT_EQ(kx::Factory<&kTestOps>(instance.memory, &out), kx::kErrOutOfMemory);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
  std::set_new_handler(previous);
}

TEST_F(InterfaceObjectTest, FactoryRetriesThroughTheNewHandler) {
  allocator.FailAllocations(-1);
  // A new-handler takes no arguments, so the allocator reaches it through this global, set before
  // the handler is installed.
  roomMaker = &allocator;
  handlerCalls = 0;
  std::new_handler previous = std::set_new_handler(MakeRoom);
  InterfaceObject* object = Make();
  // Restored before the ASSERT, whose early return would otherwise leave MakeRoom installed for
  // later tests.
  std::set_new_handler(previous);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(instance.references, 3);
  Release(object);
}

}  // namespace
