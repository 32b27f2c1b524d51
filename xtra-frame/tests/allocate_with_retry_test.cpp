// Allocation with the new-handler's retries, as operator new does it.
#include "allocate_with_retry.h"

#include <gtest/gtest.h>

#include <new>

#include "host.h"

namespace {

// A new-handler that counts its calls and acts as told.
enum class Then { Nothing, Uninstall, Throw };
int handlerCalls = 0;
Then handlerAction = Then::Nothing;
void TestHandler() {
  ++handlerCalls;
  switch (handlerAction) {
    case Then::Nothing:
      break;
    case Then::Uninstall:
      std::set_new_handler(nullptr);
      break;
    case Then::Throw:
      throw std::bad_alloc();
  }
}

struct RetryTest : ::testing::Test {
  kxhost::Host host;
  kxhost::AllocatorService& allocator = host.Allocator();
  std::new_handler previous = std::set_new_handler(nullptr);
  ~RetryTest() override { std::set_new_handler(previous); }
  void Install(Then action) {
    handlerCalls = 0;
    handlerAction = action;
    std::set_new_handler(TestHandler);
  }
};

TEST_F(RetryTest, RetriesAfterEachHandlerCallUntilAnAllocationSucceeds) {
  allocator.FailAllocations(3);
  Install(Then::Nothing);
  void* block = kx::AllocateWithRetry(12, allocator.Face());
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(handlerCalls, 3);
  EXPECT_EQ(allocator.Requests(), (std::vector<uint32_t>{12, 12, 12, 12}));
  EXPECT_EQ(std::get_new_handler(), &TestHandler);  // left installed
}

TEST_F(RetryTest, GivesUpWhenNoHandlerIsInstalledOrItStopsTheLoop) {
  const struct {
    bool install;
    Then action;
    int handlerCalls;
    size_t requests;
  } cases[] = {
      {false, Then::Nothing, 0, 1},
      {true, Then::Uninstall, 1, 2},  // removed itself: one more try, then no handler
      {true, Then::Throw, 1, 1},      // its exception stays inside the module
  };
  for (const auto& c : cases) {
    kxhost::Host fresh;  // a fresh one per case
    kxhost::AllocatorService& refusing = fresh.Allocator();
    refusing.FailAllocations(-1);
    std::set_new_handler(nullptr);
    handlerCalls = 0;
    if (c.install) Install(c.action);
    EXPECT_EQ(kx::AllocateWithRetry(12, refusing.Face()), nullptr);
    EXPECT_EQ(handlerCalls, c.handlerCalls);
    EXPECT_EQ(refusing.Requests().size(), c.requests);
  }
}

}  // namespace
