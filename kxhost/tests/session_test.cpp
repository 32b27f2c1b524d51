// The session driven directly, as a program without a script drives it.
#include "session.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "host_results.h"

namespace kxhost {
namespace {

// Each test starts with the test Xtra loaded and one object, t, alive. The session is built on
// host and platform, so it is declared after them and destroyed before them.
struct SessionTest : ::testing::Test {
  FakePlatform platform;
  Host host;
  Session session{host, platform};
  ValueStore& values = host.Values();

  void SetUp() override {
    ASSERT_TRUE(session.Load("C:\\Xtras\\KXTEST.x32").Succeeded());
    // Module names match without regard to case, so kxtest finds KXTEST; object names do not, as
    // the lookup of T below shows.
    ASSERT_TRUE(session.New("t", "kxtest").Succeeded());
  }
};

TEST_F(SessionTest, CallsByNameAndSelectorWithHostValuesAndReleases) {
  Outcome echo = session.Call("t", "ECHO", {values.Text("Jardins")});
  ASSERT_TRUE(echo.Succeeded()) << echo.error;
  EXPECT_TRUE(values.Equal(echo.value, values.Text("Jardins")));
  // Selector 2 is Add, so the call by number must give 40 + 2 = 42.
  Outcome sum = session.CallSelector("t", 2, {values.Integer(40), values.Integer(2)});
  ASSERT_TRUE(sum.Succeeded()) << sum.error;
  EXPECT_TRUE(values.Equal(sum.value, values.Integer(42)));
  // The record carries the count given, variadic methods included.
  Outcome count = session.Call("t", "Count", {values.Integer(1), values.Void(), values.Float(2)});
  // The void argument counts like the others, giving 3.
  EXPECT_TRUE(values.Equal(count.value, values.Integer(3)));

  // A status is an outcome that was made: the value and status are the module's.
  Outcome refused = session.Call("t", "Add", {values.Integer(1), values.Text("2")});
  EXPECT_TRUE(refused.made);
  EXPECT_EQ(refused.status, kHostValueType);
  // Succeeded needs more than made: a call that reached the module but came back with a failing
  // status does not pass.
  EXPECT_FALSE(refused.Succeeded());

  EXPECT_EQ(session.ObjectCount(), 1);
  Outcome released = session.Release("t");
  ASSERT_TRUE(released.Succeeded());
  EXPECT_TRUE(values.Equal(released.value, values.Integer(0)));
  EXPECT_EQ(session.ObjectCount(), 0);
  HostCounts counts = host.Counts();
  // The module is still loaded here, yet with its only object released it must hold no instance,
  // block or host reference.
  EXPECT_EQ(counts.instances + counts.blocks + counts.hostReferences + counts.faults, 0);
}

// The calls run in order on one session while the array is filled, before the first check, so the
// counts at the end cover all of them together.
TEST_F(SessionTest, MistakesAreNotMadeAndChangeNothing) {
  struct Case {
    Outcome outcome;
    const char* error;
  } cases[] = {
      {session.Load("C:\\Xtras\\KXTEST.x32"), "a module named KXTEST is loaded already"},
      {session.Load("C:\\Xtras\\OTHER.x32"), "cannot load C:\\Xtras\\OTHER.x32"},
      {session.New("t", "KXTEST"), "an object named t exists already"},
      {session.New("u", "NOSUCH"), "no loaded Xtra is named NOSUCH"},
      {session.Call("T", "Echo", {values.Integer(1)}), "no object named T"},
      {session.Call("t", "Nope"), "KXTEST has no method Nope"},
      {session.Call("t", "Add", {values.Integer(1)}), "Add takes 2 arguments, 1 given"},
      {session.CallSelector("nobody", 1), "no object named nobody"},
      {session.Release("nobody"), "no object named nobody"},
      {session.CanUnload("OTHER"), "no module named OTHER is loaded"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.outcome.made) << c.error;
    // The whole message is compared, so a change of wording in the session must be made here too.
    EXPECT_EQ(c.outcome.error, c.error);
  }
  EXPECT_EQ(session.ObjectCount(), 1);
  HostCounts counts = host.Counts();
  EXPECT_EQ(counts.instances, 1);
  EXPECT_EQ(counts.faults, 0);
}

TEST_F(SessionTest, AFailedNewHoldsNothingAndTheEndReleasesTheRest) {
  // Only the next allocation fails; the New of v further down succeeds without any reset.
  host.Allocator().FailAllocations(1);
  Outcome failed = session.New("u", "KXTEST");
  // The request reached the module before the allocation failed, so it was made and carries a
  // status, unlike the mistakes above.
  EXPECT_TRUE(failed.made);
  EXPECT_NE(failed.status, 0);
  EXPECT_EQ(session.FindObject("u"), nullptr);
  ASSERT_TRUE(session.New("v", "KXTEST").Succeeded());
  // The instances are t from SetUp and v; the failed u adds none.
  EXPECT_EQ(host.Counts().instances, 2);
  session.ReleaseAll();
  HostCounts counts = host.Counts();
  EXPECT_EQ(counts.instances + counts.blocks + counts.hostReferences + counts.faults, 0);
  EXPECT_EQ(session.ObjectCount(), 0);
}

}  // namespace
}  // namespace kxhost
