// Which claims and closes KXCOMM makes, seen through the native fake names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "kxcomm.h"
#include "module_access.h"
#include "native_names.h"

namespace {

// A scripting object in bare host memory, called directly instead of through the module's entry
// points. Nothing here destroys it: the test calls DestroyScriptingObject itself, so that it can
// look at the fields and the log afterwards while the host still lives.
struct ScriptingObjectRun {
  kxhost::Host host;
  kx::ScriptingObject* object = reinterpret_cast<kx::ScriptingObject*>(
      host.Instances().MakeBare(sizeof(kx::ScriptingObject))->memory);

  ScriptingObjectRun() {
    // The log is shared between runs, so each one starts by emptying it.
    Names().log.clear();
    EXPECT_EQ(kx::CreateScriptingObject(object), 0);
  }
  int32_t SetName(const char* name) {
    HostValue argument = host.Values().Text(name);
    CallRecord record{};
    record.methodSelector = 1;
    record.arguments = &argument;
    EXPECT_EQ(kx::SetApplicationName(object, &record), 0);
    // 99 is neither of the expected results, 0 and -1, so a result that was not read cannot pass
    // for one.
    int32_t result = 99;
    EXPECT_TRUE(host.Values().ToInteger(record.result, &result));
    return result;
  }
};

// The log has a claim line for refused attempts too, but a close line only for handles that were
// kept. With a, b, a, c the third call is refused, and destroy walks the list from its newest
// entry: c, b, a.
TEST(KxcommNames, EveryHandleClaimedIsClosedExactlyOnceAtDestroy) {
  struct Case {
    std::vector<const char*> names;  // SetApplicationName calls, in order
    std::vector<int32_t> results;    // their Lingo results
    std::vector<std::string> log;    // claims and closes up to and including destroy
  };
  const Case cases[] = {
      {{}, {}, {}},  // never claimed: destroy closes nothing
      {{"a"}, {0}, {"claim a", "close a"}},
      {{"a", "a"}, {0, -1}, {"claim a", "claim a", "close a"}},
      {{"a", "b"}, {0, 0}, {"claim a", "claim b", "close b", "close a"}},
      {{"held", "a"}, {-1, 0}, {"claim held", "claim a", "close a"}},
      {{"a", "held"}, {0, -1}, {"claim a", "claim held", "close a"}},
      {{"a", "b", "a", "c"}, {0, 0, -1, 0}, {"claim a", "claim b", "claim a", "claim c",
                                             "close c", "close b", "close a"}},
  };
  for (const Case& c : cases) {
    // Counts as a holder outside the object for the whole case, so claiming "held" is refused. It
    // is taken off again before the last check, where a count other than zero would reveal a claim
    // without its close.
    ++Names().holders["held"];
    {
      ScriptingObjectRun run;
      for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(run.SetName(c.names[i]), c.results[i]) << c.names[i];
      kx::DestroyScriptingObject(run.object);
      EXPECT_EQ(run.object->mutexHandle, nullptr);
      EXPECT_EQ(run.object->heldNames, nullptr);
      EXPECT_EQ(run.object->values, nullptr);
      EXPECT_EQ(Names().log, c.log);
      // Name buffers and the blocks that keep handles come from the same allocator, so one count
      // covers both.
      EXPECT_EQ(run.host.Allocator().LiveBlocks(), 0);
    }
    --Names().holders["held"];
    for (const auto& holder : Names().holders) EXPECT_EQ(holder.second, 0) << holder.first;
  }
}

}  // namespace
