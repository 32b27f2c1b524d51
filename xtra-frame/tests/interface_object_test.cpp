// Interface objects against a fake host: layout, owner references, the live-object count
// and allocation with the new-handler's retries.
#include "interface_object.h"

#include <gtest/gtest.h>

#include <new>

#include "fake_host.h"

namespace {

using kx::InterfaceObject;

struct TestOps {
  KX_UNKNOWN_OPS(InterfaceObject);
  int32_t(KX_CALL* Answer)(InterfaceObject* self);
};
int32_t KX_CALL Answer(InterfaceObject* self) {
  return kx::OwnerOf<fake::Instance>(self) ? 42 : 0;
}
const TestOps kTestOps = {kx::InterfaceQuery, kx::InterfaceAddRef, kx::InterfaceRelease, Answer};

struct InterfaceObjectTest : ::testing::Test {
  fake::Host host;
  fake::Instance instance{32, host.services, host.allocator};
  int32_t liveBefore = kx::LiveObjectCount();

  InterfaceObject* Make() {
    void* out = nullptr;
    EXPECT_EQ(kx::Factory<&kTestOps>(instance.get(), &out), 0);
    return static_cast<InterfaceObject*>(out);
  }
  uint32_t AddRef(InterfaceObject* object) {
    return fake::CallSlot<uint32_t(KX_CALL*)(void*)>(object, 1);
  }
  uint32_t Release(InterfaceObject* object) {
    return fake::CallSlot<uint32_t(KX_CALL*)(void*)>(object, 2);
  }
};

TEST_F(InterfaceObjectTest, FactoryLaysOutTheObjectAndHoldsTwoOwnerReferences) {
  InterfaceObject* object = Make();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(host.allocator.requests, std::vector<uint32_t>{sizeof(InterfaceObject)});
  void** words = reinterpret_cast<void**>(object);
  EXPECT_EQ(words[0], &kTestOps);
  EXPECT_EQ(words[1], instance.get());
  EXPECT_EQ(*reinterpret_cast<int32_t*>(&words[2]), 1);
  EXPECT_EQ(instance.references, 1 + 2);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore + 1);
  EXPECT_EQ((fake::CallSlot<int32_t(KX_CALL*)(void*)>(object, 3)), 42);  // the class's own entry

  EXPECT_EQ(Release(object), 0u);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(host.allocator.frees, 1);
  EXPECT_TRUE(host.allocator.live.empty());
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
}

TEST_F(InterfaceObjectTest, OwnerHoldsCountPlusOneReferencesUntilTheFinalRelease) {
  InterfaceObject* object = Make();
  // Each step: +1 add reference, -1 release; then the count it returns.
  const struct {
    int step;
    uint32_t returned;
  } steps[] = {{+1, 2}, {+1, 3}, {-1, 2}, {+1, 3}, {-1, 2}, {-1, 1}, {-1, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(s.step > 0 ? AddRef(object) : Release(object), s.returned);
    if (s.returned > 0) {
      EXPECT_EQ(instance.references, 1 + static_cast<int32_t>(s.returned) + 1);
      EXPECT_EQ(host.allocator.frees, 0);
    }
  }
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(host.allocator.frees, 1);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
}

TEST_F(InterfaceObjectTest, QueryIsTheOwnersOwnAnswerUnchanged) {
  InterfaceObject* object = Make();
  const KxGuid iid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* out = nullptr;
  for (KxResult answer : {0, 0x12345, static_cast<int32_t>(0x80004002)}) {
    instance.queryResult = answer;
    EXPECT_EQ((fake::CallSlot<KxResult(KX_CALL*)(void*, const KxGuid*, void**)>(object, 0, &iid,
                                                                               &out)),
              answer);
    EXPECT_EQ(instance.askedIid, &iid);
    EXPECT_EQ(instance.askedOut, &out);
  }
  EXPECT_EQ(instance.references, 1 + 2);  // the owner's query takes its own references
  Release(object);
}

TEST_F(InterfaceObjectTest, UnloadIsRefusedWhileAnyObjectLivesAndOnlyThen) {
  ASSERT_EQ(liveBefore, 0) << "an earlier test left an interface object alive";
  EXPECT_EQ(kx::CanUnloadNow(), 0);
  InterfaceObject* first = Make();
  EXPECT_EQ(kx::CanUnloadNow(), kx::kErrModuleInUse);
  InterfaceObject* second = Make();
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
fake::Allocator* roomMaker = nullptr;
int handlerCalls = 0;
void MakeRoom() {
  ++handlerCalls;
  roomMaker->refuse = 0;
}

TEST_F(InterfaceObjectTest, FactoryFailureWritesNullAndChangesNoCount) {
  std::new_handler previous = std::set_new_handler(nullptr);
  host.allocator.refuseAll = true;
  void* out = &host;
  EXPECT_EQ(kx::Factory<&kTestOps>(instance.get(), &out), kx::kErrOutOfMemory);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(kx::LiveObjectCount(), liveBefore);
  std::set_new_handler(previous);
}

TEST_F(InterfaceObjectTest, FactoryRetriesThroughTheNewHandler) {
  host.allocator.refuse = 1;
  roomMaker = &host.allocator;
  handlerCalls = 0;
  std::new_handler previous = std::set_new_handler(MakeRoom);
  InterfaceObject* object = Make();
  std::set_new_handler(previous);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(instance.references, 3);
  Release(object);
}

}  // namespace
